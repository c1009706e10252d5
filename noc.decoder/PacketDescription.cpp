/*
 * Loads the NoC description once per decoder and keeps what the packet decoders need for one
 * observer: the field widths in enum order, the probe and flow name maps, and the local addresses
 * found so far. Widths are limited to 0..64 as they are copied. Local-address answers are cached
 * by the triple (initFlow, targFlow, range), so the configuration is asked once per triple until
 * the cache is cleared.
 */
#include "noc.decoder/PacketDescription.h"

#include "noc.decoder/ConfigurationNoC.h"
#include "noc.decoder/NoCLog.h"

namespace NOC {
namespace {

constexpr std::int32_t kMaxFieldWidth = 64;
// The cache is emptied all at once when it reaches this size, which bounds memory at the cost of
// asking the configuration again.
constexpr std::size_t kMaxKeptAddresses = 65536;

// Widths of the named fields; a width above 64 is refused (one ERROR line per decoder) and reads as 0.
template <std::size_t N>
void widthsOf(const WidthMap& map, const char* const (&names)[N], std::array<std::uint32_t, N>& widths,
              bool& refused) {
  for (std::size_t i = 0; i < N; ++i) {
    auto it = map.find(names[i]);
    // A name missing from the map reads as width 0.
    const std::int32_t width = it == map.end() ? 0 : it->second;
    if (width > kMaxFieldWidth) {
      logOnce(refused, "Field width above 64 bits refused, read as 0: \"" + std::string(names[i]) + "\" width " +
                           std::to_string(width));
      widths[i] = 0;
    } else {
      // Negative widths also read as 0, without a log line.
      widths[i] = width < 0 ? 0 : static_cast<std::uint32_t>(width);
    }
  }
}

}  // namespace

const char* const kTraceFieldNames[TraceFieldCount] = {
    "PacketType", "ProbeId", "Lock", "Urgency", "InitFlow", "TargFlow", "Targ SubRange", "SeqId",
    "Opc",        "Status",  "Len1", "Addr",    "User",     "ErrCode",  "Debug"};
const char* const kStatFieldNames[StatFieldCount] = {"PacketType", "ProbeId", "IsCounterWidth16", "Pad"};

PacketDescription::PacketDescription() = default;
PacketDescription::~PacketDescription() = default;

void PacketDescription::load(const std::string& configuredPath, const std::string& observer) {
  // The flag is set before anything can fail, so a description that could not be created is not
  // tried again on later packets.
  if (m_loaded) return;
  m_loaded = true;
  m_observer = observer;
  m_configuration = std::make_unique<ConfigurationNoC>(resolveSpecificationPath(configuredPath));
  // Loading carries on after this error.
  if (!m_configuration->getSpecification()) decoderLog().Get("Config not created.", vexaov::logERROR);
  bool refused = false;
  // One refused flag serves both packet kinds, so at most one width refusal is logged per load.
  widthsOf(m_configuration->getTracePacketFieldWidths(observer), kTraceFieldNames, m_traceWidths, refused);
  widthsOf(m_configuration->getStatPacketFieldWidths(observer), kStatFieldNames, m_statWidths, refused);
  m_probeNames = m_configuration->getProbeIdNames(observer);
  m_initFlowNames = m_configuration->getInitFlowNames(observer);
  m_targFlowNames = m_configuration->getTargFlowNames(observer);
}

std::pair<std::uint64_t, std::uint64_t> PacketDescription::localAddress(std::uint64_t initFlow,
                                                                        std::uint64_t targFlow,
                                                                        std::uint64_t rangeNb, std::uint64_t base) {
  const std::array<std::uint64_t, 3> key{initFlow, targFlow, rangeNb};
  auto it = m_localAddresses.find(key);
  if (it == m_localAddresses.end()) {
    // Kept answers stay bounded whatever the trace holds.
    if (m_localAddresses.size() >= kMaxKeptAddresses) m_localAddresses.clear();
    // Without a configuration the answer is (0, 0), which leaves base unchanged after the OR.
    auto found = m_configuration ? m_configuration->getLocalAddress(m_observer, std::to_string(initFlow),
                                                                   std::to_string(targFlow),
                                                                   std::to_string(rangeNb), 0)
                                 : std::pair<std::uint64_t, std::uint64_t>{0, 0};
    it = m_localAddresses.emplace(key, found).first;
  }
  // Example: base 0x1000 with found addresses (0x100, 0x200) gives (0x1100, 0x1200).
  return {base | it->second.first, base | it->second.second};
}

}  // namespace NOC
