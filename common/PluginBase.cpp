/*
 * Constructors of the plugin base: the default one takes a fresh UUID and placeholder name and
 * version, and the others copy the given identity and either take a configuration or load it from
 * the path.
 */
#include "common/Plugin.h"

namespace vexaov {

Plugin::Plugin() : m_UUID(new_uuid()), m_Version("0.0"), m_Name("Default plugin") {}

Plugin::Plugin(std::string& uuid, std::string& version, std::shared_ptr<Configuration> configuration,
               const std::string path, std::string& name)
    : m_UUID(uuid), m_Version(version), m_Name(name), m_ConfigPath(path), m_Config(std::move(configuration)) {}

Plugin::Plugin(std::string& uuid, std::string& version, const std::string path, std::string& name)
    : m_UUID(uuid), m_Version(version), m_ConfigPath(path) {
  m_Config = loadConfigFromXml(path);
  m_Name = name;
}

Plugin::~Plugin() = default;

}  // namespace vexaov
