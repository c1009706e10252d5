/*
 * Wraps one loaded Configuration behind name-based calls that read, write, add and remove blocks
 * and attributes and save the result as XML. loadConfig must run first: it sets m_Path and
 * m_Configuration, and every other member checks m_Configuration through checkConfiguration before
 * touching it. Value calls pick the attribute interface from a ConfigValueType, reach the
 * attribute with dynamic_pointer_cast and pass values as text (getValue) or through an untyped
 * pointer (setValue, addMutableAttributeToConfigBlock). Edits only reach blocks that cast to
 * MutableConfigBlock, and saving only works when the configuration is a ConfigurationLMX.
 */
#include "common/ConfigLoader.h"

#include <boost/filesystem/path.hpp>

#include <iostream>
#include <locale>
#include <sstream>

#include "common/ConfigBlockLMX.h"
#include "common/ConfigXmlAccess.h"
#include "common/ConfigurationLMX.h"
#include "common/Log.h"
#include "common/PathHelpers.h"

namespace vexaov {

namespace {

// One logger for this file; every message logged here goes through Get at logERROR.
Log s_Log("vexa.ov.common");

// Shared by getValue, setValue and addMutableAttributeToConfigBlock for a kind outside the handled
// cases.
const char kInvalidType[] = "An error occurred while reading XML attribute value. Invalid attribute type!";

// True when text ends with suffix; an empty suffix always matches.
bool endsWith(const std::string& text, const std::string& suffix) {
  // The size test comes first so text.size() - suffix.size() cannot wrap around, e.g. text "a"
  // with suffix ".xml".
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Hex digits of an address value, lowercase and without a "0x" prefix: 255 gives "ff", 4096 gives
// "1000".
template <class T>
std::string hexText(T value) {
  std::ostringstream stream;
  // Widening to unsigned long long lets one stream call serve both the 32-bit and the 64-bit
  // address kinds.
  stream << std::hex << static_cast<unsigned long long>(value);
  return stream.str();
}

// Formats a float or double with the stream's default precision of six significant digits, so
// 3.14159265 gives "3.14159".
template <class T>
std::string streamText(T value) {
  std::ostringstream stream;
  // The classic locale keeps '.' as the decimal point and drops digit grouping whatever the global
  // locale is.
  stream.imbue(std::locale::classic());
  stream << value;
  return stream.str();
}

// Null both when no attribute has that name and when it exists but is of another kind.
template <class Interface>
std::shared_ptr<Interface> attributeOf(const std::shared_ptr<Configuration>& configuration, const std::string& name) {
  return std::dynamic_pointer_cast<Interface>(configuration->getAttribute(name));
}

// Comma-joined values with no spaces: {"a","b","c"} gives "a,b,c", one item gives just that item,
// and an empty list gives "".
std::string joinValues(const StringList& values) {
  std::string text;
  const std::vector<std::string> items = values.snapshot();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i != 0) text += ',';
    text += items[i];
  }
  return text;
}

}  // namespace

// Logs "[operation]: Invalid configuration !" and fails whenever no configuration is loaded,
// including after a failed loadConfig.
bool ConfigLoader::checkConfiguration(const char* operation) const {
  if (m_Configuration) return true;
  s_Log.Get(std::string("[") + operation + "]: Invalid configuration !", logERROR);
  return false;
}

// Only the file-name test uses the expanded path; the reader gets the path as passed.
std::shared_ptr<Configuration> ConfigLoader::loadConfig(std::string path) {
  const std::string expanded = expandLongPathName(path);
  const std::string fileName = boost::filesystem::path(expanded).filename().string();
  std::shared_ptr<Configuration> configuration;
  // ".xml" may appear anywhere in the file name, so "a.xml.bak" is read as XML, while
  // ".resultsConfig" must end the path.
  if (fileName.find(".xml") != std::string::npos || endsWith(expanded, ".resultsConfig")) {
    int code = 0;
    // The code filled in by the reader plays no part in the result; only a null configuration is
    // treated as failure.
    configuration = xml::readConfigurationFile(path, code);
    if (!configuration) s_Log.Get("An error occurred while reading XML (" + path + ")", logERROR);
  }
  // Both members are replaced on every call, so an unsupported extension or a read error drops the
  // previously loaded configuration and later calls fail checkConfiguration.
  m_Path = path;
  m_Configuration = configuration;
  return configuration;
}

std::shared_ptr<Configuration> ConfigLoader::getConfiguration() { return m_Configuration; }

// Returns the names of the direct sub-blocks only, in list order; any failure gives an empty
// vector after logging.
std::vector<std::string> ConfigLoader::getConfigBlocksName(std::string blockName) {
  std::vector<std::string> names;
  if (!checkConfiguration("getConfigBlocksName")) return names;
  std::shared_ptr<ConfigBlock> block = m_Configuration->getConfigBlock(blockName);
  if (!block) {
    s_Log.Get("[getConfigBlocksName]: Error while loading config block for " + blockName + " !", logERROR);
    return names;
  }
  std::shared_ptr<ConfigBlockList> blocks = block->getConfigBlocks();
  if (!blocks) {
    s_Log.Get("[getConfigBlocksName]: Error while loading config blocks for " + blockName + " !", logERROR);
    return names;
  }
  for (const auto& child : blocks->snapshot()) names.push_back(child->getName());
  return names;
}

// Keys are attribute names, so if two attributes share a name the later one in the list wins.
std::map<std::string, std::string> ConfigLoader::getConfigBlockAttributes(std::string blockName) {
  std::map<std::string, std::string> values;
  if (!checkConfiguration("getConfigBlockAttributes")) return values;
  std::shared_ptr<ConfigBlock> block = m_Configuration->getConfigBlock(blockName);
  if (!block) {
    s_Log.Get("[getConfigBlockAttributes]: Error while loading config block for " + blockName + " !", logERROR);
    return values;
  }
  std::shared_ptr<ConfigAttributeList> attributes = block->getConfigAttributes();
  if (!attributes) {
    s_Log.Get("[getConfigBlockAttributes]: Error while loading config attributes for " + blockName + " !",
              logERROR);
    return values;
  }
  // Attributes that do not cast to StringAttribute are skipped without a message.
  for (const auto& attribute : attributes->snapshot())
    if (auto text = std::dynamic_pointer_cast<StringAttribute>(attribute))
      values[attribute->getName()] = text->getValue(false);
  return values;
}

// The returned type always echoes kind; value stays empty when the attribute is missing or of
// another kind, and that case logs nothing.
ConfigValue ConfigLoader::getValue(std::string name, ConfigValueType kind) {
  ConfigValue result{kind, std::string()};
  if (!checkConfiguration("getValue")) return result;
  switch (kind) {
    case ConfigValueString:
      if (auto a = attributeOf<StringAttribute>(m_Configuration, name)) result.value = a->getValue(false);
      break;
    case ConfigValuePath:
      if (auto a = attributeOf<PathAttribute>(m_Configuration, name)) result.value = a->getValue(false);
      break;
    case ConfigValueFile:
      if (auto a = attributeOf<FileAttribute>(m_Configuration, name)) result.value = a->getValue(false);
      break;
    case ConfigValueInt32:
      if (auto a = attributeOf<Int32Attribute>(m_Configuration, name)) result.value = std::to_string(a->getValue());
      break;
    case ConfigValueUInt32:
      if (auto a = attributeOf<UInt32Attribute>(m_Configuration, name)) result.value = std::to_string(a->getValue());
      break;
    case ConfigValueInt64:
      if (auto a = attributeOf<Int64Attribute>(m_Configuration, name)) result.value = std::to_string(a->getValue());
      break;
    case ConfigValueUInt64:
      if (auto a = attributeOf<UInt64Attribute>(m_Configuration, name)) result.value = std::to_string(a->getValue());
      break;
    // Address kinds come back as bare hex (see hexText), unlike the decimal integer kinds above.
    case ConfigValueAddr32:
      if (auto a = attributeOf<Addr32Attribute>(m_Configuration, name)) result.value = hexText(a->getValue());
      break;
    case ConfigValueAddr64:
      if (auto a = attributeOf<Addr64Attribute>(m_Configuration, name)) result.value = hexText(a->getValue());
      break;
    case ConfigValueFloat:
      if (auto a = attributeOf<FloatAttribute>(m_Configuration, name)) result.value = streamText(a->getValue());
      break;
    case ConfigValueDouble:
      if (auto a = attributeOf<DoubleAttribute>(m_Configuration, name)) result.value = streamText(a->getValue());
      break;
    // Bool is reported as the words "true" or "false", not as a digit.
    case ConfigValueBool:
      if (auto a = attributeOf<BoolAttribute>(m_Configuration, name)) result.value = a->getValue() ? "true" : "false";
      break;
    // Enum returns every value of the attribute joined by commas, as joinValues builds it.
    case ConfigValueEnum:
      if (auto a = attributeOf<EnumAttribute>(m_Configuration, name)) result.value = joinValues(*a->getValues());
      break;
    // The block kind looks up a block rather than an attribute and reports its name, so a
    // non-empty value only says the block exists.
    case ConfigValueConfigBlock:
      if (auto block = m_Configuration->getConfigBlock(name)) result.value = block->getName();
      break;
    default:
      s_Log.Get(kInvalidType, logERROR);
      break;
  }
  return result;
}

namespace {

// Reads value as a T, so the caller must pass a pointer of exactly the type listed for the kind;
// false means no attribute of that kind has the name.
template <class Interface, class T>
bool setThrough(const std::shared_ptr<Configuration>& configuration, const std::string& name, const void* value) {
  auto attribute = attributeOf<Interface>(configuration, name);
  if (!attribute) return false;
  attribute->setValue(*static_cast<const T*>(value));
  return true;
}

}  // namespace

// Returns false without a log line when the attribute is missing or of another kind; only a null
// configuration, a null pointer or an unknown kind are logged.
bool ConfigLoader::setValue(std::string name, ConfigValueType kind, const void* value) {
  if (!checkConfiguration("setValue")) return false;
  if (!value) {
    s_Log.Get("The attribute value is NULL!", logERROR);
    return false;
  }
  switch (kind) {
    case ConfigValueString:
      return setThrough<StringAttribute, std::string>(m_Configuration, name, value);
    case ConfigValuePath:
      return setThrough<PathAttribute, std::string>(m_Configuration, name, value);
    case ConfigValueFile:
      return setThrough<FileAttribute, std::string>(m_Configuration, name, value);
    case ConfigValueInt32:
      return setThrough<Int32Attribute, std::int32_t>(m_Configuration, name, value);
    case ConfigValueUInt32:
      return setThrough<UInt32Attribute, std::uint32_t>(m_Configuration, name, value);
    case ConfigValueInt64:
      return setThrough<Int64Attribute, std::int64_t>(m_Configuration, name, value);
    case ConfigValueUInt64:
      return setThrough<UInt64Attribute, std::uint64_t>(m_Configuration, name, value);
    case ConfigValueAddr32:
      return setThrough<Addr32Attribute, std::uint32_t>(m_Configuration, name, value);
    case ConfigValueAddr64:
      return setThrough<Addr64Attribute, std::uint64_t>(m_Configuration, name, value);
    case ConfigValueFloat:
      return setThrough<FloatAttribute, float>(m_Configuration, name, value);
    case ConfigValueDouble:
      return setThrough<DoubleAttribute, double>(m_Configuration, name, value);
    case ConfigValueBool: {
      auto attribute = attributeOf<BoolAttribute>(m_Configuration, name);
      if (!attribute) return false;
      // Bool reads a single byte, and any non-zero byte sets true.
      attribute->setValue(*static_cast<const unsigned char*>(value) != 0);
      return true;
    }
    case ConfigValueEnum: {
      auto attribute = attributeOf<EnumAttribute>(m_Configuration, name);
      if (!attribute) return false;
      // Enum takes one std::string and hands it whole to setValues.
      attribute->setValues(*static_cast<const std::string*>(value));
      return true;
    }
    default:
      s_Log.Get(kInvalidType, logERROR);
      return false;
  }
}

// A missing block is logged as an error, so callers that only probe for existence still produce an
// error line.
bool ConfigLoader::configBlockExists(std::string blockName) {
  if (!checkConfiguration("configBlockExists")) return false;
  if (m_Configuration->getConfigBlock(blockName)) return true;
  s_Log.Get("[configBlockExists]: Error while loading config block for " + blockName + " !", logERROR);
  return false;
}

namespace {

// The value is set only when create returned an attribute; a null result is passed back for the
// caller to reject.
template <class MutableInterface, class T>
std::shared_ptr<MutableConfigAttribute> makeAttribute(const std::string& name, const void* value) {
  auto attribute = MutableInterface::create(name, false);
  if (attribute) attribute->setValue(*static_cast<const T*>(value));
  return attribute;
}

}  // namespace

bool ConfigLoader::addMutableAttributeToConfigBlock(ConfigValueType kind, std::string attributeName,
                                                    const void* value, std::string blockName) {
  if (!checkConfiguration("addMutableAttributeToConfigBlock")) return false;
  if (!value) {
    s_Log.Get("[addMutableAttributeToConfigBlock]: The attribute value is NULL!", logERROR);
    return false;
  }
  // A block that exists but does not cast to MutableConfigBlock gets the same "Could not find"
  // message as a missing one.
  auto block = std::dynamic_pointer_cast<MutableConfigBlock>(m_Configuration->getConfigBlock(blockName));
  if (!block) {
    s_Log.Get("[addMutableAttributeToConfigBlock]: Could not find '" + blockName + "' config block!", logERROR);
    return false;
  }
  std::shared_ptr<MutableConfigAttribute> attribute;
  switch (kind) {
    case ConfigValueString:
      attribute = makeAttribute<MutableStringAttribute, std::string>(attributeName, value);
      break;
    case ConfigValuePath:
      attribute = makeAttribute<MutablePathAttribute, std::string>(attributeName, value);
      break;
    case ConfigValueFile:
      attribute = makeAttribute<MutableFileAttribute, std::string>(attributeName, value);
      break;
    case ConfigValueInt32:
      attribute = makeAttribute<MutableInt32Attribute, std::int32_t>(attributeName, value);
      break;
    case ConfigValueUInt32:
      attribute = makeAttribute<MutableUInt32Attribute, std::uint32_t>(attributeName, value);
      break;
    case ConfigValueInt64:
      attribute = makeAttribute<MutableInt64Attribute, std::int64_t>(attributeName, value);
      break;
    case ConfigValueUInt64:
      attribute = makeAttribute<MutableUInt64Attribute, std::uint64_t>(attributeName, value);
      break;
    case ConfigValueAddr32:
      attribute = makeAttribute<MutableAddr32Attribute, std::uint32_t>(attributeName, value);
      break;
    case ConfigValueAddr64:
      attribute = makeAttribute<MutableAddr64Attribute, std::uint64_t>(attributeName, value);
      break;
    case ConfigValueFloat:
      attribute = makeAttribute<MutableFloatAttribute, float>(attributeName, value);
      break;
    case ConfigValueDouble:
      attribute = makeAttribute<MutableDoubleAttribute, double>(attributeName, value);
      break;
    case ConfigValueBool: {
      auto flag = MutableBoolAttribute::create(attributeName, false);
      if (flag) flag->setValue(*static_cast<const unsigned char*>(value) != 0);
      attribute = flag;
      break;
    }
    // Enum treats the string as the list of available values, adds the attribute through
    // addAttribute instead of addMutableAttribute and returns before the shared tail below.
    case ConfigValueEnum: {
      auto choice = MutableEnumAttribute::create(attributeName, false);
      if (!choice) return false;
      choice->setAvailableValues(*static_cast<const std::string*>(value));
      block->addAttribute(*choice);
      return true;
    }
    default:
      s_Log.Get(kInvalidType, logERROR);
      return false;
  }
  // Reached by every kind except Enum and the default; a failed create gives false.
  if (!attribute) return false;
  block->addMutableAttribute(*attribute);
  return true;
}

// Only the new name is checked for emptiness; the parent must be found and must cast to
// MutableConfigBlock.
bool ConfigLoader::addConfigBlockToConfigBlock(std::string newBlockName, std::string parentBlockName) {
  if (!checkConfiguration("addConfigBlockToConfigBlock")) return false;
  if (newBlockName.empty()) {
    s_Log.Get("[addConfigBlockToConfigBlock]: Invalid block name !", logERROR);
    return false;
  }
  auto parent = std::dynamic_pointer_cast<MutableConfigBlock>(m_Configuration->getConfigBlock(parentBlockName));
  if (!parent) {
    s_Log.Get("[addConfigBlockToConfigBlock]: Could not find '" + parentBlockName + "' config block!", logERROR);
    return false;
  }
  // The fresh mutable block is dereferenced straight away, with no check that create returned one.
  parent->addMutableConfigBlock(*MutableConfigBlock::create(newBlockName));
  return true;
}

// True means the block was found; removeAttribute returns nothing, so a name that matches no
// attribute still gives true.
bool ConfigLoader::removeAttributeFromConfigBlock(std::string attributeName, std::string blockName) {
  if (!checkConfiguration("removeAttributeFromConfigBlock")) return false;
  auto block = std::dynamic_pointer_cast<MutableConfigBlock>(m_Configuration->getConfigBlock(blockName));
  if (!block) {
    // Unlike the add calls, the remove calls report a missing block on std::cerr, not through
    // s_Log.
    std::cerr << "[removeAttributeFromConfigBlock]: Could not find '" << blockName << "' config block!" << std::endl;
    return false;
  }
  block->removeAttribute(attributeName);
  return true;
}

// Same lookup and reporting as removeAttributeFromConfigBlock; success means the block was found
// and removeAllAttributes was called.
bool ConfigLoader::removeAllAttributesFromConfigBlock(std::string blockName) {
  if (!checkConfiguration("removeAllAttributesFromConfigBlock")) return false;
  auto block = std::dynamic_pointer_cast<MutableConfigBlock>(m_Configuration->getConfigBlock(blockName));
  if (!block) {
    std::cerr << "[removeAllAttributesFromConfigBlock]: Could not find '" << blockName << "' config block!"
              << std::endl;
    return false;
  }
  block->removeAllAttributes();
  return true;
}

// The name splits at its last ':': "A:B:C" removes child "C" from block "A:B", a name with no ':'
// fails, and "A:" passes an empty child name.
bool ConfigLoader::removeConfigBlock(std::string qualifiedBlockName) {
  if (!checkConfiguration("removeConfigBlock")) return false;
  const std::size_t separator = qualifiedBlockName.rfind(':');
  if (separator == std::string::npos) {
    s_Log.Get("[removeConfigBlock]: Config block `" + qualifiedBlockName + "` doesn't have a parent block !",
              logERROR);
    return false;
  }
  const std::string parentName = qualifiedBlockName.substr(0, separator);
  auto parent = std::dynamic_pointer_cast<MutableConfigBlock>(m_Configuration->getConfigBlock(parentName));
  if (!parent) {
    std::cerr << "[removeConfigBlock]: Could not find '" << parentName << "' config block!" << std::endl;
    return false;
  }
  parent->removeConfigBlock(qualifiedBlockName.substr(separator + 1));
  return true;
}

// Saves to the path given to the last loadConfig, and only when the configuration is a
// ConfigurationLMX.
bool ConfigLoader::saveConfigToXml() {
  if (!checkConfiguration("saveConfigToXml")) return false;
  auto configuration = std::dynamic_pointer_cast<ConfigurationLMX>(m_Configuration);
  if (!configuration) {
    s_Log.Get("An error occurred while saving config to XML (" + m_Path + ")", logERROR);
    return false;
  }
  // saveConfig gets a local copy of m_Path rather than the member itself.
  std::string path = m_Path;
  return configuration->saveConfig(path);
}

// Writes to the given path instead of m_Path; m_Path keeps the loaded path.
bool ConfigLoader::saveAsConfigToXml(std::string path) {
  if (!checkConfiguration("saveAsConfigToXml")) return false;
  auto configuration = std::dynamic_pointer_cast<ConfigurationLMX>(m_Configuration);
  if (!configuration) {
    s_Log.Get("Invalid configuration!", logERROR);
    return false;
  }
  return configuration->saveConfig(path);
}

// Each failure prints its own message on std::cerr and returns an empty string, so callers cannot
// tell a missing value from an empty one.
std::string getSoCName(std::shared_ptr<Configuration> configuration) {
  if (!configuration) {
    std::cerr << "NULL configuration" << std::endl;
    return std::string();
  }
  std::shared_ptr<ConfigBlock> block = configuration->getConfigBlock("Target Access");
  if (!block) {
    std::cerr << "[getSoCName - load SoC name]: Unable to get configuration block: 'Target Access'." << std::endl;
    return std::string();
  }
  // A "SOC" attribute that is not a StringAttribute is reported as missing.
  auto soc = std::dynamic_pointer_cast<StringAttribute>(block->getConfigAttribute("SOC"));
  if (!soc) {
    std::cerr << "[getSoCName - load SoC name]: Unable to get SOC attribute" << std::endl;
    return std::string();
  }
  return soc->getValue(false);
}

// Loads the file with a throwaway loader and reads the "SOC" value from it, without touching any
// other loader's state.
std::string loadSoCName(std::string path) {
  std::shared_ptr<Configuration> configuration;
  {
    auto loader = std::make_shared<ConfigLoader>();
    configuration = loader->loadConfig(path);
  }
  // Catches a failed load before getSoCName, which would print the same message.
  if (!configuration) {
    std::cerr << "NULL configuration" << std::endl;
    return std::string();
  }
  return getSoCName(configuration);
}

}  // namespace vexaov
