#pragma once
// The packet reading that the instruction-trace and the data-trace decoders share.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "etm40.decoder/ETM4EventCollection.h"
#include "etm40.decoder/ETM4Log.h"
#include "etm40.decoder/ETM4P0Queue.h"
#include "etm40.decoder/ETM4Strategy.h"
#include "etm40.decoder/ETM4Tables.h"

namespace ETM4_0 {
namespace packets {

inline void debugLine(const std::string& text) { etmLog().Get(text, vexaov::logDEBUG); }
inline void packetLine(const char* name) {
  debugLine(std::string("decoder ****** ") + name + " PACKET - ETM ******");
}

// One decoding pass over the buffer: the reading and reporting that instruction-trace and data-trace packets share.
// `Derived::kDataTrace` says which stream it reads; `Derived::packet(header)` and `Derived::extension()` parse the packet at m_Pos and return its length, 0 when the
// buffer ends inside it. Each
// packet is parsed completely before it changes anything, so a packet cut by the end of the buffer leaves no trace.
template <class Derived>
class PacketReader {
 public:
  PacketReader(const ContextPtr& context, ETM4Strategy& strategy, P0Queue& queue, EventList& events)
      : m_Ptr(context),
        m_Ctx(*context),
        m_Strategy(strategy),
        m_Queue(queue),
        m_Events(events),
        m_Base(std::min(context->bufferStart, context->byteBuffer->size())),
        m_Bytes(context->byteBuffer->data() + m_Base),
        m_Size(context->byteBuffer->size() - m_Base),
        m_Debug(etmDebug()),
        m_DataTrace(Derived::kDataTrace) {}

  // Returns the number of bytes consumed.
  std::size_t run() {
    while (m_Pos < m_Size) {
      if (!m_Ctx.hasASync) m_Ctx.isSynced = true;
      const std::size_t length = next();
      if (length == 0) {
        if (m_Debug) debugLine("decoder ****** incomplete packet - ETM ******");
        break;
      }
      m_Pos += length;
    }
    return m_Pos;
  }

 protected:
  // The packet at m_Pos: a zero run still open, an extension packet, a byte dropped before synchronisation, or a
  // packet of the derived decoder's header set.
  std::size_t next() {
    if (m_Ctx.pendingZeros != 0) return zeroRun(0);
    const std::uint8_t h = at(0);
    Derived& self = *static_cast<Derived*>(this);
    if (h == 0x00) return self.extension();
    if (!m_Ctx.isSynced) return drop(1);
    return self.packet(h);
  }

  // Byte `i` of the packet, the header being byte 0; callers check have() first.
  std::uint8_t at(std::size_t i) const { return m_Bytes[m_Pos + i]; }
  bool have(std::size_t count) const { return m_Size - m_Pos >= count; }

  // A continuation field at offset `off` of at most `maxBytes` bytes (7 value bits each); advances `off`. False
  // when the buffer ends inside it.
  bool field(std::size_t& off, std::uint64_t& value, unsigned maxBytes) const {
    value = 0;
    for (unsigned i = 0; i < maxBytes; ++i) {
      if (!have(off + 1)) return false;
      const std::uint8_t b = at(off++);
      value |= static_cast<std::uint64_t>(b & 0x7F) << (7 * i);
      if (!(b & 0x80)) break;
    }
    return true;
  }

  // A cycle count of 1 to 3 bytes carrying 7, 7 and 6 bits.
  bool cycleCount(std::size_t& off, std::uint32_t& value) const {
    value = 0;
    for (unsigned i = 0; i < 3; ++i) {
      if (!have(off + 1)) return false;
      const std::uint8_t b = at(off++);
      value |= static_cast<std::uint32_t>(b & (i == 2 ? 0x3F : 0x7F)) << (7 * i);
      if (i == 2 || !(b & 0x80)) break;
    }
    return true;
  }

  // Reports the packet of `length` bytes at m_Pos, counted from the first buffered byte: pending zeros and a 0x00
  // skipped before the packet go with it.
  void done(std::size_t length, std::uint32_t kind) {
    const std::size_t end = m_Pos + length;
    m_Strategy.packetDecoded(m_Ptr, static_cast<std::uint32_t>(m_Ctx.pendingZeros + end - m_Start), kind);
    // The strategy took the bytes out of the buffer; whatever it did, they are never read again.
    m_Ctx.pendingZeros = 0;
    m_Start = end;
    m_Ctx.bufferStart = m_Base + m_Start;
  }
  [[gnu::cold, gnu::noinline]] void test(const std::string& text) {
    m_Strategy.createInfoEventforTest(m_Ptr, m_Events, "Test only - " + text);
  }

  // Reports `zeros` zero bytes of an earlier call (the pending zeros) and bytes [m_Pos, m_Pos + count) as dropped,
  // one Drop report.
  [[gnu::noinline]] std::size_t drop(std::size_t count, std::size_t zeros = 0) {
    for (std::size_t i = 0; i < zeros + count; ++i) {
      const std::uint8_t b = i < zeros ? 0 : at(i - zeros);
      if (m_Debug) {
        char text[96];
        std::snprintf(text, sizeof text,
                      "decoder ****** DROP PACKET(byte)(due to missing sync before it) - ETM val=0x%x******", b);
        debugLine(text);
      }
      m_Strategy.createInfoEventforDrop(m_Ptr, b, m_Events, m_DataTrace);
    }
    done(count, KindDrop);
    return count;
  }

  // A 0x00 whose next byte starts no extension packet: while synchronised it is skipped and goes with the next
  // packet; before synchronisation it is dropped.
  std::size_t skipZero() { return m_Ctx.isSynced ? 1 : drop(1); }

  [[gnu::noinline]] std::size_t unknown(std::uint8_t h) {
    if (m_Debug) {
      char text[96];
      std::snprintf(text, sizeof text, "-----------!!!------- ERROR - unknown packet in ETM %sstream - 0x%x\n",
                    m_DataTrace ? "data " : "", h);
      debugLine(text);
      test("ERROR - unknown packet in ETM stream - byte=0x" + hexText(h));
    }
    m_Strategy.createInfoEventforUnknown(m_Ptr, h, m_Events, m_DataTrace);
    done(1, KindUnknown);
    return 1;
  }

  // An A-sync search: zeros from m_Pos on, the first `from` of them already seen. A run cut by the end of the
  // buffer leaves byteBuffer and is counted in the context, so a long zero fill is neither kept nor scanned again.
  std::size_t zeroRun(std::size_t from) {
    std::size_t end = from;
    while (have(end + 1) && at(end) == 0x00) ++end;
    if (!have(end + 1)) {
      m_Ctx.pendingZeros += end;
      m_Start = m_Pos + end;
      m_Ctx.bufferStart = m_Base + m_Start;
      return end;
    }
    const std::size_t zeros = m_Ctx.pendingZeros;
    // An A-sync is at least eleven zeros and 0x80; any other run and its closing byte are dropped together.
    if (at(end) != 0x80 || zeros + end < 11) return drop(end + 1, zeros);
    if (m_Debug) debugLine("decoder ****** SYNC PACKET - ETM ******");
    m_Strategy.createInfoEventforETMSync(m_Ptr, m_Events);
    m_Ctx.isSynced = true;
    done(end + 1, KindASync);
    return end + 1;
  }

  // Discard (0x03) and overflow (0x05) extension packets: uncommitted elements go.
  [[gnu::noinline]] std::size_t discardOrOverflow(std::uint8_t b) {
    if (b == 0x03) {
      if (m_Debug) packetLine("Discard");
      m_Strategy.createInfoEventforDiscard(m_Ptr, m_Events);
      done(2, KindDiscard);
    } else {
      if (m_Debug) packetLine("Overflow");
      m_Strategy.createInfoEventforOverflow(m_Ptr, m_Events);
      done(2, KindOverflow);
    }
    m_Queue.clear(m_Ctx, m_Events);
    return 2;
  }

  [[gnu::noinline]] std::size_t timestamp(std::uint8_t h) {
    std::size_t off = 1;
    std::uint64_t bits = 0;
    unsigned count = 0;
    for (; count < 9; ++count) {
      if (!have(off + 1)) return 0;
      const std::uint8_t b = at(off++);
      bits |= count == 8 ? static_cast<std::uint64_t>(b) << 56 : static_cast<std::uint64_t>(b & 0x7F) << (7 * count);
      if (count == 8 || !(b & 0x80)) {
        ++count;
        break;
      }
    }
    std::uint32_t cycles = 0;
    if (h == 0x03 && !cycleCount(off, cycles)) return 0;
    const std::uint64_t mask = count >= 9 ? ~std::uint64_t(0) : (std::uint64_t(1) << (7 * count)) - 1;
    m_Ctx.rawTimestamp = (m_Ctx.rawTimestamp & ~mask) | bits;
    if (h == 0x03) m_Ctx.cycleCountTotal = cycles;
    if (m_Debug) {
      packetLine("Timestamp");
      test("Timestamp packet - timestamp=0x" + hexText(m_Ctx.rawTimestamp) +
           (h == 0x03 ? "; cyclecount=0x" + hexText(m_Ctx.cycleCountTotal) : std::string("; no cyclecount")));
    }
    advanceTimestamp(m_Ctx.rawTimestamp, m_Ctx);
    addTimestampToETMTraceEvent(m_Ctx.timestampTotal, &m_Ctx, m_Events);
    done(off, KindTimestamp);
    return off;
  }

  const ContextPtr& m_Ptr;
  ETM4_0DecoderContext& m_Ctx;
  ETM4Strategy& m_Strategy;
  P0Queue& m_Queue;
  EventList& m_Events;
  // Where this call's bytes begin in byteBuffer.
  std::size_t m_Base;
  const std::uint8_t* m_Bytes;
  std::size_t m_Size;
  std::size_t m_Pos = 0;
  // The first byte not yet reported to packetDecoded.
  std::size_t m_Start = 0;
  bool m_Debug;
  bool m_DataTrace;
};

}  // namespace packets
}  // namespace ETM4_0
