/*
 * Loads a plugin's XML configuration, and logs a failed read with the reader's error code on this
 * module's channel.
 */
#include <boost/filesystem/path.hpp>

#include "common/ConfigXmlAccess.h"
#include "common/Configuration.h"
#include "common/Log.h"
#include "common/Plugin.h"

namespace vexaov {

namespace {
Log s_Log("vexa.ov.common");
}  // namespace

std::shared_ptr<Configuration> Plugin::loadConfigFromXml(std::string path) {
  const std::string fileName = boost::filesystem::path(path).filename().string();
  // Only the file name is checked, and the suffix may sit anywhere in it: "a.xml.bak" passes,
  // while a folder named ".xml" alone does not.
  if (fileName.find(".xml") == std::string::npos && fileName.find(".XML") == std::string::npos) return nullptr;
  int code = 0;
  std::shared_ptr<Configuration> configuration = xml::readConfigurationFile(path, code);
  if (!configuration)
    s_Log.Get("An error occurred while reading XML (" + path + ")" + " ELMX Error Code: " + std::to_string(code),
              logERROR);
  return configuration;
}

}  // namespace vexaov
