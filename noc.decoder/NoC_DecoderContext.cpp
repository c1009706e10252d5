/*
 * Holds the decoding state of one trace source. Incoming bytes are appended to a buffer that is
 * read from a moving start offset. Reading advances that offset, and compacting erases the bytes
 * already read. The constructor stores the block reader, creates the pending event and then resets
 * the stream state through setMembersDefaults. A source's configuration is found in two steps:
 * source name to ATB ID, then ATB ID to configuration.
 */
#include "noc.decoder/NoC_DecoderContext.h"

#include "noc.decoder/NoCLog.h"

namespace NOC {

NoC_DecoderContext::NoC_DecoderContext(std::string sourceName, std::string qualifiedName, BlockReader blockReader)
    : m_blockReader(std::move(blockReader)),
      m_tmpEvent(std::make_shared<TmpTraceEvent>()),
      m_sourceName(std::move(sourceName)),
      m_qualifiedName(std::move(qualifiedName)) {
  // Runs after m_tmpEvent is created, so the reset also clears that event's texts and codes.
  setMembersDefaults(*this);
}

void NoC_DecoderContext::appendBytes(const std::vector<std::uint8_t>& bytes) {
  m_pendingBytes.insert(m_pendingBytes.end(), bytes.begin(), bytes.end());
}

void NoC_DecoderContext::consumeBytes(std::size_t n) {
  // Clamped to the pending size, so asking for more than is pending only empties the buffer and
  // never moves the start past the end.
  m_pendingStart += std::min(n, pendingSize());
}

void NoC_DecoderContext::compactPendingBytes() {
  if (m_pendingStart == 0) return;
  // Erasing shifts the unread bytes to the front; pendingData() stays correct only because the
  // start is reset to 0 on the next line.
  m_pendingBytes.erase(m_pendingBytes.begin(), m_pendingBytes.begin() + static_cast<std::ptrdiff_t>(m_pendingStart));
  m_pendingStart = 0;
}

std::string_view NoC_DecoderContext::descriptionKey() const {
  const std::string_view name = m_qualifiedName;
  const std::size_t underscore = name.find('_');
  // Example: "gen_obs_1" gives "obs_1", and a name without "_" is returned whole. The view points
  // into m_qualifiedName, so it is valid only while that string is unchanged.
  return underscore == std::string_view::npos ? name : name.substr(underscore + 1);
}

std::shared_ptr<TraceSourceCfg> NoC_DecoderContext::currentSourceConfig() const {
  auto atb = m_atbIdBySource.find(m_sourceName);
  // A source name with no recorded ATB ID falls back to ID 0, so the configuration stored under
  // key 0 is returned if there is one.
  const std::uint32_t atbId = atb == m_atbIdBySource.end() ? 0 : static_cast<std::uint32_t>(atb->second);
  auto config = m_sourceConfigs.find(atbId);
  return config == m_sourceConfigs.end() ? nullptr : config->second;
}

void setMembersDefaults(NoC_DecoderContext& context) {
  context.m_synced = false;
  context.m_cellAccumulator = 0;
  context.m_cells.clear();
  context.m_pendingBytes.clear();
  context.m_pendingStart = 0;
  if (auto& event = context.m_tmpEvent) {
    if (decoderLog().isDebugEnabled()) decoderLog().Get("[setMembersDefaults]: reset tmp event", vexaov::logDEBUG);
    // The blank event counts as already emitted, so nothing is left pending after a reset.
    event->m_emitted = true;
    event->m_text.clear();
    event->m_errorText.clear();
    event->m_kind = TmpTraceEvent::None;
    event->m_errorType = 0;
    event->m_errorCode = 0;
  }
}

}  // namespace NOC
