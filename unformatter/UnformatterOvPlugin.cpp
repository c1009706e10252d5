#include "unformatter/UnformatterOvPlugin.h"

#include <algorithm>
#include <cstring>

#include "common/Log.h"

namespace vexaov {

const std::string UnformatterOvPlugin::k_PluginId = "vexa.ov.unformatter";
const std::string UnformatterOvPlugin::k_PluginName = "Ordovan CoreSight v2 Trace Unformatter";
const std::string UnformatterOvPlugin::k_GeneralCb = "General config";
const std::string UnformatterOvPlugin::k_AtbVersionAttr = "ATB Version";

namespace {

Log g_log("vexa.ov.unformatter");

constexpr std::uint32_t kFrameSize = 16;
constexpr std::uint32_t kSyncSize = 4;
// Bytes of a new piece joined to the undecided bytes of the previous one; enough to get past them.
constexpr std::uint32_t kJoinHead = 64;

// Frame synchronisation packet FF FF FF 7F. No formatter frame holds it at any offset: every 4-byte window has an
// even byte 0xFF, which would be an ID change to the reserved ID 0x7F.
inline bool isSyncPacket(const std::uint8_t* p) {
  return p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF && p[3] == 0x7F;
}

// Output adapters: the ID machine decides where a byte goes, the adapter stores it in the caller's container.
class MapSink {
 public:
  explicit MapSink(AtbPayloadMap& map) : m_Map(map) {}
  void append(std::uint8_t id, std::uint8_t byte) { of(id).push_back(byte); }
  void append(std::uint8_t id, const std::uint8_t* bytes, std::size_t count) {
    std::vector<std::uint8_t>& v = of(id);
    v.insert(v.end(), bytes, bytes + count);
  }
  void appendNewRun(std::uint8_t id, std::uint8_t byte) { append(id, byte); }

 private:
  // Map nodes never move, so the entry of the last ID stays valid for the whole call.
  std::vector<std::uint8_t>& of(std::uint8_t id) {
    if (id != m_CachedId) {
      m_Cached = &m_Map[id];
      m_CachedId = id;
    }
    return *m_Cached;
  }
  AtbPayloadMap& m_Map;
  int m_CachedId = -1;
  std::vector<std::uint8_t>* m_Cached = nullptr;
};

class RunSink {
 public:
  explicit RunSink(AtbPayloadRuns& runs) : m_Runs(runs) {}
  void append(std::uint8_t id, std::uint8_t byte) { runOf(id).push_back(byte); }
  void append(std::uint8_t id, const std::uint8_t* bytes, std::size_t count) {
    std::vector<std::uint8_t>& v = runOf(id);
    v.insert(v.end(), bytes, bytes + count);
  }
  void appendNewRun(std::uint8_t id, std::uint8_t byte) {
    m_Runs.emplace_back(id, std::vector<std::uint8_t>(1, byte));
  }

 private:
  // The last run when it belongs to `id`, else a new run: a run never mixes IDs.
  std::vector<std::uint8_t>& runOf(std::uint8_t id) {
    if (m_Runs.empty() || m_Runs.back().first != id) m_Runs.emplace_back(id, std::vector<std::uint8_t>());
    return m_Runs.back().second;
  }
  AtbPayloadRuns& m_Runs;
};

}  // namespace

UnformatterOvPlugin::UnformatterOvPlugin() : Plugin() {
  init();
  m_AtbVersion = "2.0";
}

UnformatterOvPlugin::UnformatterOvPlugin(std::string& uuid, std::string& version, std::string& configPath,
                                         std::string& name)
    : Plugin(uuid, version, configPath, name) {
  init();
}

std::string UnformatterOvPlugin::pluginId() { return k_PluginId; }

std::string UnformatterOvPlugin::getAtbVersion() const { return m_AtbVersion; }

void UnformatterOvPlugin::reset() { init(); }

void UnformatterOvPlugin::init() {
  m_CurrentId = kNoId;
  m_PreviousId = kNoId;
  m_Synchronized = false;
  m_ChangeIdState = 3;
  m_PartialLength = 0;
  m_UndecidedLength = 0;
  m_Config = getConfig();
  if (m_Config) applyConfig();
}

std::uint32_t UnformatterOvPlugin::unformat(const std::uint8_t* data, std::uint32_t length, std::uint32_t flags,
                                            AtbPayloadMap& out) {
  MapSink sink(out);
  return unformatStream(data, length, flags, sink);
}

std::uint32_t UnformatterOvPlugin::unformat(const std::uint8_t* data, std::uint32_t length, std::uint32_t flags,
                                            AtbPayloadRuns& out) {
  RunSink sink(out);
  return unformatStream(data, length, flags, sink);
}

template <class Sink>
std::uint32_t UnformatterOvPlugin::unformatStream(const std::uint8_t* data, std::uint32_t length,
                                                  std::uint32_t flags, Sink& out) {
  if (flags & kUnformatReset) init();
  if (length == 0) return 0;
  const bool sync = (flags & kUnformatSyncPackets) != 0;
  std::uint32_t result = 0;
  // Undecided bytes of the last call come first: run them together with the head of this piece, in a small
  // buffer, so that the input itself is never copied.
  while (m_UndecidedLength > 0) {
    std::uint8_t joined[sizeof m_UndecidedBytes + kJoinHead];
    const std::uint32_t taken = std::min(length, kJoinHead);
    std::memcpy(joined, m_UndecidedBytes, m_UndecidedLength);
    std::memcpy(joined + m_UndecidedLength, data, taken);
    const std::uint32_t joinedLength = m_UndecidedLength + taken;
    m_UndecidedLength = 0;
    const std::uint32_t flagsOfHead = unformatPiece(joined, joinedLength, sync, out);
    data += taken;
    length -= taken;
    if (length == 0) return result | flagsOfHead;
    // What was pending at the end of the head is not pending at the end of the call.
    result |= flagsOfHead & ~(kUnformatSyncUndecided | kUnformatPartialKept);
  }
  return result | unformatPiece(data, length, sync, out);
}

template <class Sink>
std::uint32_t UnformatterOvPlugin::unformatPiece(const std::uint8_t* data, std::uint32_t length, bool sync,
                                                 Sink& out) {
  std::uint32_t result = 0;
  std::uint32_t p = 0;
  while (p < length) {
    if (sync) {
      // Packets are looked for where a frame would begin (and at the start of a call): byte by byte until the
      // first one, then skipped wherever they stand before a frame.
      if (length - p < kSyncSize) {
        // Inside a frame (a call that starts with a frame pending) a packet is not expected: bytes too few to
        // tell are frame bytes. At a frame boundary they are kept until the next call can tell.
        if (m_PartialLength == 0) {
          m_UndecidedLength = length - p;
          std::memcpy(m_UndecidedBytes, data + p, m_UndecidedLength);
          return result | kUnformatSyncUndecided;
        }
      } else if (isSyncPacket(data + p)) {
        p += kSyncSize;
        m_Synchronized = true;
        if (p == length) return result | kUnformatPartialKept;
        continue;
      } else if (!m_Synchronized) {
        ++p;
        continue;
      }
    }
    const std::uint32_t rest = length - p;
    const std::uint32_t k = m_PartialLength;
    if (k > 0) {
      if (k + rest < kFrameSize) {
        std::memcpy(m_PartialFrame + k, data + p, rest);
        m_PartialLength = k + rest;
        return result | kUnformatPartialKept;
      }
      std::memcpy(m_PartialFrame + k, data + p, kFrameSize - k);
      m_PartialLength = 0;
      result |= processFormattedFrame(m_PartialFrame, out);
      p += kFrameSize - k;
    } else {
      if (rest < kFrameSize) {
        std::memcpy(m_PartialFrame, data + p, rest);
        m_PartialLength = rest;
        return result | kUnformatPartialKept;
      }
      result |= processFormattedFrame(data + p, out);
      p += kFrameSize;
    }
  }
  return result;
}

template <class Sink>
std::uint32_t UnformatterOvPlugin::processFormattedFrame(const std::uint8_t* frame, Sink& out) {
  const std::uint8_t aux = frame[15];
  const std::uint8_t evenBytes =
      frame[0] | frame[2] | frame[4] | frame[6] | frame[8] | frame[10] | frame[12] | frame[14];
  if ((evenBytes & 1) == 0) {
    // No ID change in the frame: all 15 bytes belong to one ID, or are discarded.
    if (m_ChangeIdState == 3) return 0;
    if (m_ChangeIdState == 0) {
      std::uint8_t bytes[15];
      std::memcpy(bytes, frame, 15);
      for (int i = 0; i < 15; i += 2) bytes[i] |= (aux >> (i / 2)) & 1;
      out.append(m_CurrentId, bytes, 15);
      return m_CurrentId == kTriggerId ? kUnformatTriggerData : 0;
    }
  }
  std::uint32_t result = 0;
  for (std::uint16_t i = 0; i < 15; ++i) {
    std::uint8_t byte = frame[i];
    if ((i & 1) == 0) {
      if (byte & 1) {
        m_PreviousId = m_CurrentId;
        m_CurrentId = byte >> 1;
        result |= processSrcIdByte(aux, i);
        continue;
      }
      // Bit 0 of an even data byte travels in the auxiliary byte.
      byte = static_cast<std::uint8_t>((byte & 0xFE) | ((aux >> (i / 2)) & 1));
    }
    if (m_CurrentId != kNoId) result |= processDataByte(out, byte);
  }
  return result;
}

std::uint32_t UnformatterOvPlugin::processSrcIdByte(std::uint8_t aux, std::uint16_t index) {
  const std::int32_t oldState = m_ChangeIdState;
  const bool auxBit = ((aux >> (index / 2)) & 1) != 0;
  // A set auxiliary bit delays the change by one data byte; at byte 14 no data byte follows in the frame.
  if (auxBit && index != 14) {
    m_ChangeIdState = 2;
    return 0;
  }
  std::uint32_t flags = auxBit ? kUnformatIllegalAuxBit : 0;
  m_ChangeIdState = 1;
  if (oldState == 1 && m_PreviousId != kNullId) flags |= kUnformatNoPayload;
  return flags;
}

template <class Sink>
std::uint32_t UnformatterOvPlugin::processDataByte(Sink& out, std::uint8_t byte) {
  switch (m_ChangeIdState) {
    case 0:
      out.append(m_CurrentId, byte);
      return m_CurrentId == kTriggerId ? kUnformatTriggerData : 0;
    case 1:
      if (m_CurrentId == kNullId) {
        m_ChangeIdState = 3;
        return 0;
      }
      out.appendNewRun(m_CurrentId, byte);
      m_ChangeIdState = 0;
      return 0;
    case 2:
      // The byte after a delayed change still belongs to the previous ID; the null source keeps nothing.
      if (m_PreviousId != kNoId && m_PreviousId != kNullId) out.append(m_PreviousId, byte);
      m_ChangeIdState = 1;
      return 0;
    case 3:
      return 0;
    default:
      g_log.Get("[processFormattedFrame]: unknown m_ChangeIdState", logERROR);
      return 0;
  }
}

}  // namespace vexaov
