#pragma once
#include <boost/core/noncopyable.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vexaov {

class Configuration;

// The kind of value handled by getValue, setValue and addMutableAttributeToConfigBlock: the thirteen attribute kinds
// in visitor order, and a block (getValue only).
enum ConfigValueType : std::int32_t {
  ConfigValueString = 0,
  ConfigValuePath = 1,
  ConfigValueFile = 2,
  ConfigValueInt32 = 3,
  ConfigValueUInt32 = 4,
  ConfigValueInt64 = 5,
  ConfigValueUInt64 = 6,
  ConfigValueAddr32 = 7,
  ConfigValueAddr64 = 8,
  ConfigValueFloat = 9,
  ConfigValueDouble = 10,
  ConfigValueBool = 11,
  ConfigValueEnum = 12,
  ConfigValueConfigBlock = 13,
};

struct ConfigValue {
  ConfigValueType type;
  std::string value;
};

// Loads a configuration file and offers queries, edits and saving by block and attribute name. Blocks are named as
// Configuration::getConfigBlock accepts them, attributes as Configuration::getAttribute does. A value pointer points
// to a value of the kind's type: a std::string for the text kinds and Enum, the integer of the kind's width, a
// float, a double, or one byte for Bool.
class ConfigLoader : private boost::noncopyable {
 public:
  ConfigLoader() = default;
  virtual std::vector<std::string> getConfigBlocksName(std::string blockName);
  // Name to text of every String, Path or File attribute of the block.
  virtual std::map<std::string, std::string> getConfigBlockAttributes(std::string blockName);
  virtual ConfigValue getValue(std::string name, ConfigValueType kind);
  virtual bool setValue(std::string name, ConfigValueType kind, const void* value);
  // Accepts a file name containing ".xml" or a path ending with ".resultsConfig"; empty on any failure.
  virtual std::shared_ptr<Configuration> loadConfig(std::string path);
  virtual std::shared_ptr<Configuration> getConfiguration();
  virtual bool configBlockExists(std::string blockName);
  virtual bool addMutableAttributeToConfigBlock(ConfigValueType kind, std::string attributeName, const void* value,
                                                std::string blockName);
  virtual bool addConfigBlockToConfigBlock(std::string newBlockName, std::string parentBlockName);
  virtual bool removeAttributeFromConfigBlock(std::string attributeName, std::string blockName);
  virtual bool removeAllAttributesFromConfigBlock(std::string blockName);
  // The name is split at its last ":" into the parent block and the block to remove.
  virtual bool removeConfigBlock(std::string qualifiedBlockName);
  virtual bool saveConfigToXml();
  virtual bool saveAsConfigToXml(std::string path);
  virtual ~ConfigLoader() = default;

 private:
  bool checkConfiguration(const char* operation) const;

  std::string m_Path;
  std::shared_ptr<Configuration> m_Configuration;
};

// The "SOC" string attribute of the "Target Access" block; empty (with a message on standard error) when missing.
std::string getSoCName(std::shared_ptr<Configuration> configuration);
std::string loadSoCName(std::string path);

}  // namespace vexaov
