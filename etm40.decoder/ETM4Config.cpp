/*
 * Turns the decoder's configuration tree into a trace data set for one context. setConfig first
 * lets coreConfigCallback turn each top-level block into a source configuration, such as
 * createETMCfg's ETMCfg built from the core's ATB ID and UI Name. It then reads the core options
 * from "Trace Generators:CORE:<source>:...", fills the context map and asks the replaceable
 * provider for one executable per context. That executable is filed under (source id, context id)
 * for every source, the map becomes trace configuration 0, and finally each source gets the
 * hardware context id.
 */
#include "etm40.decoder/ETM4Config.h"

#include <boost/filesystem.hpp>
#include <mutex>
#include <set>

#include "analysisdata/TraceDataSet.h"
#include "analysisdata/TraceEvents.h"
#include "common/ConfigAttribute.h"
#include "common/ConfigBlock.h"
#include "common/Configuration.h"
#include "common/Exception.h"
#include "common/LockGuardedContainers.h"
#include "etm40.decoder/ETM4Log.h"
#include "etm40.decoder/ETM4Tables.h"
#include "sym.services/SymbolServices.h"

namespace ETM4_0 {
namespace {

// Id of the next data set made by setConfig; all decoders are configured on one thread.
std::uint32_t nextTraceDataSetId = 0;

void logError(const std::string& text) { etmLog().Get(text, vexaov::logERROR); }

// The executable of the images from the symbol services. Images whose file does not exist are left out (each
// named once per process); with none left there is no executable, as for a context without images.
vexaov::ExecutablePtr symbolServicesExecutable(const ContextImages& entry, const std::string& architecture) {
  // Both statics are shared by every context in the process; the mutex guards only `reported`, so
  // each missing path is logged once even when several threads configure.
  static std::mutex lock;
  static std::set<std::string> reported;
  ov_sym_service::ImageMap present;
  for (const auto& image : entry.images) {
    boost::system::error_code error;
    // The error_code overload turns a failing check into "not present" instead of an exception.
    if (boost::filesystem::exists(image.first, error)) {
      present.insert(image);
      continue;
    }
    std::lock_guard<std::mutex> guard(lock);
    if (reported.insert(image.first).second) logError("[setConfig] Image `" + image.first + "` not found; left out.");
  }
  // For example, two images that both do not exist leave `present` empty and give null, the same
  // result as a context without images.
  if (present.empty()) return nullptr;
  return ov_sym_service::get_executable(present, architecture);
}

ExecutableProvider& executableProvider() {
  // A function-local static, so setExecutableProvider writes through this reference and every
  // later setConfig uses the new provider.
  static ExecutableProvider provider = symbolServicesExecutable;
  return provider;
}

std::string corePath(const ETM4_0DecoderContext& context, const std::string& attribute) {
  return "Trace Generators:CORE:" + context.sourceName + ":" + attribute;
}

template <typename Kind>
std::shared_ptr<Kind> attributeAt(const vexaov::Configuration& config, const std::string& path) {
  return std::dynamic_pointer_cast<Kind>(config.getAttribute(path));
}

}  // namespace

void setExecutableProvider(ExecutableProvider provider) {
  executableProvider() = provider ? std::move(provider) : ExecutableProvider(symbolServicesExecutable);
}

void TraceSourceCfg::getProperty(int key, std::uint32_t& out) const {
  auto it = properties.find(key);
  if (it == properties.end()) return;
  // A signed value is reinterpreted, for example -1 becomes 0xFFFFFFFF; bool, float, 64-bit and
  // text alternatives reach the throw.
  if (const auto* value = boost::get<std::uint32_t>(&it->second)) {
    out = *value;
  } else if (const auto* signedValue = boost::get<std::int32_t>(&it->second)) {
    out = static_cast<std::uint32_t>(*signedValue);
  } else {
    throw vexaov::BadCastException(
        "ETM4_0Decoder", 282,
        std::string("Unknown property type. ") + "boost::bad_get: failed value get using boost::get");
  }
}

void TraceSourceCfg::configure(const std::shared_ptr<vexaov::ConfigBlock>& block,
                               const std::shared_ptr<vexaov::TraceDataSet>& dataSet) {
  // The software context is added before the virtual makeTraceSource; the base version adds
  // nothing, so only the software context appears.
  if (dataSet) dataSet->addSoftwareContext(vexaov::createTraceSoftwareContext(0, "", 0, -1));
  makeTraceSource(block, dataSet);
}

void ETMCfg::makeTraceSource(const std::shared_ptr<vexaov::ConfigBlock>&,
                             const std::shared_ptr<vexaov::TraceDataSet>& dataSet) {
  if (dataSet) dataSet->addTraceSource(vexaov::createTraceSource(static_cast<int>(atbId), displayName, 1));
  // setConfig reads this back under PropertyTraceSource as the source id used in the executable
  // keys.
  setProperty(PropertyTraceSource, atbId);
}

std::pair<std::uint32_t, std::shared_ptr<TraceSourceCfg>> createETMCfg(
    const std::shared_ptr<vexaov::ConfigBlock>& block, std::string coreName) {
  const std::pair<std::uint32_t, std::shared_ptr<TraceSourceCfg>> none{0, nullptr};
  // Any other block gives (0, null), which registerTraceSourceCfg skips without registering
  // anything.
  if (!block || block->getName() != "Trace Generators") return none;
  auto cores = block->getConfigBlock("CORE");
  auto core = cores ? cores->getConfigBlock(coreName) : nullptr;
  if (!core) return none;
  auto atbId = std::dynamic_pointer_cast<vexaov::UInt32Attribute>(core->getConfigAttribute("ATB ID"));
  if (!atbId) return none;
  // A core without a "UI Name" is named empty here; setConfig reports the missing attribute.
  auto uiName = std::dynamic_pointer_cast<vexaov::StringAttribute>(core->getConfigAttribute("UI Name"));
  const std::uint32_t id = atbId->getValue();
  return {id, std::make_shared<ETMCfg>(uiName ? uiName->getValue(false) : std::string(), id)};
}

void registerTraceSourceCfg(ETM4_0DecoderContext& context, const std::shared_ptr<vexaov::ConfigBlock>& block) {
  if (!context.coreConfigCallback) return;
  auto made = context.coreConfigCallback(block, context.sourceName);
  if (!made.second) return;
  // The id is narrowed to signed 32 bits for sourceIds; an ATB ID above 0x7FFFFFFF becomes
  // negative there.
  context.sourceIds.emplace(context.sourceName, static_cast<std::int32_t>(made.first));
  made.second->configure(block, context.traceDataSet);
  context.sourceConfigs.emplace(made.first, made.second);
  // Cleared because the set of source configurations just changed.
  context.sourceCfgMemo.known = false;
}

std::string architectureOfCore(const std::string& uiName) {
  // "A53" is tested first; a name with neither, such as "Cortex-M33", falls to ARMv8.
  if (uiName.find("A53") != std::string::npos) return "ARMv8";
  if (uiName.find("M7") != std::string::npos) return "ARMv7";
  return "ARMv8";
}

std::int32_t coreKindOf(const std::string& uiName, std::int32_t current) {
  // The order decides names that match more than one test; one containing both "A53" and "M7" is
  // the application kind.
  if (uiName.find("A53") != std::string::npos) return CoreApplicationKind;
  if (uiName.find("M7") != std::string::npos) return CoreM7Kind;
  if (uiName.find("M33") != std::string::npos) return CoreM33Kind;
  return current;
}

void setConfig(ETM4_0DecoderContext& context, const std::shared_ptr<vexaov::Configuration>& config) {
  if (etmDebug()) etmLog().Get("[setConfig]", vexaov::logDEBUG);
  if (!config) {
    logError("The decoder configuration could not be created - NULL.");
    return;
  }
  if (etmDebug()) etmLog().Get("[setConfig]: create trace data set", vexaov::logDEBUG);
  // Each call makes a new data set with the next id, replacing any earlier one; for example, a
  // first call gets id 0 and a second gets id 1.
  context.traceDataSet = vexaov::createTraceDataSet(static_cast<int>(nextTraceDataSetId++));

  if (auto blocks = config->getConfigBlocks()) {
    for (std::size_t i = 0; i < blocks->size(); ++i) registerTraceSourceCfg(context, (*blocks)[i]);
  }
  // Only logged; the rest runs with no sources, so no executables are filed.
  if (context.sourceConfigs.empty()) logError("At least one decoder configuration(s) must be enabled.");

  auto hardware = vexaov::createTraceHardwareContext(0, "", 0);
  context.traceDataSet->addHardwareContext(hardware);
  const std::uint32_t hardwareId = static_cast<std::uint32_t>(hardware->getId());

  // The source's events name it from here on, whether or not images are configured.
  for (const auto& source : context.sourceConfigs) {
    // currentSourceId ends as the id of the last source in iteration order; with one source it is
    // that source's ATB ID.
    std::uint32_t id = 0;
    source.second->getProperty(PropertyTraceSource, id);
    context.currentSourceId = id;
  }

  // Each option changes the context only when its attribute exists with the expected type;
  // otherwise the earlier value stays.
  if (auto async = attributeAt<vexaov::BoolAttribute>(*config, corePath(context, "Has ETM A-sync")))
    context.hasASync = async->getValue();
  if (auto commitOption = attributeAt<vexaov::UInt32Attribute>(*config, corePath(context, "IDR0_COMMOPT")))
    context.commitOption1 = (commitOption->getValue() & 1u) != 0;
  if (auto returnStack = attributeAt<vexaov::UInt32Attribute>(*config, corePath(context, "CONFIGR_RS")))
    context.returnStackEnabled = (returnStack->getValue() & 1u) != 0;
  // Field widths in bits; a width the architecture does not allow keeps the default.
  if (auto vmidSize = attributeAt<vexaov::UInt32Attribute>(*config, corePath(context, "IDR2_VMIDSIZE"))) {
    const std::uint32_t bits = vmidSize->getValue();
    // Bits become bytes: 16 gives 2, and 0 gives 0 (no field).
    if (bits == 0 || bits == 8 || bits == 16 || bits == 32) context.vmidBytes = static_cast<std::uint8_t>(bits / 8);
  }
  if (auto cidSize = attributeAt<vexaov::UInt32Attribute>(*config, corePath(context, "IDR2_CIDSIZE"))) {
    const std::uint32_t bits = cidSize->getValue();
    // Only 0 or 4 bytes can result here.
    if (bits == 0 || bits == 32) context.contextIdBytes = static_cast<std::uint8_t>(bits / 8);
  }

  auto scenario = attributeAt<vexaov::EnumAttribute>(*config, corePath(context, "TraceScenario"));
  // Returning here or below leaves the data set and sources registered but with no trace
  // configuration and no hardware context property.
  if (!scenario) {
    logError("[setConfig] Could not find 'TraceScenario' attribute!");
    return;
  }
  auto values = scenario->getValues();
  if (!values) {
    logError("[setConfig] Could not get value for 'TraceScenario' attribute!");
    return;
  }
  auto uiName = attributeAt<vexaov::StringAttribute>(*config, corePath(context, "UI Name"));
  if (!uiName) {
    logError(std::string("[setConfig] Could not find '") + "UI Name" + "' attribute!");
    return;
  }
  if (values->size() == 0) {
    logError("[loadDataStreamSettings] No trace location selected");
    return;
  }
  const std::string architecture = architectureOfCore(uiName->getValue(false));
  // Only the first selected value is used.
  context.traceScenario = (*values)[0];

  // The map is built once; a map already present is kept as it is.
  if (context.contextMap.empty()) populateContextMap(context, config);

  ExecutableMap executables;
  for (const auto& entry : context.contextMap) {
    // A context without images has no executable (an executable of nothing would fail at every address): its
    // program flow is reported missing once.
    vexaov::ExecutablePtr executable =
        entry.second.images.empty() ? nullptr : executableProvider()(entry.second, architecture);
    // Every source gets the same executable for a context; currentSourceId again ends at the last
    // source.
    for (const auto& source : context.sourceConfigs) {
      std::uint32_t id = 0;
      source.second->getProperty(PropertyTraceSource, id);
      context.currentSourceId = id;
      // operator[] overwrites, so a repeated (source, context) key keeps the last executable.
      executables[{id, entry.first}] = executable;
    }
  }

  std::shared_ptr<vexaov::TraceConfiguration> configuration;
  // "UbootTrace" selects the U-Boot configuration type; every other scenario uses the generic
  // factory.
  if (context.traceScenario == "UbootTrace") {
    configuration = std::make_shared<vexaov::UbootTraceConfiguration>(0, executables, 0, vexaov::AddressMap());
  } else {
    configuration = vexaov::createTraceConfigurationWithExecs(0, executables, 0, vexaov::AddressMap());
  }
  context.traceDataSet->addTraceConfiguration(configuration);

  // setProperty uses map emplace, so a source that already has this key keeps its earlier value.
  for (const auto& source : context.sourceConfigs) source.second->setProperty(PropertyHardwareContext, hardwareId);
  context.sourceCfgMemo.known = false;
}

}  // namespace ETM4_0
