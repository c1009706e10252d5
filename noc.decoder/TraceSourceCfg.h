#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>

namespace vexaov {
class ConfigBlock;
class TraceDataSet;
}  // namespace vexaov

namespace NOC {

// Keys of the properties of a source configuration.
enum SourceCfgProperty : std::int32_t {
  SoftwareContextId = 10,
  HardwareContextId = 11,
  SoftwareContextName = 12,
  HardwareContextName = 13,
  TraceConfigurationId = 14,
  TraceSourceId = 15,
};

// The configuration of one trace source: numbered properties made while the decoder is set up.
class TraceSourceCfg {
 public:
  using Value = std::variant<std::int32_t, std::string>;

  virtual ~TraceSourceCfg() = default;
  // Registers the source in the data set; nothing in this class.
  virtual void makeTraceSource(const std::shared_ptr<vexaov::ConfigBlock>& block,
                               const std::shared_ptr<vexaov::TraceDataSet>& dataSet);

  // Makes the source's software context and its trace source (the module's sub-block; an empty one does nothing).
  void configure(const std::shared_ptr<vexaov::ConfigBlock>& block,
                 const std::shared_ptr<vexaov::TraceDataSet>& dataSet);
  // Adds the key only when it is not present yet.
  void setProperty(std::int32_t key, Value value) { m_properties.emplace(key, std::move(value)); }
  // Copies an integer property into `value`; an absent key leaves it unchanged, a text value throws
  // vexaov::BadCastException.
  void getProperty(std::int32_t key, std::int32_t& value) const;

  std::map<std::int32_t, Value> m_properties;
  std::string m_name;
};

// A NoC source: its ATB ID is also its trace source id.
class NOCCfg : public TraceSourceCfg {
 public:
  void makeTraceSource(const std::shared_ptr<vexaov::ConfigBlock>& block,
                       const std::shared_ptr<vexaov::TraceDataSet>& dataSet) override;

  std::uint32_t m_atbId = 0;
};

using SourceCfgFound = std::pair<std::uint32_t, std::shared_ptr<TraceSourceCfg>>;

// Recognises the "NoC Modules" block that describes `sourceName`: (ATB ID, configuration), or (0, empty).
SourceCfgFound readNoCModule(const std::shared_ptr<vexaov::ConfigBlock>& block, const std::string& sourceName);

}  // namespace NOC
