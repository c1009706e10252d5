#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "noc.decoder/PacketDescription.h"
#include "noc.decoder/TraceSourceCfg.h"

namespace vexaov {
class ConfigBlock;
class TraceDataSet;
}  // namespace vexaov

namespace NOC {

// The event being built; it reaches the output when the next event begins or when the decode call ends.
struct TmpTraceEvent {
  enum Kind : std::uint32_t { None = 0, Info = 1, Error = 3 };

  void markEmitted() { m_emitted = true; }

  std::uint32_t m_configId = 0;
  std::uint32_t m_sourceId = ~std::uint32_t(0);
  std::uint32_t m_swContextId = ~std::uint32_t(0);
  std::uint32_t m_hwContextId = ~std::uint32_t(0);
  // Never changed: every NoC event carries all ones.
  std::uint64_t m_timestamp = ~std::uint64_t(0);
  std::string m_text;
  Kind m_kind = None;
  std::uint64_t m_errorCode = 0;
  std::uint64_t m_errorType = 0;
  std::string m_errorText;
  bool m_emitted = false;
};

// The state of one NoC trace source.
class NoC_DecoderContext {
 public:
  using BlockReader =
      std::function<SourceCfgFound(const std::shared_ptr<vexaov::ConfigBlock>&, const std::string&)>;

  NoC_DecoderContext(std::string sourceName, std::string qualifiedName, BlockReader blockReader);
  virtual ~NoC_DecoderContext() = default;

  // Pending input: the bytes from the read position to the end of m_pendingBytes.
  void appendBytes(const std::vector<std::uint8_t>& bytes);
  const std::uint8_t* pendingData() const { return m_pendingBytes.data() + m_pendingStart; }
  std::size_t pendingSize() const { return m_pendingBytes.size() - m_pendingStart; }
  // Removes the first n pending bytes (moves the read position; the storage is compacted once per call).
  void consumeBytes(std::size_t n);
  void compactPendingBytes();

  std::shared_ptr<TraceSourceCfg> currentSourceConfig() const;
  // The observer the description is asked about, which also leads each trace packet's row: the qualified name
  // after its first "_" (the trace-complex generation's first word dropped), or all of it without a "_".
  std::string_view descriptionKey() const;
  std::int32_t getTraceSourceId() const { return m_traceSourceId; }

  BlockReader m_blockReader;
  std::vector<std::uint8_t> m_pendingBytes;
  std::size_t m_pendingStart = 0;
  bool m_synced = false;
  std::vector<std::uint64_t> m_cells;
  std::uint64_t m_cellAccumulator = 0;
  bool m_hasCellSync = false;
  std::shared_ptr<TmpTraceEvent> m_tmpEvent;
  // -1 is the data set's "Unknown" source, so a source without its configuration block still gets events.
  std::int32_t m_traceSourceId = -1;
  std::string m_sourceName;
  std::string m_qualifiedName;
  std::shared_ptr<vexaov::TraceDataSet> m_dataSet;
  std::map<std::uint32_t, std::shared_ptr<TraceSourceCfg>> m_sourceConfigs;
  std::map<std::string, std::int32_t> m_atbIdBySource;

  // The packet being decoded, taken out of m_cells before its decoder runs (its storage is reused).
  std::vector<std::uint64_t> m_packet;
  // Bytes dropped before the first SYNC: all of them, and those of the current call not reported one by one.
  std::uint64_t m_droppedBytes = 0;
  std::uint64_t m_droppedUnreported = 0;
  // The description, loaded at the first packet, and the answers kept for the source's observer.
  PacketDescription m_description;
  // ERROR lines written once per decoder (later ones at DEBUG).
  struct Reported {
    bool fieldPastEnd = false;
    bool invalidPacketSize = false;
    bool eventNotEmitted = false;
  } m_reported;
};

// Resets the stream state and the pending event; run by the constructor only.
void setMembersDefaults(NoC_DecoderContext& context);

}  // namespace NOC
