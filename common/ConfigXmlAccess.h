#pragma once
#include <cstddef>
#include <memory>
#include <string>

// The few element operations of the configuration XML binding that the configuration and the blocks use, kept in
// one place so that those classes depend on the binding only through here.

namespace vexaov {

class c_Configuration;
class c_ConfigBlock;
class c_anon_StringAttribute;
class ConfigAttribute;
class ConfigurationLMX;
class Configuration;

namespace xml {

std::string configurationName(const c_Configuration& element);
std::string configurationVersion(const c_Configuration& element);
// Empty when the element has no comments.
std::string configurationComments(const c_Configuration& element);
std::size_t blockCount(const c_Configuration& element);
const c_ConfigBlock& blockAt(const c_Configuration& element, std::size_t index);
// Sets name and version, and the comments when they are not empty.
void setConfigurationHeader(c_Configuration& element, const std::string& name, const std::string& version,
                            const std::string& comments);
// Appends an empty block element and returns it.
c_ConfigBlock& appendBlock(c_Configuration& element);

std::string blockName(const c_ConfigBlock& element);
// "Mutable" present and true.
bool blockIsMutable(const c_ConfigBlock& element);
void setBlockName(c_ConfigBlock& element, const std::string& name);
void setBlockMutable(c_ConfigBlock& element);
std::size_t itemCount(const c_ConfigBlock& element);
const c_anon_StringAttribute& itemAt(const c_ConfigBlock& element, std::size_t index);
// 0 to 12 an attribute kind, 13 a nested block, 14 nothing chosen.
int itemChoice(const c_anon_StringAttribute& item);
const c_ConfigBlock& itemBlock(const c_anon_StringAttribute& item);
// The attribute of an item holding choice 0 to 12, of the mutable implementation when its "Mutable" is true.
std::shared_ptr<ConfigAttribute> createAttribute(const c_anon_StringAttribute& item,
                                                 const std::string& parentUniqueName);

// Reads a configuration file with the root element class; empty with the reader's code on failure.
std::shared_ptr<Configuration> readConfigurationFile(const std::string& path, int& code);

// Writes the configuration as a document (root "VEXAOV", tab indentation, "\n" line ends, no XML declaration)
// through a temporary file that replaces the target only after a complete, flushed and closed write.
bool saveConfigurationDocument(ConfigurationLMX& configuration, const std::string& path);

}  // namespace xml
}  // namespace vexaov
