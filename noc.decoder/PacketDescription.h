#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace NOC {

class ConfigurationNoC;
using NameMap = std::map<std::string, std::string>;

// Fields of a trace packet, in reading order.
enum TraceField : unsigned {
  PacketTypeField, ProbeIdField, LockField, UrgencyField, InitFlowField, TargFlowField, TargSubRangeField,
  SeqIdField, OpcField, StatusField, Len1Field, AddrField, UserField, ErrCodeField, DebugField, TraceFieldCount
};
// Fields of a statistics packet, in reading order.
enum StatField : unsigned { StatPacketTypeField, StatProbeIdField, IsCounterWidth16Field, PadField, StatFieldCount };

extern const char* const kTraceFieldNames[TraceFieldCount];
extern const char* const kStatFieldNames[StatFieldCount];

// What the packet decoders of one decoder ask of the NoC description, for one observer name: loaded once, at the
// first packet, and kept (widths, names and the local addresses found so far).
class PacketDescription {
 public:
  PacketDescription();
  ~PacketDescription();
  PacketDescription(const PacketDescription&) = delete;
  PacketDescription& operator=(const PacketDescription&) = delete;

  // Loads the file that `configuredPath` resolves to, unless already done, and keeps the answers for `observer`.
  void load(const std::string& configuredPath, const std::string& observer);
  bool loaded() const { return m_loaded; }

  // Field widths, 0 to 64; a name missing from the description, or wider than 64 bits, has width 0.
  const std::array<std::uint32_t, TraceFieldCount>& traceWidths() const { return m_traceWidths; }
  const std::array<std::uint32_t, StatFieldCount>& statWidths() const { return m_statWidths; }
  const NameMap& probeNames() const { return m_probeNames; }
  const NameMap& initFlowNames() const { return m_initFlowNames; }
  const NameMap& targFlowNames() const { return m_targFlowNames; }

  // (initiator, target) local addresses of the triple ORed onto base. Throws as ConfigurationNoC::getLocalAddress
  // for a flow or range that is no 32-bit number.
  std::pair<std::uint64_t, std::uint64_t> localAddress(std::uint64_t initFlow, std::uint64_t targFlow,
                                                       std::uint64_t rangeNb, std::uint64_t base);

 private:
  bool m_loaded = false;
  std::string m_observer;
  std::unique_ptr<ConfigurationNoC> m_configuration;
  std::array<std::uint32_t, TraceFieldCount> m_traceWidths{};
  std::array<std::uint32_t, StatFieldCount> m_statWidths{};
  NameMap m_probeNames, m_initFlowNames, m_targFlowNames;
  // The aperture addresses found for a triple (ORed onto 0, so both "found 0" and "not found" keep base).
  std::map<std::array<std::uint64_t, 3>, std::pair<std::uint64_t, std::uint64_t>> m_localAddresses;
};

}  // namespace NOC
