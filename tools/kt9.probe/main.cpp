// kt9.probe: copies the trace held by the target's trace memory (an ETF, or the ETR's buffer in system memory)
// into a raw trace file, through a debug server or a target agent.
#include <boost/program_options.hpp>

#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

#include "common/ConfigAttribute.h"
#include "common/ConfigBlock.h"
#include "common/Configuration.h"
#include "common/Exception.h"
#include "common/Version.h"
#include "pipeline/VXOVBoostTypedValue.h"
#include "probe/OV1ProbePlugin.h"
#include "target.access/TaProcessDWQ.h"
#include "target.access/TaProcessManager.h"
#include "target.access/server/DummyServer.h"
#include "trace.config/ConfigAttributes.h"

namespace po = boost::program_options;

namespace {

// Printed verbatim by -v and -h; the program tests match this text exactly.
const char kDescription[] = "This application reads the trace from OV1 target";
const char kUsage[] = "Usage: kt9.probe -h|-v|-c <xml_config_file>|-o <output_file>";
// Port of the program's own agent: the DummyServer is built on it for every method but started
// only for Logger.
const std::uint16_t kLocalAgentPort = 5000;
const char kDefaultSoc[] = "OVC1";

// Stops and joins the local agent on every way out of main.
struct AgentGuard {
  std::unique_ptr<vexaov::DummyServer> server;
  // Declared in main outside the try, so this runs on every return or exception; with no server
  // made it does nothing.
  ~AgentGuard() {
    if (!server) return;
    server->stop();
    server->join();
  }
};

// Prints the text and a newline, to stdout unless a stream is given, and yields exit status 1 so
// each check can end with return fail(...).
int fail(const std::string& text, std::ostream& out = std::cout) {
  out << text << std::endl;
  return 1;
}

int run(int argc, char* argv[], AgentGuard& agent) {
  auto* configFile = new vexaov::VXOVBoostTypedValue("path");
  po::options_description visible("Options", 80, 40);
  visible.add_options()
      ("help,h", "Displays the help message")
      ("config-file,c", configFile, "  Path to the xml configuration file")
      ("output-file,o", po::value<std::string>()->default_value("out.dat"), "Output file name")
      ("version,v", "Shows version info");
  po::variables_map options;
  // A parse error, such as an unknown option, prints ERROR: on stderr and exits 1.
  try {
    po::store(po::command_line_parser(argc, argv).options(visible).run(), options);
    po::notify(options);
  } catch (const po::error& e) {
    std::cerr << "ERROR: " << e.what() << std::endl << std::endl;
    return 1;
  }
  // Version is checked before help, so -v -h prints the version and exits 0.
  if (options.count("version")) {
    std::cout << kDescription << std::endl << "Version: " << vexaov::versionText() << std::endl;
    return 0;
  }
  // Without -c, even with -o or no arguments, usage and options go to stdout with exit status 1.
  if (!options.count("config-file") || options.count("help")) {
    std::cout << kDescription << std::endl << kUsage << std::endl << visible << std::endl;
    return 1;
  }

  std::shared_ptr<OV::OV1ProbePlugin> plugin;
  try {
    plugin = std::make_shared<OV::OV1ProbePlugin>(vexaov::Plugin::new_uuid(), "1.0.0", configFile->value(), "OV1Probe");
  } catch (const std::bad_alloc&) {
    return fail("Failed to create the probe.");
  }
  auto config = plugin->getConfig();
  if (!config) return fail("Unable to get configuration.");
  auto block = config->getConfigBlock("Target Access");
  if (!block) return fail("Unable to get configuration block: 'Target Access'.");

  // The address and port faults go to stderr, the later configuration faults to stdout.
  auto address = vexaov::findAttribute<vexaov::StringAttribute>(block, "ServerAddress");
  if (!address) return fail("[KT9 Probe]: Could not find 'ServerAddress' config block!", std::cerr);
  const std::string serverAddress = address->getValue(false);
  auto port = vexaov::findAttribute<vexaov::UInt32Attribute>(block, "ServerPort");
  if (!port) return fail("[KT9 Probe]: Could not find 'ServerPort' config block!", std::cerr);
  // The attribute is 32-bit unsigned, so e.g. 65536 fails here and the later cast to int is
  // lossless.
  if (port->getValue() >= 0x10000) return fail("[KT9 Probe]: Invalid port number!", std::cerr);
  auto methodAttribute = vexaov::findAttribute<vexaov::EnumAttribute>(block, "Target Access Method");
  if (!methodAttribute) return fail("[KT9 Probe]: Could not find 'Target Access Method' config block!");
  const auto methods = vexaov::selectedValues(*methodAttribute);
  if (methods.empty()) return fail("[KT9 Probe]: Could not get values for 'Target Access Method' config block!");
  const std::string method = methods[0];

  auto client = std::make_shared<vexaov::TargetConfig_TaProcessClient>();
  agent.server = std::make_unique<vexaov::DummyServer>(false, kLocalAgentPort);
  // Logger, KXW, DWQ and BRQ pass; any other value, e.g. JTAG, exits 1 before a process is made.
  if (method != "Logger" && method != "KXW" && method != "DWQ" && method != "BRQ")
    return fail("[KT9 Probe] Target access type different than KXW, DWQ or Logger.");

  std::shared_ptr<vexaov::TaProcess> process;
  std::shared_ptr<vexaov::TaProcessDWQ> agentProcess;
  if (method == "Logger") {
    // Logger connects a TaProcessDWQ straight to the configured address and port and starts the
    // local agent; agentProcess keeps it for the closing steps.
    agentProcess = std::make_shared<vexaov::TaProcessDWQ>(serverAddress, static_cast<int>(port->getValue()));
    process = agentProcess;
    agent.server->run();
  } else {
    // Other methods: the manager resolves the client's TaType from the block, then creates the
    // process by the client's id; a runtime_error leaves process null, so the one failure line
    // below follows.
    TaProcessManager::instance().getTaType(client, block);
    try {
      process = TaProcessManager::instance().createProcess(client->getId(), block);
    } catch (const std::runtime_error&) {
      // The process has logged its cause.
      process.reset();
    }
  }
  if (!process) return fail("[KT9 Probe] Cannot find process");
  plugin->setTaProcess(process);

  // SOC falls back to OVC1, with a warning on stdout, when the block lacks it.
  std::string soc = kDefaultSoc;
  if (auto socAttribute = vexaov::findAttribute<vexaov::StringAttribute>(block, "SOC"))
    soc = socAttribute->getValue(false);
  else
    std::cout << "Warning: [KT9 Probe]Could not get value for 'SOC' attribute" << std::endl;

  const bool ok = plugin->collect(options["output-file"].as<std::string>(), soc);
  TaProcessManager::instance().getTaType(client->getId(), block);
  if (!ok) return fail("An error occurred while saving trace.");
  std::cout << "Trace saved successfully." << std::endl;
  // Logger only: the agent is stopped and the connection closed under agent_client_mutex;
  // AgentGuard still stops and joins it afterwards.
  if (agentProcess) {
    agent.server->stop();
    std::lock_guard<std::mutex> guard(agent_client_mutex());
    agentProcess->getConnection().close();
  }
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  AgentGuard agent;
  try {
    return run(argc, argv, agent);
  } catch (const vexaov::Exception& e) {
    std::cerr << "ERROR: Trace collection failed." << std::endl << e.getMessage() << std::endl;
    return 1;
  }
}
