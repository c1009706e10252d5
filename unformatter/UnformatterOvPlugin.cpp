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

// Bit k of a nibble moved to bit 0 of byte 2k of a little-endian word: auxiliary bits onto their even bytes.
constexpr std::uint64_t auxSpread(unsigned nibble) {
  std::uint64_t word = 0;
  for (unsigned k = 0; k < 4; ++k) word |= static_cast<std::uint64_t>((nibble >> k) & 1) << (16 * k);
  return word;
}
constexpr std::uint64_t kAuxSpread[16] = {
    auxSpread(0),  auxSpread(1),  auxSpread(2),  auxSpread(3),  auxSpread(4),  auxSpread(5),
    auxSpread(6),  auxSpread(7),  auxSpread(8),  auxSpread(9),  auxSpread(10), auxSpread(11),
    auxSpread(12), auxSpread(13), auxSpread(14), auxSpread(15)};
constexpr std::uint64_t kEvenBit0 = 0x0001000100010001ULL;

// A source whose payload is kept without warnings: not the null source, not the trigger, and an ID seen.
inline bool isOrdinarySource(std::uint8_t id) {
  return id != UnformatterOvPlugin::kNullId && id != UnformatterOvPlugin::kTriggerId &&
         id != UnformatterOvPlugin::kNoId;
}

// The gatherers copy a frame's bytes as one fixed-size block, whatever part of it counts: a copy of a known size
// is a few instructions, one of a varying size a call that branches on the size.
constexpr std::size_t kCopyBytes = 16;

// Output adapters: the ID machine decides where bytes go, the adapter stores them in the caller's container.
// `newRun` asks the list form for a new run even when the last run has the same ID.
class MapSink {
 public:
  explicit MapSink(AtbPayloadMap& map) : m_Map(map) {}
  void store(std::uint8_t id, const std::uint8_t* bytes, std::size_t count, bool /*newRun*/) {
    if (id != m_CachedId) {
      // Map nodes never move, so the entry of the last ID stays valid for the whole call.
      m_Cached = &m_Map[id];
      m_CachedId = id;
    }
    m_Cached->insert(m_Cached->end(), bytes, bytes + count);
  }

 private:
  AtbPayloadMap& m_Map;
  int m_CachedId = -1;
  std::vector<std::uint8_t>* m_Cached = nullptr;
};

class RunSink {
 public:
  explicit RunSink(AtbPayloadRuns& runs) : m_Runs(runs) {}
  // Onto the last run when it belongs to `id`, else as a new run: a run never mixes IDs.
  void store(std::uint8_t id, const std::uint8_t* bytes, std::size_t count, bool newRun) {
    if (newRun || m_Runs.empty() || m_Runs.back().first != id) {
      m_Runs.emplace_back(id, std::vector<std::uint8_t>());
      // Room for several frames: callers that feed one frame at a time grow a run without reallocating it.
      m_Runs.back().second.reserve(std::max(count, kRunReserve));
    }
    std::vector<std::uint8_t>& run = m_Runs.back().second;
    run.insert(run.end(), bytes, bytes + count);
  }

 private:
  static constexpr std::size_t kRunReserve = 128;

  AtbPayloadRuns& m_Runs;
};

// Gathers consecutive payload bytes that go to the same place, so that the caller's container grows once per
// stretch of up to 2 KiB rather than once per frame or byte.
template <class Sink>
class Gather {
 public:
  explicit Gather(Sink& sink) : m_Sink(sink) {}
  Gather(const Gather&) = delete;
  Gather& operator=(const Gather&) = delete;

  void append(std::uint8_t id, std::uint8_t byte) {
    prepare(id, 1);
    m_Bytes[m_Count++] = byte;
  }
  // Starts a new run of `id` with `count` (at most a frame's) bytes; `bytes` must be readable for kCopyBytes.
  void appendNewRun(std::uint8_t id, const std::uint8_t* bytes, std::size_t count) {
    flush();
    m_Id = id;
    m_NewRun = true;
    std::memcpy(m_Bytes, bytes, kCopyBytes);
    m_Count = count;
  }
  // `count` is at most a frame's bytes; `bytes` must be readable for kCopyBytes.
  void append(std::uint8_t id, const std::uint8_t* bytes, std::size_t count) {
    prepare(id, kCopyBytes);
    std::memcpy(m_Bytes + m_Count, bytes, kCopyBytes);
    m_Count += count;
  }
  // The 15 payload bytes of a frame as two little-endian words; their 16th byte is overwritten later.
  void appendFrame(std::uint8_t id, std::uint64_t low, std::uint64_t high) {
    prepare(id, 16);
    std::memcpy(m_Bytes + m_Count, &low, 8);
    std::memcpy(m_Bytes + m_Count + 8, &high, 8);
    m_Count += 15;
  }
  void flush() {
    if (m_Count == 0) return;
    m_Sink.store(static_cast<std::uint8_t>(m_Id), m_Bytes, m_Count, m_NewRun);
    m_Count = 0;
  }

 private:
  void prepare(std::uint8_t id, std::size_t room) {
    if (m_Count > 0 && (id != m_Id || m_Count + room > sizeof m_Bytes)) flush();
    if (m_Count == 0) {
      m_Id = id;
      m_NewRun = false;
    }
  }

  Sink& m_Sink;
  std::size_t m_Count = 0;
  int m_Id = -1;
  bool m_NewRun = false;
  std::uint8_t m_Bytes[2048];
};

// Gathers payload per ID for the per-ID form, where only the order within an ID matters: frames that switch
// between a few IDs (every frame holding an ID change) still hand each ID's bytes on in stretches, instead of
// flushing at every switch. A few IDs are gathered at once; a further ID takes the slot used longest ago.
class GatherById {
 public:
  explicit GatherById(MapSink& sink) : m_Sink(sink) {}
  GatherById(const GatherById&) = delete;
  GatherById& operator=(const GatherById&) = delete;

  void append(std::uint8_t id, std::uint8_t byte) {
    Slot& slot = slotFor(id, 1);
    slot.bytes[slot.count++] = byte;
  }
  void appendNewRun(std::uint8_t id, const std::uint8_t* bytes, std::size_t count) { append(id, bytes, count); }
  // As Gather::append: a fixed-size copy, of which `count` bytes count.
  void append(std::uint8_t id, const std::uint8_t* bytes, std::size_t count) {
    Slot& slot = slotFor(id, kCopyBytes);
    std::memcpy(slot.bytes + slot.count, bytes, kCopyBytes);
    slot.count += count;
  }
  void appendFrame(std::uint8_t id, std::uint64_t low, std::uint64_t high) {
    Slot& slot = slotFor(id, 16);
    std::memcpy(slot.bytes + slot.count, &low, 8);
    std::memcpy(slot.bytes + slot.count + 8, &high, 8);
    slot.count += 15;
  }
  void flush() {
    for (Slot& slot : m_Slots) flushSlot(slot);
  }

 private:
  static constexpr unsigned kSlots = 4;
  struct Slot {
    int id = -1;
    std::size_t count = 0;
    unsigned lastUse = 0;
    std::uint8_t bytes[4096];
  };

  Slot& slotFor(std::uint8_t id, std::size_t room) {
    ++m_Clock;
    Slot* chosen = m_SlotOf[id & 0x7F];
    if (!chosen || chosen->id != id) {
      chosen = &m_Slots[0];
      for (Slot& slot : m_Slots) {
        if (slot.lastUse < chosen->lastUse) chosen = &slot;
      }
      flushSlot(*chosen);
      chosen->id = id;
      m_SlotOf[id & 0x7F] = chosen;
    }
    if (chosen->count + room > sizeof chosen->bytes) flushSlot(*chosen);
    chosen->lastUse = m_Clock;
    return *chosen;
  }
  void flushSlot(Slot& slot) {
    if (slot.count == 0) return;
    m_Sink.store(static_cast<std::uint8_t>(slot.id), slot.bytes, slot.count, false);
    slot.count = 0;
  }

  MapSink& m_Sink;
  unsigned m_Clock = 0;
  Slot* m_SlotOf[128] = {};  // the slot last given to each ID; it still holds the ID when its id matches
  Slot m_Slots[kSlots];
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
  GatherById gather(sink);
  const std::uint32_t result = unformatStream(data, length, flags, gather);
  gather.flush();
  return result;
}

std::uint32_t UnformatterOvPlugin::unformat(const std::uint8_t* data, std::uint32_t length, std::uint32_t flags,
                                            AtbPayloadRuns& out) {
  RunSink sink(out);
  Gather<RunSink> gather(sink);
  const std::uint32_t result = unformatStream(data, length, flags, gather);
  gather.flush();
  return result;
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
inline std::uint32_t UnformatterOvPlugin::processFormattedFrame(const std::uint8_t* frame, Sink& out) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // Most frames hold no ID change: all 15 bytes go to the current ID, or are discarded. The even bytes are every
  // second byte of the two little-endian words, and their bit 0 comes from the auxiliary byte.
  std::uint64_t words[2];
  std::memcpy(words, frame, 16);
  if (((words[0] | words[1]) & kEvenBit0) == 0 && (m_ChangeIdState == 0 || m_ChangeIdState == 3)) {
    if (m_ChangeIdState == 3) return 0;
    const std::uint8_t aux = frame[15];
    out.appendFrame(m_CurrentId, words[0] | kAuxSpread[aux & 15], words[1] | kAuxSpread[aux >> 4]);
    return m_CurrentId == kTriggerId ? kUnformatTriggerData : 0;
  }
#endif
  return processFrameBytes(frame, out);
}

template <class Sink>
std::uint32_t UnformatterOvPlugin::processFrameBytes(const std::uint8_t* frame, Sink& out) {
  const std::uint8_t aux = frame[15];
  // The data value of every byte (bit 0 of an even data byte travels in the auxiliary byte) and the slots that
  // hold ID changes.
  // Room behind the frame's 16 bytes for the gatherers' fixed-size copies from any byte of it.
  std::uint8_t bytes[16 + kCopyBytes] = {};
  unsigned changes = 1u << 15;  // end of the frame
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  std::uint64_t words[2];
  std::memcpy(words, frame, 16);
  words[0] |= kAuxSpread[aux & 15];
  words[1] |= kAuxSpread[aux >> 4];
  std::memcpy(bytes, words, 16);
  for (unsigned i = 0; i < 15; i += 2) changes |= (frame[i] & 1u) << i;
#else
  std::memcpy(bytes, frame, 15);
  for (unsigned i = 0; i < 15; i += 2) {
    if (frame[i] & 1) {
      changes |= 1u << i;
    } else {
      bytes[i] = static_cast<std::uint8_t>(frame[i] | ((aux >> (i / 2)) & 1));
    }
  }
#endif

  // The ID machine runs on local copies: stores of payload bytes could otherwise alias the members and make the
  // compiler reload them after every byte.
  std::uint8_t current = m_CurrentId;
  std::uint8_t previous = m_PreviousId;
  std::int32_t state = m_ChangeIdState;
  std::uint32_t result = 0;

  // The usual frame with a change: one change from one ordinary source to another, payload flowing before it.
  // The bytes before the change go to the old ID (with the byte after it when the change is delayed), the rest
  // open a run of the new one.
  const unsigned slots = changes & 0x7FFF;
  if (state == 0 && (slots & (slots - 1)) == 0 && isOrdinarySource(current)) {
    const unsigned at = static_cast<unsigned>(__builtin_ctz(slots));
    const std::uint8_t next = frame[at] >> 1;
    const bool delayed = ((aux >> (at / 2)) & 1) != 0;
    if (isOrdinarySource(next) && !(delayed && at == 14)) {
      m_PreviousId = current;
      m_CurrentId = next;
      if (at == 14) {
        out.append(current, bytes, 14);
        m_ChangeIdState = 1;
        return 0;
      }
      // Random streams make `delayed` and `at` unpredictable, so both shape the copies without branching on them:
      // a delayed change's next byte takes the place of the ID byte, after the bytes before it.
      const unsigned late = delayed ? 1u : 0u;
      bytes[at] = bytes[at + late];
      out.append(current, bytes, at + late);  // nothing when the frame starts with an undelayed change
      out.appendNewRun(next, bytes + at + 1 + late, 14 - at - late);
      return 0;
    }
  }

  unsigned i = 0;
  while (i < 15) {
    if (changes & (1u << i)) {
      previous = current;
      current = frame[i] >> 1;
      // A set auxiliary bit delays the change by one data byte; at byte 14 no data byte follows in the frame.
      const bool auxBit = ((aux >> (i / 2)) & 1) != 0;
      if (auxBit && i != 14) {
        state = 2;
      } else {
        if (auxBit) result |= kUnformatIllegalAuxBit;
        if (state == 1 && previous != kNullId) result |= kUnformatNoPayload;
        state = 1;
      }
      ++i;
      continue;
    }
    if (current == kNoId) {
      ++i;
      continue;
    }
    if (state == 0 || state == 3) {
      // Up to the next change every byte goes to the current ID (state 0) or is discarded (state 3).
      const unsigned next = static_cast<unsigned>(__builtin_ctz(changes >> i)) + i;
      if (state == 0) {
        out.append(current, bytes + i, next - i);
        if (current == kTriggerId) result |= kUnformatTriggerData;
      }
      i = next;
      continue;
    }
    if (state == 1) {
      // The first byte after a change opens a run of the new ID, which goes on up to the next change (only its
      // later bytes count as trigger data); the null source keeps nothing.
      if (current == kNullId) {
        state = 3;
        ++i;
      } else {
        const unsigned next = static_cast<unsigned>(__builtin_ctz(changes >> i)) + i;
        out.appendNewRun(current, bytes + i, next - i);
        if (current == kTriggerId && next - i > 1) result |= kUnformatTriggerData;
        state = 0;
        i = next;
      }
      continue;
    } else {
      // The byte after a delayed change still belongs to the previous ID; the null source keeps nothing.
      if (previous != kNoId && previous != kNullId) out.append(previous, bytes[i]);
      state = 1;
    }
    ++i;
  }
  m_CurrentId = current;
  m_PreviousId = previous;
  m_ChangeIdState = state;
  return result;
}

}  // namespace vexaov
