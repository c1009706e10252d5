#pragma once
#include <boost/core/noncopyable.hpp>

#include <memory>
#include <string>

namespace vexaov {

class Configuration;

// Base of every component created and configured as a unit: an identity (UUID, name, version), the configuration
// file path it was created with, and its configuration.
class Plugin : private boost::noncopyable {
 public:
  Plugin();
  Plugin(std::string& uuid, std::string& version, std::shared_ptr<Configuration> configuration,
         const std::string path, std::string& name);
  // Loads the configuration from `path`; on failure the plugin is still built, with an empty configuration.
  Plugin(std::string& uuid, std::string& version, const std::string path, std::string& name);
  virtual ~Plugin();

  virtual std::string getUUID() const { return m_UUID; }
  virtual std::string getName() const { return m_Name; }
  virtual void setName(const std::string text) { m_Name = text; }
  virtual std::shared_ptr<Configuration> getConfig() const { return m_Config; }
  virtual void setConfig(std::shared_ptr<Configuration> configuration) { m_Config = std::move(configuration); }
  virtual std::string getVersion() const { return m_Version; }
  virtual void setVersion(const std::string text) { m_Version = text; }
  virtual void dispose() {}

  // A random version-4 UUID as 36 lower-case characters in the 8-4-4-4-12 form.
  static std::string new_uuid();
  // Reads a configuration file whose name contains ".xml" or ".XML"; an empty pointer on failure.
  static std::shared_ptr<Configuration> loadConfigFromXml(std::string path);

 private:
  std::string m_UUID;
  std::string m_Version;
  std::string m_Name;
  std::string m_ConfigPath;
  std::shared_ptr<Configuration> m_Config;
};

}  // namespace vexaov
