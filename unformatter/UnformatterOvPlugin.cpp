#include "unformatter/UnformatterOvPlugin.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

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

// The 16 bytes of a frame as one number: byte k of the frame is bits 8k..8k+7, whatever the machine's byte order.
// Payload is moved in registers, shifted into place: bytes assembled in memory and read back at another offset
// would wait for the stores to drain.
using FrameBytes = unsigned __int128;

inline std::uint64_t loadWord(const std::uint8_t* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap64(word);
#endif
  return word;
}

inline void storeWord(std::uint8_t* p, std::uint64_t word) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap64(word);
#endif
  std::memcpy(p, &word, 8);
}

// All 16 bytes at `p`, which must have room for them.
inline void storeBytes(std::uint8_t* p, FrameBytes bytes) {
  storeWord(p, static_cast<std::uint64_t>(bytes));
  storeWord(p + 8, static_cast<std::uint64_t>(bytes >> 64));
}

// The bytes of a frame from byte `first` on, at the bottom.
inline FrameBytes bytesFrom(FrameBytes bytes, unsigned first) { return bytes >> (8 * first); }

// Bit k of a nibble moved to bit 0 of byte 2k of a word: auxiliary bits onto their even bytes.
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

// The ID change flags (bit 0 of the even bytes) of a frame's two words as eight bits, interleaved: bit 2k is the flag
// of byte 2k, bit 2k+1 that of byte 2k+8. One multiplication shifts each of the eight flags by its own amount
// side by side at bit 42, without carries.
inline unsigned changeFlags(std::uint64_t low, std::uint64_t high) {
  return static_cast<unsigned>((((low & kEvenBit0) | (high & kEvenBit0) << 1) * 0x0000040010004001ULL) >> 42) &
         0xFFu;
}
// The frame byte of bit `bit` of `changeFlags`.
constexpr unsigned changeByte(unsigned bit) { return bit + 7 * (bit & 1); }

// `changeFlags` as a mask of frame bytes (bit k for byte k).
struct ChangeMasks {
  std::uint16_t mask[256];
  constexpr ChangeMasks() : mask() {
    for (unsigned flags = 0; flags < 256; ++flags) {
      for (unsigned bit = 0; bit < 8; ++bit) {
        if ((flags >> bit) & 1) mask[flags] = static_cast<std::uint16_t>(mask[flags] | 1u << changeByte(bit));
      }
    }
  }
};
constexpr ChangeMasks kChangeMasks;

// For each value of the auxiliary byte, its bits on the frame bytes they belong to (bit k on byte 2k, as bit 0),
// followed by zeros: 16 bytes read from byte k on are the bits of the frame's bytes from k on.
struct AuxBytes {
  std::uint8_t of[256][32];
  constexpr AuxBytes() : of() {
    for (unsigned aux = 0; aux < 256; ++aux) {
      for (unsigned k = 0; k < 8; ++k) of[aux][2 * k] = static_cast<std::uint8_t>((aux >> k) & 1);
    }
  }
};
constexpr AuxBytes kAuxBytes;

// Bit k of a byte moved to bit 2k: the auxiliary bits onto the frame bytes they belong to.
struct EvenPositions {
  std::uint16_t of[256];
  constexpr EvenPositions() : of() {
    for (unsigned bits = 0; bits < 256; ++bits) {
      for (unsigned k = 0; k < 8; ++k) of[bits] = static_cast<std::uint16_t>(of[bits] | ((bits >> k) & 1) << (2 * k));
    }
  }
};
constexpr EvenPositions kEvenPositions;

// Bit 7 of every byte of `word` that is zero, and no other bit.
inline std::uint64_t zeroBytes(std::uint64_t word) {
  constexpr std::uint64_t k7F = 0x7F7F7F7F7F7F7F7FULL;
  return ~(((word & k7F) + k7F) | word | k7F);
}
constexpr std::uint64_t kEvenBit7 = 0x0080008000800080ULL;
constexpr std::uint64_t kEveryByte = 0x0101010101010101ULL;

// 16 bytes as one value, in a vector register where there is one.
#if defined(__SSE2__) || defined(_M_X64)
using Bytes16 = __m128i;
inline Bytes16 load16(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store16(std::uint8_t* p, Bytes16 bytes) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), bytes); }
inline Bytes16 or16(Bytes16 a, Bytes16 b) { return _mm_or_si128(a, b); }
// Bit 0 of each byte: bit k for byte k.
inline unsigned bit0Mask(Bytes16 bytes) { return static_cast<unsigned>(_mm_movemask_epi8(_mm_slli_epi64(bytes, 7))); }
#else
struct Bytes16 {
  std::uint64_t low, high;
};
inline Bytes16 load16(const std::uint8_t* p) { return {loadWord(p), loadWord(p + 8)}; }
inline void store16(std::uint8_t* p, Bytes16 bytes) {
  storeWord(p, bytes.low);
  storeWord(p + 8, bytes.high);
}
inline Bytes16 or16(Bytes16 a, Bytes16 b) { return {a.low | b.low, a.high | b.high}; }
// Bit 0 of each byte of a word, byte k on bit k: each step folds the bits gathered so far onto the byte below.
inline unsigned bit0Mask(std::uint64_t word) {
  word &= kEveryByte;
  word |= word >> 7;
  word |= word >> 14;
  word |= word >> 28;
  return static_cast<unsigned>(word & 0xFF);
}
inline unsigned bit0Mask(Bytes16 bytes) { return bit0Mask(bytes.low) | bit0Mask(bytes.high) << 8; }
#endif
// The bytes of a frame that can hold ID changes: the even bytes 0 to 14.
constexpr unsigned kChangeBytes = 0x5555;

// Whether an even byte of the word is an ID change to the null source or to the trigger.
inline bool changesToNullOrTrigger(std::uint64_t word) {
  constexpr std::uint64_t kToNull = kEveryByte * (UnformatterOvPlugin::kNullId << 1 | 1);
  constexpr std::uint64_t kToTrigger = kEveryByte * (UnformatterOvPlugin::kTriggerId << 1 | 1);
  return ((zeroBytes(word ^ kToNull) | zeroBytes(word ^ kToTrigger)) & kEvenBit7) != 0;
}

// Sources whose payload is kept without warnings: not the null source, not the trigger, and an ID seen. Two IDs
// are tested at once, in a table.
struct OrdinarySources {
  std::uint8_t is[256];
  constexpr OrdinarySources() : is() {
    for (unsigned id = 0; id < 256; ++id) {
      is[id] = id != UnformatterOvPlugin::kNullId && id != UnformatterOvPlugin::kTriggerId &&
               id != UnformatterOvPlugin::kNoId;
    }
  }
};
constexpr OrdinarySources kOrdinarySources;
inline bool areOrdinarySources(std::uint8_t first, std::uint8_t second) {
  return (kOrdinarySources.is[first] & kOrdinarySources.is[second]) != 0;
}

// The gatherers store a frame's bytes as one fixed-size block, whatever part of it counts: a store of a known size
// is a few instructions, a copy of a varying size a call that branches on the size.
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
  static constexpr bool kKeepsRuns = true;  // the calls' order and kinds make the runs

  explicit Gather(Sink& sink) : m_Sink(sink) {}
  Gather(const Gather&) = delete;
  Gather& operator=(const Gather&) = delete;

  void append(std::uint8_t id, std::uint8_t byte) {
    prepare(id, 1);
    m_Bytes[m_Count++] = byte;
  }
  // Starts a new run of `id` with the lowest `count` (at most a frame's) of `bytes`.
  void appendNewRun(std::uint8_t id, FrameBytes bytes, std::size_t count) {
    flush();
    m_Id = id;
    m_NewRun = true;
    storeBytes(m_Bytes, bytes);
    m_Count = count;
  }
  // The lowest `count` (at most a frame's) of `bytes`; the bytes stored beyond them are overwritten later.
  // Returns where all 16 went, for a caller that replaces one of them.
  std::uint8_t* append(std::uint8_t id, FrameBytes bytes, std::size_t count) {
    prepare(id, kCopyBytes);
    std::uint8_t* stored = m_Bytes + m_Count;
    storeBytes(stored, bytes);
    m_Count += count;
    return stored;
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

// Gathers payload per ID for the per-ID form, where only the order within an ID matters: a few IDs have a slot each,
// so frames that switch between them (every frame holding an ID change) still hand each ID's bytes on in stretches,
// instead of flushing at every switch. A further ID takes the slots in turn. The write position of each ID that
// holds a slot is kept in a table indexed by the ID, which the loop over whole frames reads and moves directly.
class GatherById {
 public:
  static constexpr bool kKeepsRuns = false;  // only the bytes of each ID count: empty appends change nothing
  // Frames that may be stored through `ordinaryPositions` between two calls of `makeRoom`: each adds at most 15 bytes to
  // a slot and stores 16.
  static constexpr std::size_t kFramesPerRoom = 32;

  explicit GatherById(MapSink& sink) : m_Sink(sink) {
    std::fill(std::begin(m_At), std::end(m_At), nullptr);
    std::fill(std::begin(m_Owner), std::end(m_Owner), -1);
  }
  GatherById(const GatherById&) = delete;
  GatherById& operator=(const GatherById&) = delete;

  void append(std::uint8_t id, std::uint8_t byte) { *positionFor(id, 1)++ = byte; }
  void appendNewRun(std::uint8_t id, FrameBytes bytes, std::size_t count) { append(id, bytes, count); }
  // As Gather::append: a fixed-size store, of which `count` bytes count.
  std::uint8_t* append(std::uint8_t id, FrameBytes bytes, std::size_t count) {
    std::uint8_t*& at = positionFor(id, kCopyBytes);
    std::uint8_t* stored = at;
    storeBytes(stored, bytes);
    at += count;
    return stored;
  }
  void flush() {
    for (unsigned slot = 0; slot < kSlots; ++slot) flushSlot(slot);
  }

  // Where the next byte of each ordinary source goes, by ID; null for the other IDs and for an ID without a slot.
  // Stores through it must leave the room that `makeRoom` promises.
  std::uint8_t** ordinaryPositions() { return m_At; }
  // Gives `id` a slot unless it has one; the slot's last owner is flushed and loses it.
  void claim(std::uint8_t id) { claimKey(keyOf(id)); }
  // Flushes the slots too full for kFramesPerRoom more frames.
  void makeRoom() {
    for (unsigned slot = 0; slot < kSlots; ++slot) {
      if (m_Owner[slot] >= 0 && m_At[m_Owner[slot]] > m_Slots[slot] + (kSlotBytes - kRoomForFrames)) flushSlot(slot);
    }
  }

 private:
  static constexpr unsigned kSlots = 8;
  static constexpr std::size_t kSlotBytes = 8192;
  static constexpr std::size_t kRoomForFrames = kFramesPerRoom * 15 + kCopyBytes;

  // The tables' index of an ID: the ID for an ordinary source, above them for the others.
  static unsigned keyOf(std::uint8_t id) { return kOrdinarySources.is[id] ? id : id + 256u; }

  void claimKey(unsigned key) {
    if (m_At[key]) return;
    const unsigned slot = m_NextSlot;
    m_NextSlot = (m_NextSlot + 1) % kSlots;
    flushSlot(slot);
    if (m_Owner[slot] >= 0) m_At[m_Owner[slot]] = nullptr;
    m_Owner[slot] = static_cast<int>(key);
    m_SlotOf[key] = static_cast<std::uint8_t>(slot);
    m_At[key] = m_Slots[slot];
  }
  std::uint8_t*& positionFor(std::uint8_t id, std::size_t room) {
    const unsigned key = keyOf(id);
    claimKey(key);
    const unsigned slot = m_SlotOf[key];
    if (m_At[key] + room > m_Slots[slot] + kSlotBytes) flushSlot(slot);
    return m_At[key];
  }
  void flushSlot(unsigned slot) {
    const int key = m_Owner[slot];
    if (key < 0) return;
    const auto count = static_cast<std::size_t>(m_At[key] - m_Slots[slot]);
    if (count > 0) m_Sink.store(static_cast<std::uint8_t>(key), m_Slots[slot], count, false);
    m_At[key] = m_Slots[slot];
  }

  MapSink& m_Sink;
  unsigned m_NextSlot = 0;
  std::uint8_t* m_At[512];
  std::uint8_t m_SlotOf[512];
  int m_Owner[kSlots];  // the key of the ID holding each slot, or -1
  std::uint8_t m_Slots[kSlots][kSlotBytes];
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
    if (!sync && k == 0 && rest >= kFrameSize) {
      // Whole frames back to back: nothing to look for between them.
      const std::uint32_t whole = rest & ~(kFrameSize - 1);
      result |= unformatFrames(data + p, data + p + whole, out);
      p += whole;
      continue;
    }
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
std::uint32_t UnformatterOvPlugin::unformatFrames(const std::uint8_t* frame, const std::uint8_t* end, Sink& out) {
  std::uint32_t result = 0;
  if constexpr (!Sink::kKeepsRuns) {
    // Stretches of frames that the per-ID loop takes, each followed by a frame that it leaves to the ID machine.
    for (;;) {
      frame = storeFramesById(frame, end, out);
      if (frame == end) break;
      result |= processFormattedFrame(frame, out);
      frame += kFrameSize;
    }
  } else {
    for (; frame != end; frame += kFrameSize) result |= processFormattedFrame(frame, out);
  }
  return result;
}

// The per-ID form of the frames that make up nearly every stream: from an ordinary source, frames without an ID
// change or with one change to another ordinary source that holds a slot, with no warning to raise. Each frame's
// payload is stored in one or two fixed-size stores, straight at the write positions of its IDs; the position of
// the current ID stays in a register until the ID changes.
template <class Gather>
const std::uint8_t* UnformatterOvPlugin::storeFramesById(const std::uint8_t* frame, const std::uint8_t* end,
                                                         Gather& out) {
  std::uint8_t** const positions = out.ordinaryPositions();
  while (frame != end) {
    std::uint8_t current = m_CurrentId;
    if ((m_ChangeIdState != 0 && m_ChangeIdState != 1) || !areOrdinarySources(current, current)) return frame;
    // The rest of a frame after a change is read from the frame's place in the input, 16 bytes from a byte inside
    // it: the last frame is left to the ID machine, so that the read stays inside the input.
    const std::size_t framesLeft = static_cast<std::size_t>(end - frame) / kFrameSize - 1;
    const std::uint8_t* const stretchEnd = frame + std::min(framesLeft, Gather::kFramesPerRoom) * kFrameSize;
    if (frame == stretchEnd) return frame;
    out.claim(current);
    out.makeRoom();
    std::uint8_t previous = m_PreviousId;
    // 1 after a change at byte 14: a change at byte 0 then warns that no payload came between them.
    unsigned changeEndedFrame = m_ChangeIdState == 1;
    std::uint8_t* at = positions[current];
    for (; frame != stretchEnd; frame += kFrameSize) {
      const Bytes16 raw = load16(frame);
      const std::uint8_t aux = frame[15];
      const std::uint8_t* const auxBytes = kAuxBytes.of[aux];
      const unsigned changes = bit0Mask(raw) & kChangeBytes;
      if (changes == 0) {
        store16(at, or16(raw, load16(auxBytes)));
        at += 15;
        changeEndedFrame = 0;
        continue;
      }
      // One change, to an ordinary source that holds a slot, neither delayed at byte 14 nor at byte 0 right after
      // a change at byte 14.
      const unsigned refused = (aux & 0x80u) << 7 | changeEndedFrame;
      const auto changeAt = static_cast<unsigned>(__builtin_ctz(changes));
      const auto next = static_cast<std::uint8_t>(frame[changeAt] >> 1);
      std::uint8_t* const nextAt = positions[next];
      if (((changes & (changes - 1)) | (changes & refused)) != 0 || !nextAt) break;
      // The bytes before the change, with the byte after it in place of the ID byte when the change is delayed;
      // then the bytes after the change (and after that byte) at the new ID's position, read from where they
      // stand in the frame and in its row of auxiliary bits.
      const unsigned late = auxBytes[changeAt];
      store16(at, or16(raw, load16(auxBytes)));
      at[changeAt] = frame[changeAt + 1];
      std::uint8_t* const currentEnd = at + changeAt + late;
      positions[current] = currentEnd;
      at = next == current ? currentEnd : nextAt;
      previous = current;
      current = next;
      const unsigned restFrom = changeAt + 1 + late;
      store16(at, or16(load16(frame + restFrom), load16(auxBytes + restFrom)));
      at += 15 - restFrom;
      changeEndedFrame = changes >> 14;
    }
    positions[current] = at;
    m_CurrentId = current;
    m_PreviousId = previous;
    m_ChangeIdState = changeEndedFrame ? 1 : 0;
    if (frame != stretchEnd) return frame;
  }
  return frame;
}

// Inlined into the loop over whole frames, whose calls would cost more than the usual frame's work.
template <class Sink>
[[gnu::always_inline]] inline std::uint32_t UnformatterOvPlugin::processFormattedFrame(const std::uint8_t* frame,
                                                                                      Sink& out) {
  // The even bytes are every second byte of the two words; their bit 0 flags an ID change, or, in a data byte,
  // comes from the auxiliary byte.
  const std::uint64_t low = loadWord(frame);
  const std::uint64_t high = loadWord(frame + 8);
  const auto aux = static_cast<unsigned>(high >> 56);
  const std::int32_t state = m_ChangeIdState;
  if (((low | high) & kEvenBit0) == 0 && (state == 0 || state == 3)) {
    // Most frames hold no ID change: all 15 bytes go to the current ID, or are discarded.
    if (state == 3) return 0;
    out.append(m_CurrentId,
               static_cast<FrameBytes>(high | kAuxSpread[aux >> 4]) << 64 | (low | kAuxSpread[aux & 15]), 15);
    return m_CurrentId == kTriggerId ? kUnformatTriggerData : 0;
  }
  // The usual frame with a change: one change from one ordinary source to another, payload flowing before it.
  // The bytes before the change go to the old ID (with the byte after it when the change is delayed), the rest
  // open a run of the new one.
  const unsigned flags = changeFlags(low, high);
  if (state == 0 && (flags & (flags - 1)) == 0) {
    const unsigned at = changeByte(static_cast<unsigned>(__builtin_ctz(flags)));
    const std::uint8_t current = m_CurrentId;
    const auto next = static_cast<std::uint8_t>(frame[at] >> 1);
    // Random streams make `late` (a delayed change) and `at` unpredictable, so both shape the copies without
    // branching on them; the one test on both together rules out a delayed change at byte 14.
    const unsigned late = (aux >> (at / 2)) & 1;
    if (areOrdinarySources(current, next) && (late << 4 | at) != (16 | 14)) {
      m_PreviousId = current;
      m_CurrentId = next;
      const FrameBytes bytes =
          static_cast<FrameBytes>(high | kAuxSpread[aux >> 4]) << 64 | (low | kAuxSpread[aux & 15]);
      if (at == 14) {
        out.append(current, bytes, 14);
        m_ChangeIdState = 1;
        return 0;
      }
      // A delayed change's next byte (an odd byte: no auxiliary bit) takes the place of the ID byte, after the
      // bytes before it; without a delay the ID byte lands behind the bytes that count.
      out.append(current, bytes, at + late)[at] = frame[at + late];  // nothing counts for a change at byte 0
      out.appendNewRun(next, bytesFrom(bytes, at + 1 + late), 14 - at - late);
      return 0;
    }
  }
  return processFrameBytes(frame, flags, out);
}

template <class Sink>
std::uint32_t UnformatterOvPlugin::processFrameBytes(const std::uint8_t* frame, unsigned flags, Sink& out) {
  const std::uint64_t low = loadWord(frame);
  const std::uint64_t high = loadWord(frame + 8);
  const auto aux = static_cast<unsigned>(high >> 56);
  // The data value of every byte (bit 0 of an even data byte travels in the auxiliary byte) and the bytes that
  // hold ID changes.
  const FrameBytes bytes =
      static_cast<FrameBytes>(high | kAuxSpread[aux >> 4]) << 64 | (low | kAuxSpread[aux & 15]);
  const unsigned changes = 1u << 15 | kChangeMasks.mask[flags];  // bit 15: end of the frame

  // The ID machine runs on local copies: stores of payload bytes could otherwise alias the members and make the
  // compiler reload them after every byte.
  std::uint8_t current = m_CurrentId;
  std::uint8_t previous = m_PreviousId;
  std::int32_t state = m_ChangeIdState;
  std::uint32_t result = 0;

  if constexpr (!Sink::kKeepsRuns) {
    // Per-ID form, a frame that raises no warning and whose changes all go from one ordinary source to another:
    // no payload is dropped, so every stretch between two changes goes whole to one ID. Stretches are stored
    // whether empty or not, without branching on their lengths or on delays, which random streams make
    // unpredictable. A delayed change's next byte goes with the stretch before it, in place of the ID byte.
    const unsigned changeBytes = changes & 0x7FFF;
    const unsigned delayed = changeBytes & kEvenPositions.of[aux];
    const unsigned prompt = changeBytes & ~delayed;
    const bool warns = (delayed >> 14) != 0 ||             // a delayed change at byte 14
                       ((delayed << 2) & prompt) != 0 ||   // a change just after a delayed one and its byte
                       (state == 1 && (prompt & 1) != 0);  // a change at byte 0 just after one ending the last frame
    if ((state == 0 || state == 1) && !warns && areOrdinarySources(current, current) &&
        !changesToNullOrTrigger(low) && !changesToNullOrTrigger(high)) {
      unsigned from = 0;
      for (unsigned rest = changeBytes; rest != 0; rest &= rest - 1) {
        const auto at = static_cast<unsigned>(__builtin_ctz(rest));
        const unsigned late = (delayed >> at) & 1;
        out.append(current, bytesFrom(bytes, from), at - from + late)[at - from] = frame[at + 1];
        previous = current;
        current = static_cast<std::uint8_t>(frame[at] >> 1);
        from = at + 1 + late;
      }
      out.append(current, bytesFrom(bytes, from), 15 - from);
      m_CurrentId = current;
      m_PreviousId = previous;
      m_ChangeIdState = from < 15 ? 0 : 1;
      return 0;
    }
  }

  unsigned i = 0;
  while (i < 15) {
    if (changes & (1u << i)) {
      previous = current;
      current = static_cast<std::uint8_t>(static_cast<std::uint8_t>(bytes >> (8 * i)) >> 1);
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
        out.append(current, bytesFrom(bytes, i), next - i);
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
        out.appendNewRun(current, bytesFrom(bytes, i), next - i);
        if (current == kTriggerId && next - i > 1) result |= kUnformatTriggerData;
        state = 0;
        i = next;
      }
      continue;
    } else {
      // The byte after a delayed change still belongs to the previous ID; the null source keeps nothing.
      if (previous != kNoId && previous != kNullId) out.append(previous, static_cast<std::uint8_t>(bytes >> (8 * i)));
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
