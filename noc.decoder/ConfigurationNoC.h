#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "noc.decoder/NoCFieldsSpec.h"

namespace NOC {

using NameMap = std::map<std::string, std::string>;
using WidthMap = std::map<std::string, std::int32_t>;

// An observer found by name: its debug output and the observers element that holds it (copies).
struct ObserverPair {
  c_debugOutput debugOutput;
  c_observers observers;
};

// The description file to load: the configured path when it names an existing entry and holds one of '.', 'x',
// 'm', 'l'; else the default below $FW_VX_HOME or $ANT_TEST_FW_VX_HOME; else the empty text.
std::string resolveSpecificationPath(const std::string& configuredPath);

// One loaded NoC description and its lookups by observer name ("name" of a "debugOutput").
class ConfigurationNoC {
 public:
  explicit ConfigurationNoC(const std::string& path);

  bool loadSpecification(const std::string& path);
  std::shared_ptr<c_NoC> getSpecification() const { return m_specification; }

  // The first debug output of that name in document order; the last one found is kept for the next question.
  ObserverPair findObserver(const std::string& name);
  NameMap getInitFlowNames(const std::string& name);
  NameMap getTargFlowNames(const std::string& name);
  NameMap getProbeIdNames(const std::string& name);
  WidthMap getStatPacketFieldWidths(const std::string& name);
  WidthMap getTracePacketFieldWidths(const std::string& name);
  // (initiator, target) local address of the aperture of the triple, each ORed onto base; (base, base) when no
  // aperture matches. Throws std::invalid_argument or std::out_of_range for a text that is no 32-bit number.
  std::pair<std::uint64_t, std::uint64_t> getLocalAddress(const std::string& name, const std::string& initFlow,
                                                          const std::string& targFlow, const std::string& rangeNb,
                                                          std::uint64_t base);

 private:
  std::shared_ptr<c_NoC> m_specification;
  c_debugOutput m_cachedDebugOutput;
  c_observers m_cachedObservers;
};

// Number readings of the lookups, exposed for their tests.
namespace numbers {
// Unsigned decimal after leading blanks, up to the first non-digit; no digit: std::invalid_argument; above 32
// bits: std::out_of_range.
std::uint32_t decimal32(const std::string& text);
// Hexadecimal after leading blanks and an optional 0x; no digit: std::invalid_argument; above 32 bits:
// std::out_of_range.
std::uint32_t hex32(const std::string& text);
// Like hex32, but no digit reads as 0; the value is not limited to 32 bits.
std::uint64_t hexOrZero(const std::string& text);
}  // namespace numbers

}  // namespace NOC
