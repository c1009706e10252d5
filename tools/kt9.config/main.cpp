// kt9.config: programs the trace hardware of a target as one configuration file describes it, or switches its
// trace generators off, through the target-access process that the file's "Target Access" block asks for.
#include <boost/program_options.hpp>

#include <exception>
#include <iostream>
#include <memory>
#include <new>
#include <string>

#include "common/ConfigAttribute.h"
#include "common/ConfigBlock.h"
#include "common/Configuration.h"
#include "common/Plugin.h"
#include "common/Version.h"
#include "pipeline/VXOVBoostTypedValue.h"
#include "target.access/TaProcessLogger.h"
#include "target.access/TaProcessManager.h"
#include "trace.config/ConfigAttributes.h"
#include "trace.config/ConfigVocabulary.h"
#include "trace.config/TraceTargetConfigPluginOV2.h"

namespace po = boost::program_options;
namespace v = vexaov::vocabulary;

namespace {

const char kDescription[] = "This application configures trace on Ordovan2 target";
const char kUsage[] = "Usage: kt9.config <-h|-v|-d|-c <xml_config_file>";
const char kClient[] = "[KT9 Trace Configuration Client]";

int fail(const std::string& message, std::ostream& out = std::cout) {
  out << message << std::endl;
  return 1;
}

// The process the "Target Access" block asks for; empty when there is none. The debug-server process reports why
// it cannot be built on its own logger and throws; that report is the one the user sees.
std::shared_ptr<vexaov::TaProcess> createProcess(const std::string& method,
                                                 const std::shared_ptr<vexaov::ConfigBlock>& block,
                                                 const std::shared_ptr<vexaov::TargetConfig_TaProcessClient>& client) {
  // A logger process needs neither the process manager nor a server, so it is returned directly.
  if (method == v::kLogger) return std::make_shared<vexaov::TaProcessLogger>();
  auto& manager = TaProcessManager::instance();
  // Runs before createProcess, which is then given the id of the same client.
  manager.getTaType(client, block);
  try {
    return manager.createProcess(client->getId(), block);
  } catch (const std::runtime_error&) {
    return nullptr;
  }
}

int run(int argc, char** argv) {
  // options holds this value object once it is registered; configFile is kept to read the parsed
  // path after notify.
  auto* configFile = new vexaov::VXOVBoostTypedValue("path");
  po::options_description options("Options", 80, 40);
  options.add_options()("help,h", "  Displays this help message")("config-file,c", configFile,
                                                                  "  Path to the xml configuration file")(
      "disable,d", "  Disables all trace generators")("version,v", "  Shows version info");

  po::variables_map given;
  try {
    po::store(po::command_line_parser(argc, argv).options(options).run(), given);
    po::notify(given);
  } catch (const po::error& e) {
    std::cerr << "ERROR: " << e.what() << std::endl << std::endl;
    return 1;
  }
  // Running with no options at all prints the same help as -h, and both exit with 1.
  if (given.empty() || given.count("help")) {
    std::cout << kDescription << std::endl << kUsage << std::endl << options << std::endl;
    return 1;
  }
  const bool disable = given.count("disable") > 0;
  // -v takes precedence over -d: it prints the version and exits with 0 before any configuration
  // is read.
  if (given.count("version")) {
    std::cout << kDescription << std::endl << "Version: " << vexaov::versionText() << std::endl;
    return 0;
  }

  std::shared_ptr<CONFIG_OV2::TraceTargetConfigPluginOV2> plugin;
  try {
    plugin = std::make_shared<CONFIG_OV2::TraceTargetConfigPluginOV2>(vexaov::Plugin::new_uuid(), "1.0.0",
                                                                       configFile->value(),
                                                                       "TraceTargetConfigPluginOV2");
  } catch (const std::bad_alloc&) {
    return fail("Internal error: could not allocate configurator plugin.");
  }
  auto configuration = plugin->getConfig();
  if (!configuration) return fail(std::string(kClient) + " Cannot find configuration");
  auto block = configuration->getConfigBlock(v::kTargetAccess);
  if (!block)
    return fail(std::string(kClient) + ": Unable to get configuration block: '" + v::kTargetAccess + "'.");

  auto reset = vexaov::findAttribute<vexaov::BoolAttribute>(block, v::kResetBeforeConfig);
  // A missing reset attribute counts as false.
  plugin->setResetBeforeConfig(reset && reset->getValue());

  auto address = vexaov::findAttribute<vexaov::StringAttribute>(block, v::kServerAddress);
  if (!address) return fail("[KT9 CONFIG]: Could not find 'ServerAddress' config block!", std::cerr);
  address->getValue(false);  // read again by the process manager
  auto port = vexaov::findAttribute<vexaov::UInt32Attribute>(block, v::kServerPort);
  if (!port) return fail("[KT9 CONFIG]: Could not find 'ServerPort' config block!", std::cerr);
  // The port has to fit in 16 bits: 65535 passes, 65536 is rejected.
  if (port->getValue() >= 0x10000) return fail("[KT9 CONFIG]: Invalid port number!", std::cerr);

  auto methods = vexaov::findAttribute<vexaov::EnumAttribute>(block, v::kTargetAccessMethod);
  if (!methods)
    return fail(std::string(kClient) + ": Could not find '" + v::kTargetAccessMethod + "' config block!");
  auto selected = methods->getValues();
  // An empty value in the file reads as one empty selection.
  if (!selected || selected->size() == 0 || (*selected)[0].empty())
    return fail(std::string(kClient) + ": Could not get values for '" + v::kTargetAccessMethod + "' config block!");
  // Only the first selection is used, even if there are several.
  const std::string method = (*selected)[0];

  std::shared_ptr<vexaov::TargetConfig_TaProcessClient> client;
  try {
    client = std::make_shared<vexaov::TargetConfig_TaProcessClient>();
  } catch (const std::bad_alloc&) {
    return fail("Internal error: could not allocate internal structure.");
  }
  // The method is checked before any process is built, so an unsupported method never reaches the
  // process manager.
  if (method != v::kLogger && method != v::kDwq && method != v::kBrq)
    return fail(std::string(kClient) + " Target access type different than DWQ, Logger or BRQ.");

  auto process = createProcess(method, block, client);
  if (!process) return fail(std::string(kClient) + " Cannot find valid process");
  plugin->setTaProcess(process);

  // -d switches the generators off instead of configuring; on either path success exits with 0 and
  // failure with 1.
  if (disable) {
    if (plugin->disableTraceGenerators()) {
      std::cout << "Trace Generators were successfully disabled." << std::endl;
      return 0;
    }
    return fail("Trace Generators were unsuccessfully disabled.");
  }
  if (plugin->configure()) {
    std::cout << "Configuration finished successfully." << std::endl;
    return 0;
  }
  return fail("Configuration was unsuccessful.");
}

}  // namespace

int main(int argc, char** argv) {
  // Any exception that escapes run is printed to stderr and turned into exit status 1.
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "ERROR: " << e.what() << std::endl;
  } catch (...) {
    std::cerr << "ERROR: unknown failure" << std::endl;
  }
  return 1;
}
