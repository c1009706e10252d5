#pragma once
#include <functional>
#include <memory>
#include <string>

#include "common/Configuration.h"

namespace vexaov {

class c_Configuration;

using ConfigBlockMap = Map<std::string, std::shared_ptr<ConfigBlock>>;

// The configuration backed by the configuration XML: built from a parsed "Configuration" element and written back
// as a configuration file. The name index holds the first block of each name; the block list may hold more.
class ConfigurationLMX : public Configuration {
 public:
  struct deleter {
    void operator()(ConfigurationLMX* configuration) const { delete configuration; }
  };

  static std::shared_ptr<Configuration> create(const c_Configuration& element);
  // A configuration around a copy of the given list (the blocks are shared, the list is not).
  static std::shared_ptr<Configuration> create(std::shared_ptr<ConfigBlockList> blocks);
  ConfigurationLMX(const ConfigurationLMX& other);
  ConfigurationLMX& operator=(const ConfigurationLMX&) = delete;

  std::string getUUID() const override { return m_UUID; }
  std::string getVersion() const override { return m_Version; }
  std::string getName() const override { return m_Name; }
  void setName(const std::string& name) override { m_Name = name; }
  std::string getComments() const override { return m_Comments; }
  void setComments(const std::string& comments) override { m_Comments = comments; }
  std::shared_ptr<ConfigBlock> getConfigBlock(const std::string& name) const override;
  std::shared_ptr<ConfigBlockList> getConfigBlocks() const override;
  std::shared_ptr<ConfigAttribute> getAttribute(const std::string& name) const override;
  std::shared_ptr<Configuration> clone() const override;
  void addConfigBlock(const ConfigBlock& block) override;
  void addMutableConfigBlock(const MutableConfigBlock& block) override;
  bool removeConfigBlock(const std::string& name) override;
  // Writes the file through a temporary file beside it that replaces the target only once it is completely
  // written and closed; on any failure the target is left as it was and the result is false.
  bool saveConfig(std::string& path) override;

  virtual void setVersion(const std::string& version) { m_Version = version; }
  virtual std::shared_ptr<ConfigBlockList> cloneConfigBlocks(ConfigBlockMap blocks) const;
  virtual ConfigBlockMap getConfigBlocksAsMap() const;
  virtual void populate(c_Configuration& element);

  // Lookups that know only ":" as separator.
  std::shared_ptr<ConfigAttribute> GetConfigBlockAttribute(std::string path, const ConfigBlock& block) const;
  std::shared_ptr<ConfigAttribute> GetConfigBlockVecAttribute(std::string path, ConfigBlockList& blocks) const;

 protected:
  ConfigurationLMX();
  ~ConfigurationLMX() override;

 private:
  // Stores a deep copy of `block` unless its name is taken, as one step under the index lock.
  void addCopy(const std::string& name, const std::function<std::shared_ptr<ConfigBlock>()>& makeCopy);

  std::string m_UUID;
  std::string m_Name;
  std::string m_Version;
  std::string m_Comments;
  ConfigBlockMap m_Index;
  std::shared_ptr<ConfigBlockList> m_Blocks;
};

}  // namespace vexaov

// Per-entry work of the configuration's walks over its index and list.
class CopyConfigBlockSPVisitor {
 public:
  explicit CopyConfigBlockSPVisitor(std::shared_ptr<vexaov::ConfigBlockList> result) : m_Result(std::move(result)) {}
  void visit(const std::string&, const std::shared_ptr<vexaov::ConfigBlock>& block) { m_Result->push_back(block); }

 private:
  std::shared_ptr<vexaov::ConfigBlockList> m_Result;
};

class CloneConfigBlockSPVisitor {
 public:
  explicit CloneConfigBlockSPVisitor(std::shared_ptr<vexaov::ConfigBlockList> result) : m_Result(std::move(result)) {}
  void visit(const std::string&, const std::shared_ptr<vexaov::ConfigBlock>& block) {
    m_Result->push_back(block->clone());
  }

 private:
  std::shared_ptr<vexaov::ConfigBlockList> m_Result;
};

class CopyConfigBlockSPVisitorToMap {
 public:
  explicit CopyConfigBlockSPVisitorToMap(vexaov::ConfigBlockMap& result) : m_Result(result) {}
  void visit(const std::shared_ptr<vexaov::ConfigBlock>& block) { m_Result.insert(block->getName(), block); }

 private:
  vexaov::ConfigBlockMap& m_Result;
};

// Writes one top-level block into a "Configuration" element.
class PopulateConfigBlockXMLVisitor123 {
 public:
  explicit PopulateConfigBlockXMLVisitor123(vexaov::c_Configuration& element) : m_Element(element) {}
  void visit(const std::shared_ptr<vexaov::ConfigBlock>& block);

 private:
  vexaov::c_Configuration& m_Element;
};
