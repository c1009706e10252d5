/*
 * Loads one NoC description file into a c_NoC tree and answers lookups keyed by the name of a
 * debug output. Each lookup first calls findObserver. It walks the observers elements and their
 * debug outputs in document order and keeps copies of the last match, so a repeated name skips the
 * walk. The per-observer tables come from collect, which turns the children of one list element
 * into a map. getLocalAddress compares decimal argument texts against hexadecimal aperture
 * attributes through the checked number readers in numbers.
 */
#include "noc.decoder/ConfigurationNoC.h"

#include <sys/stat.h>

#include <cstdlib>
#include <stdexcept>

#include "noc.decoder/NoCLog.h"

namespace NOC {
namespace {

// Configuration problems are only logged at error level; callers learn of them through return
// values such as false, an empty path or a default ObserverPair.
void logError(const std::string& message) { descriptionLog().Get(message, vexaov::logERROR); }

// True whenever stat succeeds, so a directory or any other existing entry counts, not only a
// regular file.
bool entryExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Gives 0 to 15 for a hexadecimal digit of either case; -1 ends the digit run in readDigits.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Reads digits of `base` from `text` after leading blanks (and "0x" for base 16). `digits` tells whether one was
// found; `overflow` whether the value passed `limit`.
std::uint64_t readDigits(const std::string& text, int base, std::uint64_t limit, bool& digits, bool& overflow) {
  std::size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  // A "0x" prefix counts only before a hexadecimal digit; otherwise its "0" is the number.
  if (base == 16 && i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
      hexDigit(text[i + 2]) >= 0)
    i += 2;
  std::uint64_t value = 0;
  digits = false;
  overflow = false;
  for (; i < text.size(); ++i) {
    const int d = base == 16 ? hexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (d < 0) break;
    digits = true;
    // Digits after the overflow point are still consumed, but the value stops growing. It grows
    // only while it is at most `limit`, so one more step stays below limit * base + base and
    // cannot wrap 64 bits for a 32-bit limit.
    if (!overflow) {
      value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
      if (value > limit) overflow = true;
    }
  }
  // On overflow this is the first value past `limit`, not the whole number: "99999999999" in base
  // 10 stops at 9999999999, the first ten-digit value.
  return value;
}

// Examples: "  0x1F" in base 16 gives 31; "12ab" in base 10 gives 12 because reading stops at 'a';
// "x" in base 10 throws invalid_argument; "4294967296" throws out_of_range.
std::uint32_t checked32(const std::string& text, int base) {
  bool digits = false, overflow = false;
  const std::uint64_t value = readDigits(text, base, 0xFFFFFFFFull, digits, overflow);
  if (!digits) throw std::invalid_argument("not a number: '" + text + "'");
  if (overflow) throw std::out_of_range("number above 32 bits: '" + text + "'");
  return static_cast<std::uint32_t>(value);
}

}  // namespace

namespace numbers {

std::uint32_t decimal32(const std::string& text) { return checked32(text, 10); }
std::uint32_t hex32(const std::string& text) { return checked32(text, 16); }

// Used for aperture attributes: an empty or non-hexadecimal text reads as 0 instead of throwing,
// so such an aperture matches an argument of "0".
std::uint64_t hexOrZero(const std::string& text) {
  bool digits = false, overflow = false;
  const std::uint64_t value = readDigits(text, 16, 0xFFFFFFFFull, digits, overflow);
  // A value above 32 bits never equals a 32-bit argument.
  return overflow ? 0x100000000ull : value;
}

}  // namespace numbers

// Candidates are tried in order. First comes the configured path. Next is the default under
// FW_VX_HOME, which is logged as an error because the configured path was rejected, even when that
// path was empty. Last is the test location under ANT_TEST_FW_VX_HOME, taken without a log line.
std::string resolveSpecificationPath(const std::string& configuredPath) {
  if (!configuredPath.empty() && configuredPath.find_first_of(".xml") != std::string::npos &&
      entryExists(configuredPath))
    return configuredPath;
  if (const char* home = std::getenv("FW_VX_HOME")) {
    logError("Invalid NoC specification path in configuration, using default specification.");
    return std::string(home) + "/data/qmv.configs.vx.ov.configurators/NoC_spec_vq1.xml";
  }
  if (const char* home = std::getenv("ANT_TEST_FW_VX_HOME")) return std::string(home) + "/NoC_spec_vq1.xml";
  logError("A valid specification file for NoC could not be found.");
  // The empty result fails the extension check in loadSpecification, so a ConfigurationNoC built
  // from it has no specification.
  return std::string();
}

// A bad path does not fail construction: the failure is only logged, and the object keeps a null
// specification that findObserver later reports.
ConfigurationNoC::ConfigurationNoC(const std::string& path) {
  if (!loadSpecification(path)) logError("Error when creating the ConfigurationNoC object.");
}

// Checks only the ending of the name, then lets the c_NoC constructor report its parse result
// through `outcome`; any non-zero value is a failure.
bool ConfigurationNoC::loadSpecification(const std::string& path) {
  // A rejected extension leaves an earlier loaded specification in place, whereas a parse failure
  // below drops it.
  if (!endsWith(path, ".xml")) {
    logError("NoC Configuration file has wrong type, must be .xml.");
    return false;
  }
  int outcome = 0;
  auto specification = std::make_shared<c_NoC>(path.c_str(), outcome);
  if (outcome != 0) {
    logError("Error while reading xml file: " + path);
    m_specification.reset();
    return false;
  }
  // The tree is assigned only after a successful parse; holders of the pointer returned by
  // getSpecification keep an older tree alive after it is replaced.
  m_specification = std::move(specification);
  return true;
}

ObserverPair ConfigurationNoC::findObserver(const std::string& name) {
  // The cache is consulted before the specification, so a repeated name is answered from the
  // copies of the last successful search without walking the tree.
  if (name == m_cachedDebugOutput.get_name()) return {m_cachedDebugOutput, m_cachedObservers};
  if (!m_specification) {
    logError("Null configuration in findObserver()");
    // Both failures return a default ObserverPair, so callers can tell a missing specification
    // from an unknown name only through the log.
    return {};
  }
  c_NoC& root = *m_specification;
  for (std::size_t i = 0; i < root.size_observers(); ++i) {
    c_observers& observers = root.get_observers(i);
    for (std::size_t j = 0; j < observers.size_debugOutput(); ++j) {
      c_debugOutput& output = observers.get_debugOutput(j);
      if (output.get_name() == name) {
        // Only a match updates the cache; a failed search leaves the previous entry in place.
        m_cachedDebugOutput = output;
        m_cachedObservers = observers;
        return {m_cachedDebugOutput, m_cachedObservers};
      }
    }
  }
  descriptionLog().Get("Observer not found in configuration.", vexaov::logTRACE);
  return {};
}

namespace {

// One entry per element, the first element of a key wins.
template <class List, class Size, class Get, class Key, class Value, class Map>
void collect(List& list, Size size, Get get, Key key, Value value, Map& map) {
  // `size` and `get` are pointers to member functions of the list, such as
  // &c_initFlows::size_initFlow. `key` and `value` turn each child into the map key and the mapped
  // value.
  const std::size_t count = (list.*size)();
  for (std::size_t i = 0; i < count; ++i) {
    auto& element = (list.*get)(i);
    // emplace leaves an existing key unchanged, so for two flows of value "3" named A then B, the
    // map keeps 3 -> A.
    map.emplace(key(element), value(element));
  }
}

template <class T>
std::string nameOf(const T& element) {
  return element.get_name();
}
template <class T>
std::string valueOf(const T& element) {
  return element.get_value();
}
std::int32_t widthOf(const c_field& field) { return field.get_width_value(); }

}  // namespace

// Maps each init flow's value text to its name, read only from the first initFlows of the first
// routeId of the observer.
NameMap ConfigurationNoC::getInitFlowNames(const std::string& name) {
  ObserverPair pair = findObserver(name);
  NameMap map;
  c_initFlows& flows = pair.observers.get_routeId(0).get_initFlows(0);
  collect(flows, &c_initFlows::size_initFlow, &c_initFlows::get_initFlow, valueOf<c_initFlow>, nameOf<c_initFlow>,
          map);
  return map;
}

NameMap ConfigurationNoC::getTargFlowNames(const std::string& name) {
  ObserverPair pair = findObserver(name);
  NameMap map;
  c_targFlows& flows = pair.observers.get_routeId(0).get_targFlows(0);
  collect(flows, &c_targFlows::size_targFlow, &c_targFlows::get_targFlow, valueOf<c_targFlow>, nameOf<c_targFlow>,
          map);
  return map;
}

NameMap ConfigurationNoC::getProbeIdNames(const std::string& name) {
  ObserverPair pair = findObserver(name);
  NameMap map;
  // Probe ids are read from the debug output itself, not from its observers element.
  c_probeIds& probes = pair.debugOutput.get_probeIds(0);
  collect(probes, &c_probeIds::size_probeId, &c_probeIds::get_probeId, valueOf<c_probeId>, nameOf<c_probeId>, map);
  return map;
}

WidthMap ConfigurationNoC::getStatPacketFieldWidths(const std::string& name) {
  ObserverPair pair = findObserver(name);
  WidthMap map;
  c_statPacket& packet = pair.debugOutput.get_statPacket(0);
  collect(packet, &c_statPacket::size_field, &c_statPacket::get_field, nameOf<c_field>, widthOf, map);
  return map;
}

WidthMap ConfigurationNoC::getTracePacketFieldWidths(const std::string& name) {
  ObserverPair pair = findObserver(name);
  WidthMap map;
  c_tracePacket& packet = pair.debugOutput.get_tracePacket(0);
  // Trace packet fields are collected before the fields of the first routeId, so a name found in
  // both keeps the trace packet width.
  collect(packet, &c_tracePacket::size_field, &c_tracePacket::get_field, nameOf<c_field>, widthOf, map);
  c_fields& routeFields = pair.observers.get_routeId(0).get_fields(0);
  collect(routeFields, &c_fields::size_field, &c_fields::get_field, nameOf<c_field>, widthOf, map);
  return map;
}

std::pair<std::uint64_t, std::uint64_t> ConfigurationNoC::getLocalAddress(const std::string& name,
                                                                          const std::string& initFlow,
                                                                          const std::string& targFlow,
                                                                          const std::string& rangeNb,
                                                                          std::uint64_t base) {
  ObserverPair pair = findObserver(name);
  // Apertures are taken from the first routeId only.
  c_apertures apertures = pair.observers.get_routeId(0).get_apertures(0);
  // Arguments are decimal and aperture attributes hexadecimal: initFlow "10" matches a
  // routeId_initFlow of "0xA" or "a", both of which read as 10.
  for (std::size_t i = 0; i < apertures.size_aperture(); ++i) {
    const c_aperture& aperture = apertures.get_aperture(i);
    // Each argument is read only when its comparison is reached.
    if (numbers::decimal32(initFlow) != numbers::hexOrZero(aperture.get_routeId_initFlow())) continue;
    if (numbers::decimal32(targFlow) != numbers::hexOrZero(aperture.get_routeId_targFlow())) continue;
    if (numbers::decimal32(rangeNb) != numbers::hexOrZero(aperture.get_routeId_rangeNb())) continue;
    // The local address is ORed, not added: base 0x100000000 with initLocalAddress "0x2000" gives
    // 0x100002000, and bits already set in base stay set.
    const std::uint64_t initiator = base | numbers::hex32(aperture.get_initLocalAddress());
    const std::uint64_t target = base | numbers::hex32(aperture.get_targLocalAddress());
    return {initiator, target};
  }
  logError(
      "NOC local addres was not found in getLocalAddress. Using the base address from the initiator-target "
      "mapping.");
  // The fallback gives the same base for initiator and target.
  return {base, base};
}

}  // namespace NOC
