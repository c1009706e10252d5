#pragma once
#include <boost/variant.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "analysisdata/TraceConfiguration.h"
#include "etm40.decoder/ETM4ContextMap.h"
#include "etm40.decoder/ETM4_0DecoderContext.h"

namespace vexaov {
class ConfigBlock;
class Configuration;
class TraceDataSet;
}  // namespace vexaov

namespace ETM4_0 {

// Alternatives in order: bool, 32-bit integer, 32-bit value, 64-bit value, text, unsigned 32-bit integer.
using PropertyValue = boost::variant<bool, std::int32_t, float, std::uint64_t, std::string, std::uint32_t>;

enum PropertyKey : int { PropertyHardwareContext = 11, PropertyTraceSource = 15 };

// The configuration of one trace source: a map of typed properties that are only ever added.
class TraceSourceCfg {
 public:
  virtual ~TraceSourceCfg() = default;
  virtual void makeTraceSource(const std::shared_ptr<vexaov::ConfigBlock>&,
                               const std::shared_ptr<vexaov::TraceDataSet>&) {}

  // Writes a value of alternative 1 or 5 to `out`; leaves it alone for an absent key; throws
  // vexaov::BadCastException for a key of another alternative.
  void getProperty(int key, std::uint32_t& out) const;
  void setProperty(int key, PropertyValue value) { properties.emplace(key, std::move(value)); }
  // Adds a software context to the data set, then makes the source.
  void configure(const std::shared_ptr<vexaov::ConfigBlock>& block,
                 const std::shared_ptr<vexaov::TraceDataSet>& dataSet);

  std::map<int, PropertyValue> properties;
};

// One ETMv4 core.
class ETMCfg : public TraceSourceCfg {
 public:
  ETMCfg(std::string name, std::uint32_t atb) : displayName(std::move(name)), atbId(atb) {}
  void makeTraceSource(const std::shared_ptr<vexaov::ConfigBlock>& block,
                       const std::shared_ptr<vexaov::TraceDataSet>& dataSet) override;

  std::string displayName;
  std::uint32_t atbId;
};

using ExecutableMap = vexaov::ExecutableMap;

// The executable of a set of images for an architecture name. By default the symbol services' executable of the
// images that exist (none when no image file exists); another provider replaces it, an empty one restores it.
using ExecutableProvider = std::function<vexaov::ExecutablePtr(const ContextImages& images, const std::string& arch)>;
void setExecutableProvider(ExecutableProvider provider);

// Core block "Trace Generators:CORE:<coreName>" -> (ATB ID, ETMCfg); (0, empty) when anything is missing.
std::pair<std::uint32_t, std::shared_ptr<TraceSourceCfg>> createETMCfg(
    const std::shared_ptr<vexaov::ConfigBlock>& block, std::string coreName);
void registerTraceSourceCfg(ETM4_0DecoderContext& context, const std::shared_ptr<vexaov::ConfigBlock>& block);
// Builds the data set, the source configurations, the context map and the trace configuration.
void setConfig(ETM4_0DecoderContext& context, const std::shared_ptr<vexaov::Configuration>& config);
// Architecture name of a core's "UI Name" for the symbol services.
std::string architectureOfCore(const std::string& uiName);
// Core kind of a "UI Name"; `current` when it names none of the known cores.
std::int32_t coreKindOf(const std::string& uiName, std::int32_t current);

}  // namespace ETM4_0
