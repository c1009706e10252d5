/*
 * Decodes a data-trace byte stream into data-address and data-value events. decodeDataTrace
 * prepares the shared context, then runs a PacketReader that calls packet() for each header byte.
 * Each handler returns the bytes it used, or 0 when have() reports the packet is not complete yet,
 * and records the packet with done(length, kind). Address (P1) handlers push into a three-entry
 * address history, move the key, transfer index and address slot, and emit an address event. Value
 * (P2) handlers move the value slot and emit value events. The key and slot counters wrap at
 * moduli from the context; a modulus of zero is treated as 1.
 */
#include "etm40.decoder/ETM4PacketDecoder.h"
#include "etm40.decoder/ETM4PacketReader.h"

namespace ETM4_0 {
namespace {

// Kinds passed to done. P1 and P2 packets report their base plus the format number, so P1 format 3
// is reported as 51.
constexpr std::uint32_t kKindSuppression = 45, kKindUnnumberedMarker = 47, kKindP1 = 48, kKindP2 = 55,
                        kKindDroppedByte = 63;

// P1 format 1: the history entry, the key step (kKeyField: a key field follows) and the optional fields of each
// low header nibble.
constexpr int kKeyField = 100;
// Decoding rule for one P1 format-1 header. entry picks the history address whose upper bits are
// kept, keyStep is added to the key (or kKeyField means a key field is read), and slot and
// transfer say whether a slot field and a transfer byte follow.
struct Format1Row {
  std::uint8_t entry;
  int keyStep;
  bool slot, transfer;
};
// Indexed by the header's low nibble. For example, 0x7A selects row 10: its upper bits come from
// history entry 0 and a key field follows the address bytes.
constexpr Format1Row kFormat1[16] = {
    {0, -2, false, false},       {0, -1, false, false},       {0, 1, false, false},       {0, 2, false, false},
    {0, 3, false, false},        {1, 1, false, false},        {1, 2, false, false},       {1, 3, false, false},
    {2, 1, false, false},        {2, 2, false, false},        {0, kKeyField, false, false}, {1, kKeyField, false, false},
    {2, kKeyField, false, false}, {0, kKeyField, true, false}, {0, 1, false, true},        {0, kKeyField, true, true}};

// Data-trace packets: addresses (P1) and values (P2) of load and store transfers, with their keys and slots.
class DataTraceDecoder : public packets::PacketReader<DataTraceDecoder> {
 public:
  friend class PacketReader;
  static constexpr bool kDataTrace = true;
  using PacketReader::PacketReader;

  // The case ranges do not overlap, so the order of the cases does not matter. A return of 0
  // leaves the bytes for the next call.
  std::size_t packet(std::uint8_t h) {
    switch (h) {
      case 0x01:
        m_Strategy.createInfoEventforDataSyncMarker(m_Ptr, m_Events, true);
        done(1, kKindUnnumberedMarker);
        return 1;
      case 0x02:
        return timestamp(h);
      case 0x03:
        m_Strategy.createInfoEvent(
            m_Ptr, m_Events, "Suppression data trace packet - Some data trace has been lost to prevent a buffer overflow");
        done(1, kKindSuppression);
        return 1;
      case 0x04:
        m_Strategy.createInfoEventforEvent(m_Ptr, m_Events, 0xFF);
        done(1, KindEventTracing);
        return 1;
      case 0x05:
        done(1, kKindDroppedByte);
        return 1;
      case 0x20 ... 0x2F:
        return valueFormat1(h);
      case 0x60 ... 0x6F:
        return addressFromEntry(h, 4, 1);
      case 0x70 ... 0x7F:
        return addressFormat1(h);
      case 0x18 ... 0x1F:
        return valueFormat5Single(h);
      case 0x30 ... 0x37:
        return valueFormat2(h);
      case 0x38 ... 0x3F:
        return valueFormat5Double(h);
      case 0xF8 ... 0xFF:
        return addressFormat5(h);
      // A value packet with no payload bytes. Header bits 0-1 give a value word of 1 to 4, so 0x12
      // gives 3.
      case 0x10 ... 0x13:
        nextValueSlot();
        m_Ctx.dataValueWord = (h & 3u) + 1;
        valueEvent();
        done(1, kKindP2 + 4);
        return 1;
      case 0x14 ... 0x17:
        return addressFromEntry(h, 3, 2);
      case 0x40 ... 0x5F:
        return valueFormat3(h);
      case 0x80 ... 0xBF:
        return addressFromEntry(h, 2, 1);
      case 0xF6:
      case 0xF7:
        return addressFormat6(h);
      case 0xF5:
        return addressTopByte();
      default:
        return unknown(h);
    }
  }

 private:
  // Dispatches on the second byte. A trace-info byte (0x01) resets the history to three zero
  // entries, so later relative addresses start from zero. A byte with bits 0 and 4 set and bits
  // 5-7 clear is a numbered sync marker whose number is in bits 1-3: 0x15 gives marker 2. Every
  // other byte goes to skipZero.
  [[gnu::noinline]] std::size_t extension() {
    if (!have(2)) return 0;
    const std::uint8_t b = at(1);
    if (b == 0x00) return zeroRun(2);
    if (b == 0x01) {
      // Trace info: its third byte is not read.
      if (!have(3)) return 0;
      m_Ctx.dataAddressHistory.assign(3, AddressEntry{});
      done(3, KindTraceInfo);
      return 3;
    }
    if (b == 0x03 || b == 0x05) return discardOrOverflow(b);
    if ((b & 0x11) == 0x11 && (b & 0xE0) == 0) {
      m_Strategy.createInfoEventforNDataSyncMarker(m_Ptr, m_Events, (b >> 1) & 0x07, true);
      done(2, KindNumberedDataSyncMarkerDataTrace);
      return 2;
    }
    return skipZero();
  }

  // Adds step to the key modulo the key modulus. Adding the modulus before the final % keeps
  // negative steps in range: with modulus 4, key 0 and step -2, (0 + -2 + 4) % 4 = 2.
  std::uint32_t keyPlus(int step) const {
    const int modulus = m_Ctx.exceptionKeyModulus ? m_Ctx.exceptionKeyModulus : 1;
    return static_cast<std::uint32_t>((static_cast<int>(m_Ctx.dataKey % modulus) + step % modulus + modulus) % modulus);
  }
  std::uint32_t slotModulus() const { return m_Ctx.dataSlotModulus ? m_Ctx.dataSlotModulus : 1; }
  void nextAddressSlot() { m_Ctx.dataAddressSlot = (m_Ctx.dataAddressSlot + 1) % slotModulus(); }
  void nextValueSlot() { m_Ctx.dataValueSlot = (m_Ctx.dataValueSlot + 1) % slotModulus(); }
  void moveValueSlot(std::uint8_t step) { m_Ctx.dataValueSlot = (m_Ctx.dataValueSlot + step) % slotModulus(); }
  // The newest address goes to the front and resize(3) drops the oldest, so entries 0-2 are always
  // present for the handlers that index them.
  void pushAddress(std::uint64_t address) {
    auto& history = m_Ctx.dataAddressHistory;
    history.insert(history.begin(), AddressEntry{address, 0});
    history.resize(3);
    m_Ctx.dataAddress = address;
  }
  void addressEvent() { m_Strategy.createInfoEventforDataAddress(m_Ptr, m_Events); }
  void valueEvent() { m_Strategy.createInfoEventforDataValue(m_Ptr, m_Events); }

  // `bytes` bytes at `off`, least significant first.
  bool value(std::size_t& off, unsigned bytes, std::uint64_t& v) const {
    // On a short buffer, v and off are left unchanged and the caller returns 0.
    if (!have(off + bytes)) return false;
    v = 0;
    for (unsigned i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(at(off + i)) << (8 * i);
    off += bytes;
    return true;
  }

  // P1 formats 2, 3 and 4: a new address from a history entry chosen, with the key step, by header bits 0-1.
  std::size_t addressFromEntry(std::uint8_t h, unsigned format, std::size_t length) {
    // Header bits 0-1 choose the history entry. The value 3 reuses entry 0 but steps the key by 2
    // instead of 1.
    if (!have(length)) return 0;
    const unsigned aa = h & 3u;
    const std::uint64_t base = m_Ctx.dataAddressHistory[aa == 3 ? 0 : aa].address;
    std::uint64_t address = 0;
    // Format 2 takes bits 2-5 from the header and clears bits 0-1: h 0x94 on base 0x1000 gives
    // 0x1014. Format 3 replaces the low byte with the second byte. Format 4 takes bits 2-3 from
    // the header and sets bit 1: h 0x6C on base 0x1000 gives 0x100E.
    if (format == 2)
      address = (base & ~std::uint64_t(0x3F)) | (h & 0x3Cu);
    else if (format == 3)
      address = (base & ~std::uint64_t(0xFF)) | at(1);
    else
      address = (base & ~std::uint64_t(0x0D)) | (h & 0x0Cu) | 0x02u;
    pushAddress(address);
    m_Ctx.dataKey = keyPlus(aa == 3 ? 2 : 1);
    nextAddressSlot();
    // A new address starts a new transfer, so the index restarts at 0.
    m_Ctx.dataTransferIndex = 0;
    addressEvent();
    done(length, kKindP1 + format);
    return length;
  }

  [[gnu::noinline]] std::size_t addressFormat1(std::uint8_t h) {
    // The low nibble selects the table row. The bytes after the header are read in order: address
    // bytes, then the key field, the slot field and the transfer byte.
    const Format1Row& row = kFormat1[h & 0x0F];
    std::size_t off = 1;
    // Up to four bytes of 7 bits, a fifth of 4 bits that may announce four whole bytes.
    std::uint64_t bits = 0;
    unsigned n = 0;
    bool more = true;
    // Each byte adds 7 bits, from bit 0 upward, while bit 7 is set. Four such bytes cover bits
    // 0-27.
    for (; n < 4 && more; ++n) {
      if (!have(off + 1)) return 0;
      const std::uint8_t b = at(off++);
      bits |= static_cast<std::uint64_t>(b & 0x7F) << (7 * n);
      more = (b & 0x80) != 0;
    }
    // A fifth byte adds bits 28-31. If its bit 7 is set, four whole bytes follow and give bits
    // 32-63, bringing n to 9.
    if (more) {
      if (!have(off + 1)) return 0;
      const std::uint8_t b = at(off++);
      bits |= static_cast<std::uint64_t>(b & 0x0F) << 28;
      ++n;
      if (b & 0x80) {
        std::uint64_t high = 0;
        if (!value(off, 4, high)) return 0;
        bits |= high << 32;
        n += 4;
      }
    }
    std::uint64_t key = 0, slot = 0;
    if (row.keyStep == kKeyField && !field(off, key, 5)) return 0;
    if (row.slot && !field(off, slot, 5)) return 0;
    std::uint32_t index = 0;
    bool bigEndian = false;
    // In the transfer byte, bit 6 selects big-endian and bits 0-4 start the index. Each
    // continuation byte adds 7 more bits from bit 5 upward, stopping once the shift reaches 32.
    if (row.transfer) {
      if (!have(off + 1)) return 0;
      std::uint8_t b = at(off++);
      bigEndian = (b & 0x40) != 0;
      index = b & 0x1Fu;
      for (unsigned shift = 5; (b & 0x80) && shift < 32; shift += 7) {
        if (!have(off + 1)) return 0;
        b = at(off++);
        index |= static_cast<std::uint32_t>(b & 0x7F) << shift;
      }
    }
    // History bits from bit 8*n upward are kept: n = 2 keeps bits 16 and up. With all nine bytes
    // present, 8*n is at least 64, so nothing is kept and the 64-bit shift is avoided.
    const std::uint64_t kept = 8 * n >= 64 ? 0 : m_Ctx.dataAddressHistory[row.entry].address & (~std::uint64_t(0) << (8 * n));
    pushAddress(bits | kept);
    m_Ctx.dataBigEndian = bigEndian;
    const std::uint32_t modulus = m_Ctx.exceptionKeyModulus ? m_Ctx.exceptionKeyModulus : 1;
    // An explicit key is reduced modulo the key modulus. Otherwise the row's step is applied to
    // the current key.
    m_Ctx.dataKey = row.keyStep == kKeyField ? static_cast<std::uint32_t>(key % modulus) : keyPlus(row.keyStep);
    if (row.slot)
      m_Ctx.dataAddressSlot = static_cast<std::uint32_t>(slot);
    else
      nextAddressSlot();
    m_Ctx.dataTransferIndex = index;
    addressEvent();
    done(off, kKindP1 + 1);
    return off;
  }

  // Header bit 2 starts the next key, else the transfer continues.
  void missingAddress(bool newKey) {
    // Either starts a new transfer at index 0 with the next key, or keeps the key and moves to the
    // next index.
    if (newKey) {
      m_Ctx.dataTransferIndex = 0;
      m_Ctx.dataKey = keyPlus(1);
    } else {
      ++m_Ctx.dataTransferIndex;
    }
  }

  // Header bits 0-1 give 0 to 3 missing addresses, each of which emits an event flagged as
  // missing. A count of 0 still consumes the header byte.
  std::size_t addressFormat5(std::uint8_t h) {
    for (unsigned i = 0; i < (h & 3u); ++i) {
      missingAddress((h & 4u) != 0);
      nextAddressSlot();
      m_Ctx.dataAddressMissing = true;
      addressEvent();
    }
    done(1, kKindP1 + 5);
    return 1;
  }

  [[gnu::noinline]] std::size_t addressFormat6(std::uint8_t h) {
    std::size_t off = 1;
    std::uint64_t v = 0;
    if (!field(off, v, 5)) return 0;
    // Header bit 0 starts a new transfer, keyed by the number of the next address slot.
    if (h & 1u) {
      m_Ctx.dataTransferIndex = 0;
      m_Ctx.dataKey = (m_Ctx.dataAddressSlot + 1) % slotModulus();
    } else {
      ++m_Ctx.dataTransferIndex;
    }
    nextAddressSlot();
    // The slot field replaces the advanced slot only when it is within the slot modulus. Otherwise
    // the plain advance stands.
    if (v < slotModulus()) m_Ctx.dataAddressSlot = static_cast<std::uint32_t>(v);
    m_Ctx.dataAddressMissing = true;
    addressEvent();
    done(off, kKindP1 + 6);
    return off;
  }

  // Replaces only bits 56-63 of the current address, and of history entry 0, with the second byte.
  // It reports the same kind as format 6.
  std::size_t addressTopByte() {
    if (!have(2)) return 0;
    const std::uint64_t address = (m_Ctx.dataAddress & 0x00FFFFFFFFFFFFFFull) | static_cast<std::uint64_t>(at(1)) << 56;
    m_Ctx.dataAddress = address;
    m_Ctx.dataAddressHistory[0].address = address;
    addressEvent();
    done(2, kKindP1 + 6);
    return 2;
  }

  [[gnu::noinline]] std::size_t valueFormat1(std::uint8_t h) {
    // Value size in bytes by header bits 0-2: 0x25 reads 6 bytes. Codes 0 and 7 read no bytes,
    // giving a value of 0.
    static constexpr unsigned kSizes[8] = {0, 1, 2, 3, 4, 6, 8, 0};
    std::size_t off = 1;
    std::uint64_t slot = 0;
    const bool hasSlot = (h & 8u) != 0;
    if (hasSlot && !field(off, slot, 5)) return 0;
    std::uint64_t v = 0;
    if (!value(off, kSizes[h & 7u], v)) return 0;
    // A slot field outside the modulus is ignored, and the slot advances by one as if no field had
    // been given.
    if (hasSlot && slot < slotModulus())
      m_Ctx.dataValueSlot = static_cast<std::uint32_t>(slot);
    else
      nextValueSlot();
    m_Ctx.dataValueWord = v;
    valueEvent();
    done(off, kKindP2 + 1);
    return off;
  }

  // A value of `bytes` bytes whose slot moves by `step` (modulo the slot count).
  std::size_t steppedValue(unsigned bytes, std::uint8_t step, std::uint32_t format) {
    std::size_t off = 1;
    std::uint64_t v = 0;
    if (!value(off, bytes, v)) return 0;
    moveValueSlot(step);
    m_Ctx.dataValueWord = v;
    valueEvent();
    done(off, kKindP2 + format);
    return off;
  }

  // Format 2: the slot moves by 3 for codes 3 to 5, back by 1 for 6 and 7, else by 2.
  std::size_t valueFormat2(std::uint8_t h) {
    // With a slot modulus of 8, codes 6 and 7 step by 7, which is one back after the modulo.
    const unsigned code = h & 7u;
    return steppedValue(2, code >= 3 && code <= 5 ? 3 : code >= 6 ? static_cast<std::uint8_t>(slotModulus() - 1) : 2,
                        2);
  }

  // Format 3: the slot moves by code + 2, or by code - 8 (as an 8-bit quantity) when bit 3 is set.
  std::size_t valueFormat3(std::uint8_t h) {
    // h 0x4B has bit 3 set and code 3, giving -5. Cast to 8 bits this is a step of 251 before the
    // modulo. Bit 4 selects an 8-byte value over a 4-byte one.
    const int step = (h & 8u) ? static_cast<int>(h & 7u) - 8 : static_cast<int>(h & 7u) + 2;
    return steppedValue((h & 0x10u) ? 8 : 4, static_cast<std::uint8_t>(step), 3);
  }

  // Transfers whose addresses were not traced: the first address event says so.
  void missingAddresses(unsigned count) {
    // The missing flag is set once before the loop. Each missing transfer moves the index and the
    // address slot and emits its own address event.
    m_Ctx.dataAddressMissing = true;
    for (unsigned i = 0; i < count; ++i) {
      ++m_Ctx.dataTransferIndex;
      nextAddressSlot();
      addressEvent();
    }
  }

  std::size_t valueFormat5Single(std::uint8_t h) {
    std::size_t off = 1;
    std::uint64_t v = 0;
    // Header bit 2 selects an 8-byte value. Bits 0-1 plus one give 1 to 4 missing addresses,
    // emitted before the value.
    if (!value(off, (h & 4u) ? 8 : 4, v)) return 0;
    missingAddresses((h & 3u) + 1);
    nextValueSlot();
    m_Ctx.dataValueWord = v;
    valueEvent();
    done(off, kKindP2 + 5);
    return off;
  }

  std::size_t valueFormat5Double(std::uint8_t h) {
    std::size_t off = 1;
    std::uint64_t first = 0, second = 0;
    // Both 4-byte values must be present before any state changes. Codes 1-4 emit that many
    // missing addresses first.
    if (!value(off, 4, first) || !value(off, 4, second)) return 0;
    const unsigned code = h & 7u;
    if (code >= 1 && code <= 4) {
      for (unsigned i = 0; i < code; ++i) missingAddresses(1);
    }
    // Before the first value, the slot moves by 2 for code 5, by 3 for code 6 and by 1 otherwise.
    // The second value always takes the following slot.
    moveValueSlot(code == 5 ? 2 : code == 6 ? 3 : 1);
    m_Ctx.dataValueWord = first;
    valueEvent();
    nextValueSlot();
    m_Ctx.dataValueWord = second;
    valueEvent();
    done(off, kKindP2 + 5);
    return off;
  }
};

}  // namespace

void decodeDataTrace(const ContextPtr& context, ETM4Strategy& strategy, P0Queue& queue, EventList& events) {
  // Data-trace streams are decoded without waiting for an A-sync.
  context->hasASync = false;
  // The handlers index history entries 0-2 without checks, so a shorter history is padded here.
  if (context->dataAddressHistory.size() < 3) context->dataAddressHistory.resize(3);
  DataTraceDecoder decoder(context, strategy, queue, events);
  decoder.run();
  // Compacts the context's byte buffer once the reader stops. Bytes of an incomplete packet are
  // left for the next call.
  compactByteBuffer(*context);
}

}  // namespace ETM4_0
