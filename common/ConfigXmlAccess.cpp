/*
 * Thin wrappers over the generated configuration XML binding: each accessor forwards to one
 * element call, so the configuration and block classes never touch the binding directly. Reading
 * parses the whole file into a root element and hands its "Configuration" child to
 * ConfigurationLMX::create. Saving goes the other way: the configuration fills a fresh element,
 * the element is placed in a new root, and the root is marshalled through a replacing file write.
 */
#include "common/ConfigXmlAccess.h"

#include "common/ConfigBlockLMX.h"
#include "common/ConfigurationLMX.h"
#include "common/xml/ConfigXml.h"

namespace vexaov {
namespace xml {

std::string configurationName(const c_Configuration& element) { return element.get_Name(); }

std::string configurationVersion(const c_Configuration& element) { return element.get_Version(); }

std::string configurationComments(const c_Configuration& element) {
  // Comments are optional in the element, so an absent value reads as an empty string.
  return element.isset_Comments() ? element.get_Comments() : std::string();
}

std::size_t blockCount(const c_Configuration& element) { return element.size_ConfigBlock(); }

const c_ConfigBlock& blockAt(const c_Configuration& element, std::size_t index) {
  return element.get_ConfigBlock(index);
}

void setConfigurationHeader(c_Configuration& element, const std::string& name, const std::string& version,
                            const std::string& comments) {
  element.set_Name(name);
  element.set_Version(version);
  // An empty comment string leaves the element without comments, which configurationComments then
  // reads back as empty.
  if (!comments.empty()) element.set_Comments(comments);
}

c_ConfigBlock& appendBlock(c_Configuration& element) {
  element.append_ConfigBlock();
  // The block just appended is the last one, so back_ConfigBlock returns the new, still empty
  // element for the caller to fill.
  return element.back_ConfigBlock();
}

std::string blockName(const c_ConfigBlock& element) { return element.get_Name(); }

// A block without a "Mutable" attribute counts as read-only.
bool blockIsMutable(const c_ConfigBlock& element) { return element.isset_Mutable() && element.get_Mutable(); }

void setBlockName(c_ConfigBlock& element, const std::string& name) { element.set_Name(name); }

void setBlockMutable(c_ConfigBlock& element) { element.set_Mutable(true); }

std::size_t itemCount(const c_ConfigBlock& element) { return element.size_anon_StringAttribute(); }

const c_anon_StringAttribute& itemAt(const c_ConfigBlock& element, std::size_t index) {
  return element.get_anon_StringAttribute(index);
}

int itemChoice(const c_anon_StringAttribute& item) { return item.get_choice(); }

const c_ConfigBlock& itemBlock(const c_anon_StringAttribute& item) { return item.get_ConfigBlock(); }

std::shared_ptr<Configuration> readConfigurationFile(const std::string& path, int& code) {
  // Starting from an undefined error means the caller's code always reflects what the reader
  // reported.
  lmx::elmx_error error = lmx::ELMX_UNDEFINED_ERROR;
  c_VEXAOV root(path.c_str(), &error);
  // The reader's code is passed out even on success.
  code = error;
  if (error != lmx::ELMX_OK) return nullptr;
  return ConfigurationLMX::create(root.get_Configuration());
}

bool saveConfigurationDocument(ConfigurationLMX& configuration, const std::string& path) {
  c_Configuration element;
  configuration.populate(element);
  c_VEXAOV root;
  root.assign_Configuration(element);
  const lmx::elmx_error error = lmx::write_file_replacing(path, [&root](std::ostream& stream) {
    lmx::c_xml_writer writer(stream, false, "\t", "\n");
    // The lambda's result is the marshal result, which the replacing write reports as its own
    // error.
    return root.marshal(writer, "VEXAOV");
  });
  return error == lmx::ELMX_OK;
}

}  // namespace xml
}  // namespace vexaov
