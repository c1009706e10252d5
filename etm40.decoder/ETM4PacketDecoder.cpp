/*
 * Cuts instruction-trace bytes into packets and turns each packet into context changes, P0 queue
 * elements and strategy events. InstructionTraceDecoder supplies the header dispatch that the
 * shared PacketReader calls through packet(h). Each handler reads every field it needs and returns
 * 0 if the buffer ends first. It then updates the context, feeds the queue, creates events and
 * calls done() to report the bytes. The three-entry address history in the context ties the
 * address, exact-match and Q packets together, and a table built once maps every atom header to
 * its atoms.
 */
#include "etm40.decoder/ETM4PacketDecoder.h"

#include <cstdio>
#include <string>

#include "etm40.decoder/ETM4PacketReader.h"

namespace ETM4_0 {
namespace {

using packets::debugLine;
using packets::packetLine;

// "status(LSB is oldest) " followed by the atoms newest first.
std::string atomStatus(std::uint32_t pattern, unsigned count) {
  // The loop counts i down from count-1 to 0, so the newest atom is printed first; pattern 0b0101
  // with count 4 gives "NENE".
  std::string text = "status(LSB is oldest) ";
  for (unsigned i = count; i-- > 0;) text += (pattern >> i) & 1u ? 'E' : 'N';
  return text;
}

// What an atom header (0xC0 to 0xFF) stands for. Format 6 keeps its atom count and, as pattern, its last atom.
struct AtomHeader {
  // Formats 1 to 6; 0 only for headers below 0xC0, which never reach the table.
  std::uint8_t format = 0;
  std::uint16_t count = 0;
  std::uint32_t pattern = 0;
};
// Wraps the array so that one lambda can build and return it whole.
struct AtomHeaderTable {
  AtomHeader of[256];
};

const AtomHeaderTable& atomHeaders() {
  // Built on first use by a function-local static, so later calls only index it.
  static const AtomHeaderTable table = [] {
    static constexpr std::uint32_t kFormat4[4] = {0b1110, 0b0000, 0b1010, 0b0101};
    static constexpr std::uint32_t kFormat5[8] = {0, 0b00000, 0b01010, 0b10101, 0, 0b11110, 0, 0};
    AtomHeaderTable t;
    for (unsigned h = 0xC0; h <= 0xFF; ++h) {
      AtomHeader& a = t.of[h];
      // A pattern code made from header bits 5, 1 and 0: 0xD5 gives 1, 0xD6 gives 2, 0xD7 gives 3
      // and 0xF5 gives 5, while 0xD4 (0) and 0xF4 (4) fall through to format 6.
      const unsigned code = ((h >> 5) & 1u) * 4 + ((h >> 1) & 1u) * 2 + (h & 1u);
      // Checked before the 0xF8 test and the format 6 fallback, which would otherwise claim 0xF6
      // and 0xF7.
      if (h == 0xF6 || h == 0xF7) {
        a = {1, 1, h & 1u};
      } else if (h >= 0xD8 && h <= 0xDB) {
        // Two atoms in bits 0-1: 0xDA is pattern 0b10, so the oldest is N and the newest E.
        a = {2, 2, h & 3u};
      } else if (h >= 0xDC && h <= 0xDF) {
        // The four format 4 patterns come from the header's low two bits.
        a = {4, 4, kFormat4[h & 3]};
      } else if (h >= 0xF8) {
        // Three atoms in bits 0-2 of headers 0xF8 to 0xFF.
        a = {3, 3, h & 7u};
      } else if (((h >= 0xD4 && h <= 0xD7) || h == 0xF4 || h == 0xF5) &&
                 (code == 1 || code == 2 || code == 3 || code == 5)) {
        a = {5, 5, kFormat5[code]};
      } else {
        // Format 6, also for the format 5 headers without a valid pattern code: (h bits 0-4) + 3 E atoms, then
        // one N atom (bit 5 set) or one more E atom.
        a = {6, static_cast<std::uint16_t>((h & 0x1Fu) + 4), (h & 0x20u) ? 0u : 1u};
      }
    }
    return t;
  }();
  return table;
}

// Instruction-trace packets.
class InstructionTraceDecoder : public packets::PacketReader<InstructionTraceDecoder> {
 public:
  // PacketReader::next() calls the private extension() through the derived pointer.
  friend class PacketReader;
  // Read by PacketReader to mark drop and unknown reports as coming from the instruction stream.
  static constexpr bool kDataTrace = false;
  using PacketReader::PacketReader;

  // Returns the packet length, or 0 when the buffer ends inside the packet; the case ranges use
  // the GNU `...` extension.
  std::size_t packet(std::uint8_t h) {
    switch (h) {
      case 0x01:
        return traceInfo();
      case 0x04:
        if (m_Debug) packetLine("Trace On");
        m_Strategy.createInfoEventforTraceOn(m_Ptr, m_Events);
        done(1, KindTraceOn);
        // The queue hears of trace-on only after the packet has been reported.
        m_Queue.traceOn(m_Ctx, m_Events);
        return 1;
      case 0x05:
        m_Strategy.createInfoEventforFunctionReturn(m_Ptr, m_Events);
        done(1, KindFunctionReturn);
        return 1;
      case 0x06:
        return exception();
      case 0x07:
        if (m_Debug) packetLine("Exception Return");
        // Only the M7 and M33 core kinds queue the exception return as a P0 element; other cores
        // get an info event at once.
        if (m_Ctx.coreKind == CoreM7Kind || m_Ctx.coreKind == CoreM33Kind)
          m_Queue.pushExceptionReturn(m_Ctx, m_Events);
        else
          m_Strategy.createInfoEventforExceptionReturn(m_Ptr, m_Events);
        done(1, KindExceptionReturn);
        return 1;
      case 0x2D:
        return commit();
      case 0x2E:
      case 0x2F:
        return cancelFormat1(h);
      case 0x30 ... 0x33:
        return mispredict(h, false);
      case 0x34 ... 0x37:
        return mispredict(h, true);
      case 0x38 ... 0x3F:
        return cancelFormat3(h);
      case 0x82:
        // The address packets differ in size (1 for short, 4 or 8), instruction set (odd headers
        // are IS1) and whether a context follows (0x82 to 0x86).
        return address(h, 4, 0, true);
      case 0x83:
        return address(h, 4, 1, true);
      case 0x85:
        return address(h, 8, 0, true);
      case 0x86:
        return address(h, 8, 1, true);
      case 0x95:
        return address(h, 1, 0, false);
      case 0x96:
        return address(h, 1, 1, false);
      case 0x9A:
        return address(h, 4, 0, false);
      case 0x9B:
        return address(h, 4, 1, false);
      case 0x9D:
        return address(h, 8, 0, false);
      case 0x9E:
        return address(h, 8, 1, false);
      case 0x02:
      case 0x03:
        // 0x03 also carries a cycle count.
        return timestamp(h);
      case 0x0C:
      case 0x0D:
        return cycleCountFormat2(h);
      case 0x0E:
      case 0x0F:
        return cycleCountFormat1(h);
      case 0x80:
        // 0x80 carries no payload and repeats the stored context; 0x81 carries a context
        // information byte.
        return context(h);
      case 0x81:
        return context(h);
      case 0x90 ... 0x92:
        // h & 3 picks history entry 0, 1 or 2.
        return exactMatch(h);
      case 0x10 ... 0x1F:
        return cycleCountFormat3(h);
      case 0x70 ... 0x7F:
        if (m_Debug) packetLine("Event");
        m_Strategy.createInfoEventforEvent(m_Ptr, m_Events, h & 0x0F);
        done(1, KindEventTracing);
        return 1;
      case 0x20 ... 0x27:
        // Numbered markers pass their number from bits 0-2.
        m_Strategy.createInfoEventforNDataSyncMarker(m_Ptr, m_Events, h & 0x07, false);
        done(1, KindNumberedDataSyncMarkerDataTrace);
        return 1;
      case 0x28 ... 0x2C:
        // Unnumbered markers are reported with the same packet kind as numbered ones.
        m_Strategy.createInfoEventforDataSyncMarker(m_Ptr, m_Events, false);
        done(1, KindNumberedDataSyncMarkerDataTrace);
        return 1;
      case 0xA0 ... 0xAF:
        return qPacket(h);
      case 0xC0 ... 0xFF:
        return atoms(h);
      default:
        return unknown(h);
    }
  }

 private:
  // Rare packets stay out of the dispatch loop.
  [[gnu::noinline]] std::size_t extension() {
    // Without the second byte the 0x00 stays in the buffer for the next call.
    if (!have(2)) return 0;
    const std::uint8_t b = at(1);
    if (b == 0x03 || b == 0x05) return discardOrOverflow(b);
    // Two zeros in a row start an A-sync search, with both counted as already seen.
    if (b == 0x00) return zeroRun(2);
    // Any other second byte is a header of its own.
    return skipZero();
  }

  [[gnu::noinline]] std::size_t traceInfo() {
    std::size_t off = 1;
    std::uint64_t plctl = 0, info = 0, key = 0, spec = 0, cyct = 0;
    // Bits 0-3 of PLCTL say whether the INFO, KEY, SPEC and CYCT sections follow, in that order.
    // Each section is read before anything changes, so a cut packet has no effect.
    if (!field(off, plctl, 5)) return 0;
    if ((plctl & 1) && !field(off, info, 5)) return 0;
    if ((plctl & 2) && !field(off, key, 5)) return 0;
    if ((plctl & 4) && !field(off, spec, 5)) return 0;
    if ((plctl & 8) && !field(off, cyct, 2)) return 0;
    // An absent INFO section leaves info at 0, which turns cycle counting off; an absent KEY
    // section likewise resets the key counter to 0.
    m_Ctx.cycleCountEnabled = (info & 1) != 0;
    m_Ctx.exceptionKeyCounter = static_cast<std::uint32_t>(key);
    // The threshold is kept when CYCT is absent and limited to 12 bits when present.
    if (plctl & 8) m_Ctx.cycleCountThreshold = static_cast<std::uint32_t>(cyct & 0xFFF);
    // A trace-info packet leaves three empty history entries, so exact-match and Q packets can
    // index entries 0 to 2.
    m_Ctx.addressHistory.assign(3, AddressEntry{});
    if (m_Debug) {
      packetLine("Trace Info");
      // Only the presence bits of INFO, KEY and SPEC are printed, not their values.
      test("Trace Info packet - info=0x" + std::to_string(plctl & 1) + "; key=0x" + std::to_string((plctl >> 1) & 1) +
           "; spec=0x" + std::to_string((plctl >> 2) & 1) + "; cyct=0x" + hexText(m_Ctx.cycleCountThreshold));
    }
    // For example, PLCTL 0x04 with a SPEC field of 3 queues three speculative elements before the
    // packet is reported.
    if (spec) m_Queue.pushSpeculative(m_Ctx, m_Events, static_cast<std::uint32_t>(spec));
    done(off, KindTraceInfo);
    return off;
  }

  [[gnu::noinline]] std::size_t exception() {
    if (!have(2)) return 0;
    const std::uint8_t b1 = at(1);
    // Bits 1-5 of the first byte give the low five bits of the type. If bit 7 is set, a third byte
    // adds bits 5-9, so 0x06 alone gives type 3 and a length of 2.
    std::uint32_t type = (b1 >> 1) & 0x1F;
    std::size_t length = 2;
    if (b1 & 0x80) {
      if (!have(3)) return 0;
      type |= static_cast<std::uint32_t>(at(2) & 0x1F) << 5;
      length = 3;
    }
    const std::string text = "Exception " + exceptionName(m_Ctx.coreKind, type);
    if (m_Debug) {
      packetLine("Exception");
      test("Exception " + text);
    }
    // E1 (bit 6) set and E0 (bit 0) clear: the address that follows is the previous branch's target.
    m_Queue.pushException(m_Ctx, m_Events, text, (b1 & 0x41) == 0x40);
    done(length, KindException);
    return length;
  }

  [[gnu::noinline]] std::size_t commit() {
    std::size_t off = 1;
    std::uint64_t count = 0;
    // At most five continuation bytes, 7 bits each.
    if (!field(off, count, 5)) return 0;
    // Kept in the context before the queue commits that many elements.
    m_Ctx.commitCount = static_cast<std::uint32_t>(count);
    if (m_Debug) {
      packetLine("Commit");
      test("Commit packet - commit=0x" + hexText(count));
    }
    m_Queue.commit(m_Ctx, m_Events, m_Ctx.commitCount);
    done(off, KindCommit);
    return off;
  }

  [[gnu::noinline]] std::size_t cancelFormat1(std::uint8_t h) {
    std::size_t off = 1;
    std::uint64_t count = 0;
    if (!field(off, count, 5)) return 0;
    if (m_Debug) test("Cancel Format 1 packet - cancel=0x" + hexText(count) + (h & 1 ? "; mispredict" : ""));
    m_Queue.cancel(m_Ctx, m_Events, static_cast<std::uint32_t>(count));
    // 0x2F additionally marks the newest remaining atom as mispredicted, after the cancel.
    if (h & 1) m_Queue.mispredictLastAtom(m_Ctx);
    done(off, KindCancelFormat1);
    return off;
  }

  // The atoms of a mispredict or cancel format 2 header: AA 1 is E, 2 is EE, 3 is N, 0 none.
  void pushMispredictAtoms(std::uint8_t aa) {
    // Pattern 3 with count 2 pushes two E atoms, and pattern 2 with count 1 pushes a single N,
    // because only bit 0 is used.
    if (aa == 1) m_Queue.pushAtoms(m_Ctx, m_Events, 1, 1);
    if (aa == 2) m_Queue.pushAtoms(m_Ctx, m_Events, 3, 2);
    if (aa == 3) m_Queue.pushAtoms(m_Ctx, m_Events, 2, 1);
  }

  // 0x30 to 0x33 are mispredicts and 0x34 to 0x37 are format 2 cancels. In both cases the atoms
  // are queued first, a cancel removes one element, and then the last atom is mispredicted.
  [[gnu::noinline]] std::size_t mispredict(std::uint8_t h, bool cancel) {
    const char* name = cancel ? "Cancel Format 2 packet" : "Mispredict instruction trace packet";
    if (m_Debug) debugLine(std::string("decoder ****** ") + name + " - ETM ******");
    pushMispredictAtoms(h & 3);
    if (cancel) m_Queue.cancel(m_Ctx, m_Events, 1);
    m_Queue.mispredictLastAtom(m_Ctx);
    done(1, cancel ? KindCancelFormat2 : KindMispredict);
    return 1;
  }

  [[gnu::noinline]] std::size_t cancelFormat3(std::uint8_t h) {
    // Bits 1-2 plus 2 give a cancel count of 2 to 5. For 0x3B the count is 3, and because bit 0 is
    // set an E atom is queued before the cancel.
    const std::uint32_t count = ((h >> 1) & 3u) + 2;
    if (m_Debug)
      debugLine("decoder ****** Cancel Format 3 packet - cancel_value=" + std::to_string(count) +
                (h & 1 ? "; E Atom occurred" : "") + " - ETM ******");
    if (h & 1) m_Queue.pushAtoms(m_Ctx, m_Events, 1, 1);
    m_Queue.cancel(m_Ctx, m_Events, count);
    m_Queue.mispredictLastAtom(m_Ctx);
    done(1, KindCancelFormat3);
    return 1;
  }

  // The address field of an address packet at `off`: `size` 1 for a short address (one or two bytes), 4 or 8
  // bytes for a long one; the missing high bits come from history entry 0.
  bool addressField(std::size_t& off, unsigned size, std::uint8_t is, std::uint64_t& address) const {
    // The high bits come from the newest history entry, before this address is entered.
    const std::uint64_t base = m_Ctx.addressHistory[0].address;
    if (size == 1) {
      if (!have(off + 1)) return false;
      const std::uint8_t b1 = at(off++);
      // IS1 addresses are halfword aligned and IS0 addresses word aligned, so the field's bits
      // start at bit 1 or bit 2.
      const unsigned lowShift = is ? 1 : 2;
      std::uint64_t bits = static_cast<std::uint64_t>(b1 & 0x7F) << lowShift;
      unsigned width = 7 + lowShift;
      if (b1 & 0x80) {
        if (!have(off + 1)) return false;
        bits |= static_cast<std::uint64_t>(at(off++)) << width;
        width += 8;
      }
      // For IS0, a single byte 0x05 gives bits 0x14 with width 9, so the low 9 bits of the base
      // are replaced. A continuation byte adds 8 more bits, making the width 17.
      address = (base & ~((std::uint64_t(1) << width) - 1)) | bits;
      return true;
    }
    if (!have(off + size)) return false;
    std::uint64_t bits =
        is ? (static_cast<std::uint64_t>(at(off) & 0x7F) << 1) | (static_cast<std::uint64_t>(at(off + 1)) << 8)
           : (static_cast<std::uint64_t>(at(off) & 0x7F) << 2) | (static_cast<std::uint64_t>(at(off + 1) & 0x7F) << 9);
    for (unsigned i = 2; i < size; ++i) bits |= static_cast<std::uint64_t>(at(off + i)) << (8 * i);
    // A 32-bit address keeps the base's upper half; a 64-bit address replaces all of it.
    address = size == 8 ? bits : (base & 0xFFFFFFFF00000000ull) | bits;
    off += size;
    return true;
  }

  // Enters an address into the history and gives it to the P0 queue.
  void targetAddress(std::uint64_t address, std::uint8_t is) {
    ETM4_0DecoderContext::pushAddress(m_Ctx.addressHistory, AddressEntry{address, is});
    // Saved before the queue is given the address, since NullP0Queue moves currentAddress at once.
    m_Ctx.previousAddress = m_Ctx.currentAddress;
    m_Queue.applyTargetAddress(m_Ctx, m_Events, address);
  }

  std::size_t address(std::uint8_t h, unsigned size, std::uint8_t is, bool withContext) {
    std::size_t off = 1;
    std::uint64_t value = 0;
    // The address and then any context are both fully read before targetAddress changes anything,
    // so a cut packet returns 0 with the context untouched.
    if (!addressField(off, size, is, value)) return 0;
    ContextInfo info;
    if (withContext && !contextInfo(off, info)) return 0;
    if (m_Debug) {
      const std::string format = size == 1
                                     ? std::string(is ? "IS1 short" : "IS0 short")
                                     : std::string(size == 4 ? "32-bit " : "64-bit ") + (is ? "IS1" : "IS0") + " long";
      const std::string family = size == 1 ? "Short Address" : withContext ? "Address with Context" : "Long Address";
      debugLine("decoder ****** " + family + " " + format + " PACKET - ETM ******");
      test(family + " packet - " + format + " - address=0x" + hexText(value));
    }
    targetAddress(value, is);
    // The context event follows the address hand-off.
    if (withContext) applyContext(info);
    done(off, withContext ? KindAddressWithContext : size == 1 ? KindShortAddress : KindLongAddress);
    (void)h;
    return off;
  }

  struct ContextInfo {
    // The raw context information byte: bits 0-1 are the exception level, bit 4 is 64-bit state
    // and bit 5 is non-secure.
    std::uint8_t c = 0;
    bool hasVmid = false, hasContextId = false;
    std::uint32_t vmid = 0;
    std::uint32_t contextId = 0;
  };

  // A little-endian field of `bytes` bytes at `off`.
  bool littleEndian(std::size_t& off, unsigned bytes, std::uint32_t& value) const {
    if (!have(off + bytes)) return false;
    value = 0;
    // Byte i fills bits 8*i upward.
    for (unsigned i = 0; i < bytes; ++i) value |= static_cast<std::uint32_t>(at(off + i)) << (8 * i);
    off += bytes;
    return true;
  }

  // The context information byte and the VMID and context ID it announces, as wide as the trace unit makes them.
  bool contextInfo(std::size_t& off, ContextInfo& info) const {
    if (!have(off + 1)) return false;
    info.c = at(off++);
    // Bit 6 announces a VMID and bit 7 a context ID, each only when the trace unit gives it a
    // nonzero width; the VMID comes first in the stream.
    info.hasVmid = (info.c & 0x40) && m_Ctx.vmidBytes > 0;
    info.hasContextId = (info.c & 0x80) && m_Ctx.contextIdBytes > 0;
    if (info.hasVmid && !littleEndian(off, m_Ctx.vmidBytes, info.vmid)) return false;
    if (info.hasContextId && !littleEndian(off, m_Ctx.contextIdBytes, info.contextId)) return false;
    return true;
  }

  void applyContext(const ContextInfo& info) {
    std::string text = "Context packet - ETM";
    text += "; exception level: " + std::to_string(info.c & 3);
    text += info.c & 0x10 ? "; state: 64-bit" : "; state: 32-bit";
    text += info.c & 0x20 ? "; security state: non-secure" : "; security state: secure";
    if (info.hasVmid) {
      // Only the values the packet announces overwrite the stored ones.
      m_Ctx.vmid = info.vmid;
      text += "; VMID: " + std::to_string(info.vmid);
    }
    if (info.hasContextId) {
      m_Ctx.currentContextId = info.contextId;
      text += "; ContextID: " + std::to_string(info.contextId);
    }
    m_Strategy.createInfoEventforContext(m_Ptr, m_Events, text);
    // A second event is created only when a context ID arrived.
    if (info.hasContextId) m_Strategy.createSoftwareContextEventforETMContextID(m_Ptr, m_Events);
  }

  [[gnu::noinline]] std::size_t context(std::uint8_t h) {
    if (h == 0x80) {
      // 0x80 has no payload, so the event reports the stored VMID and context ID.
      m_Strategy.createInfoEventforContext(m_Ptr, m_Events,
                                           "Context packet - ETM; VMID: " + std::to_string(m_Ctx.vmid) +
                                               "; ContextID: " + std::to_string(m_Ctx.currentContextId));
      done(1, KindContext);
      return 1;
    }
    std::size_t off = 1;
    ContextInfo info;
    if (!contextInfo(off, info)) return 0;
    if (m_Debug) packetLine("Context");
    applyContext(info);
    done(off, KindContext);
    return off;
  }

  std::size_t exactMatch(std::uint8_t h) {
    // Copied before targetAddress enters it into the history again.
    const AddressEntry entry = m_Ctx.addressHistory[h & 3];
    if (m_Debug) test("Exact Match Address packet - address=0x" + hexText(entry.address));
    targetAddress(entry.address, entry.instructionSet);
    done(1, KindExactMatch);
    return 1;
  }

  void countCycles(std::uint32_t count) {
    // The trace-info threshold is added to each count; with a count of 5 and a threshold of 0x10,
    // 0x15 is added to the total.
    m_Ctx.lastCycleCount = count + m_Ctx.cycleCountThreshold;
    m_Ctx.cycleCountTotal += m_Ctx.lastCycleCount;
  }

  // Commits carried by a cycle-count packet; only when TRCIDR0.COMMOPT is 0.
  void cycleCountCommit(std::uint32_t count) {
    // Callers check commitOption1 first; format 2 and format 3 still print their commit value when
    // it is set.
    m_Ctx.commitCount = count;
    m_Queue.commit(m_Ctx, m_Events, count);
  }

  std::string cycleText(unsigned format) const {
    return "Cycle Count " + std::to_string(format) + " packet - cyclecount=0x" + hexText(m_Ctx.lastCycleCount) +
           "; cyclecount_total=0x" + hexText(m_Ctx.cycleCountTotal);
  }

  [[gnu::noinline]] std::size_t cycleCountFormat1(std::uint8_t h) {
    std::size_t off = 1;
    std::uint64_t commitField = 0;
    // When commitOption1 is false, a commit field comes before the cycle count.
    const bool carriesCommit = !m_Ctx.commitOption1;
    if (carriesCommit && !field(off, commitField, 5)) return 0;
    std::uint32_t count = 0;
    // Only 0x0E carries a count; 0x0F leaves the cycle values as they were.
    if (h == 0x0E && !cycleCount(off, count)) return 0;
    if (h == 0x0E) countCycles(count);
    if (m_Debug) test(cycleText(1) + (carriesCommit ? "; committed elements=" + std::to_string(commitField) : ""));
    if (carriesCommit) cycleCountCommit(static_cast<std::uint32_t>(commitField));
    done(off, KindCycleCountFormat1);
    return off;
  }

  [[gnu::noinline]] std::size_t cycleCountFormat2(std::uint8_t h) {
    if (!have(2)) return 0;
    const std::uint8_t b = at(1);
    countCycles(b & 0x0F);
    const std::uint32_t high = b >> 4;
    // The low nibble is the count and the high nibble the commit value. 0x0C with 0x32 commits 4,
    // while 0x0D measures from maxSpeculationDepth: high 3 with depth 32 commits 20.
    const std::uint32_t committed = (h & 1) ? high + m_Ctx.maxSpeculationDepth - 15 : high + 1;
    if (m_Debug) test(cycleText(2) + "; committed elements=" + std::to_string(committed));
    if (!m_Ctx.commitOption1) cycleCountCommit(committed);
    done(2, KindCycleCountFormat2);
    return 2;
  }

  [[gnu::noinline]] std::size_t cycleCountFormat3(std::uint8_t h) {
    countCycles(h & 3);
    // Bits 0-1 are the count and bits 2-3 the commit value minus one, so 0x1E counts 2 and commits
    // 4.
    const std::uint32_t committed = ((h >> 2) & 3u) + 1;
    if (m_Debug) test(cycleText(3) + "; committed elements=" + std::to_string(committed));
    if (!m_Ctx.commitOption1) cycleCountCommit(committed);
    done(1, KindCycleCountFormat3);
    return 1;
  }

  [[gnu::noinline]] std::size_t qPacket(std::uint8_t h) {
    const unsigned type = h & 0x0F;
    std::size_t off = 1;
    bool hasAddress = true;
    std::uint64_t address = 0;
    std::uint8_t is = 0;
    // The low nibble picks the address form: 0-2 take a history entry, 5/6 a short IS0/IS1
    // address, 10/11 a 32-bit one, and 12 no address. Type 15 has neither an address nor a count,
    // and any other type is unknown.
    switch (type) {
      case 0:
      case 1:
      case 2:
        address = m_Ctx.addressHistory[type].address;
        is = m_Ctx.addressHistory[type].instructionSet;
        break;
      case 5:
      case 6:
        is = type == 6;
        if (!addressField(off, 1, is, address)) return 0;
        break;
      case 10:
      case 11:
        is = type == 11;
        if (!addressField(off, 4, is, address)) return 0;
        break;
      case 12:
      case 15:
        hasAddress = false;
        break;
      default:
        return unknown(h);
    }
    std::uint64_t count = 0;
    const bool hasCount = type != 15;
    // The count follows the address field and is read before the history changes.
    if (hasCount && !field(off, count, 5)) return 0;
    if (hasAddress) ETM4_0DecoderContext::pushAddress(m_Ctx.addressHistory, AddressEntry{address, is});
    if (m_Debug)
      test("Q packet - " + (hasCount ? "count=" + std::to_string(count) : std::string("no count")) +
           (hasAddress ? "; address=0x" + hexText(address) : std::string()));
    m_Queue.pushQ(m_Ctx, m_Events, static_cast<std::uint32_t>(count), hasCount);
    // The packet's own address is where the program goes on after the Q element; else the next address packet.
    if (hasAddress) m_Queue.applyTargetAddress(m_Ctx, m_Events, address);
    done(off, KindQ);
    return off;
  }

  // Atom packet of header h: formats 1 to 5 push one element of their atoms, format 6 one element per atom.
  std::size_t atoms(std::uint8_t h) {
    const AtomHeader& atom = atomHeaders().of[h];
    if (m_Debug) traceAtoms(h, atom);
    if (atom.format != 6) {
      m_Queue.pushAtoms(m_Ctx, m_Events, atom.pattern, atom.count);
    } else {
      // Format 6 queues count-1 single E atoms and then the last atom; 0xE0 gives three E pushes
      // and one N.
      for (unsigned i = 0; i + 1 < atom.count; ++i) m_Queue.pushAtoms(m_Ctx, m_Events, 1, 1);
      m_Queue.pushAtoms(m_Ctx, m_Events, atom.pattern, 1);
    }
    // Formats 2 to 6 are reported as kinds offset from KindAtomFormat1.
    done(1, KindAtomFormat1 + atom.format - 1);
    return 1;
  }

  [[gnu::cold, gnu::noinline]] void traceAtoms(std::uint8_t h, const AtomHeader& atom) {
    if (atom.format == 1) {
      test(std::string("Atom Format 1 - ") + (atom.pattern ? "status E" : "status N"));
    } else if (atom.format != 6) {
      test("Atom Format " + std::to_string(atom.format) + " - " + atomStatus(atom.pattern, atom.count));
    } else {
      // Only 0xD4 and 0xF4 reach this branch from those ranges, since their pattern codes are
      // invalid.
      if ((h >= 0xD4 && h <= 0xD7) || h == 0xF4 || h == 0xF5) packetLine("Error in Atom Format 5");
      const bool lastN = atom.pattern == 0;
      test("Atom Format 6 - " + std::to_string(atom.count - (lastN ? 1 : 0)) +
           (lastN ? " E atoms were generated followed by an N atom" : " E atoms were generated"));
    }
  }
};

}  // namespace

void decodeInstructionTrace(const ContextPtr& context, ETM4Strategy& strategy, P0Queue& queue, EventList& events) {
  // The reader starts at the context's bufferStart. The consumed count that run() returns is not
  // used, because done() has already moved bufferStart past every reported packet.
  InstructionTraceDecoder decoder(context, strategy, queue, events);
  decoder.run();
  compactByteBuffer(*context);
}

}  // namespace ETM4_0
