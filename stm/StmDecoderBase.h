#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "stm/StmPacketTables.h"

namespace stm {

// Decoder of a MIPI STP (version 2 opcode set) stream of 4-bit units. Each byte supplies its low nibble first;
// multi-nibble values are read most significant nibble first. `decodeStream` decodes at most one packet from the
// read position and reports it through the callbacks; the caller appends bytes to `m_Buffer`, calls
// `decodeStream` until it returns false, then `compactBuffer` once to drop the consumed bytes.
class StmDecoderBase {
 public:
  StmDecoderBase(bool requireAsync, int timestampFormat);
  virtual ~StmDecoderBase() = default;

  bool decodeStream() { return decodeCommonPackets(*this, 1) == 1 || decodeStreamGeneral(); }
  // Decodes packets by the fast path while it takes them (almost every packet of a synchronised stream, up to the
  // last kCommonPacketBytes of the buffer), at most `limit`, and reports them to `handler`; the number decoded.
  // decodeStreamGeneral then decodes the packet it stopped at. `handler` is this decoder, or an object whose
  // onData and onFlag are the derived class's own, called directly: the packet loop then has them inline.
  template <class Handler>
  std::size_t decodeCommonPackets(Handler& handler, std::size_t limit = ~std::size_t(0)) {
    if (!m_Synchronized) return 0;
    // The timestamp format changes only on the general path: one loop per format.
    switch (m_TimestampFormat) {
      case 1:
        return decodeCommonRun<1>(handler, limit);
      case 2:
        return decodeCommonRun<2>(handler, limit);
      case 3:
        return decodeCommonRun<3>(handler, limit);
      case 4:
        return decodeCommonRun<4>(handler, limit);
      default:
        return decodeCommonRun<0>(handler, limit);
    }
  }
  // Looks for 21 or more F nibbles followed by a 0 from the low nibble of the byte holding `position`; on success
  // `position` is the nibble after the 0 and the packet count grows by one.
  bool findAsync(std::uint64_t& position);
  // Drops the bytes before the read position (keeping its parity). While hunting for ASYNC it keeps only the
  // trailing run of F nibbles that a later ASYNC could still complete, so garbage never accumulates.
  void compactBuffer();

 protected:
  // decodeStream for the packets the fast path leaves, and at the end of the buffer; false when it has no whole
  // packet.
  bool decodeStreamGeneral();

  virtual void onData(std::uint8_t size, std::uint64_t value, bool marker) = 0;
  virtual void onUserData(std::uint8_t size, std::uint64_t value) = 0;
  virtual void onTrigger(std::uint8_t id) = 0;
  virtual void onFrequency(std::uint32_t frequency) = 0;
  virtual void onFlag() = 0;
  virtual void onXSync(std::uint8_t value) = 0;
  virtual void onError(std::uint8_t kind, std::uint8_t code) = 0;
  virtual void onDecodeError(const char* message) = 0;
  virtual void onSync() {}

  // Outcome of reading part of a packet: done, the buffer ended first, or a malformed stream at `errorPosition`.
  enum class Read { Ok, Incomplete, Error };

  Read read16(std::uint64_t& position, std::uint64_t& value);
  Read read32(std::uint64_t& position, std::uint64_t& value);
  Read readTimestamp(std::uint64_t& position);
  Read readTimestampField(std::uint64_t& position, std::uint64_t& word);
  Read readGrayTimestampField(std::uint64_t& position);
  Read readVersion(std::uint64_t& position);
  Read readTimePacket(std::uint64_t& position);

  std::uint32_t m_PacketCount = 0;
  std::vector<std::uint8_t> m_Buffer;
  std::uint64_t m_Position = 0;
  bool m_Synchronized;
  std::uint64_t m_Timestamp = 0;
  std::uint16_t m_Master = 0;
  std::uint16_t m_Channel = 0;
  int m_TimestampFormat;
  std::uint32_t m_Opcode = 0;

 private:
  std::uint64_t nibbleCount() const { return static_cast<std::uint64_t>(m_Buffer.size()) * 2; }
  std::uint8_t nibble(std::uint64_t k) const { return (m_Buffer[k >> 1] >> ((k & 1) * 4)) & 0xF; }
  // The 15 or 16 nibbles from `position` in stream order, the first in the low 4 bits; the buffer must hold 8
  // bytes from the byte of the position.
  std::uint64_t nibblesAt(std::uint64_t position) const { return wordAt(position >> 1) >> ((position & 1) * 4); }
  // The 8 bytes from `byte` as a little-endian number.
  std::uint64_t wordAt(std::uint64_t byte) const {
    std::uint64_t word;
    std::memcpy(&word, m_Buffer.data() + byte, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    return word;
  }
  // Reads `count` (0 to 16) nibbles as one value, most significant first.
  Read readNibbles(std::uint64_t& position, unsigned count, std::uint64_t& value) {
    // Nibble n of the stream is bits 4n to 4n+3 of the bytes read as a little-endian number: a field of up to 15
    // nibbles is one load, its nibbles then put in reverse order. Near the end of the buffer, and for 16 nibbles,
    // the bytes are taken one by one.
    const std::uint64_t byte = position >> 1;
    if (count - 1u < 15u && byte + 8 <= m_Buffer.size()) {
      readFieldWord(position, count, value);
      return Read::Ok;
    }
    return readNibblesByByte(position, count, value);
  }
  Read readNibblesByByte(std::uint64_t& position, unsigned count, std::uint64_t& value);
  // A field of 1 to 15 nibbles at `position`, most significant first, read with one load: the buffer must hold 8
  // bytes from the byte of the position.
  void readFieldWord(std::uint64_t& position, unsigned count, std::uint64_t& value) const {
    value = fieldValue(nibblesAt(position), count);
    position += count;
  }
  // The value of the first `count` (1 to 16) nibbles of `nibbles` (stream order, first in the low 4 bits), most
  // significant first.
  static std::uint64_t fieldValue(std::uint64_t nibbles, unsigned count) {
    return detail::reverseNibbles(nibbles) >> (64 - 4 * count);
  }
  // The 16 nibbles from `position` in stream order, the first in the low 4 bits; the buffer must hold 16 bytes
  // from the byte of the position.
  std::uint64_t sixteenNibblesAt(std::uint64_t position) const {
    const std::uint64_t byte = position >> 1, shift = (position & 1) * 4;
    // An odd position takes its last nibble from the ninth byte: two shifts, so that neither is 64.
    return (wordAt(byte) >> shift) | ((wordAt(byte + 8) << 4) << (60 - shift));
  }
  // The longest packet decodeCommonPacket takes is 35 nibbles; its loads reach at most 17 bytes from the packet's
  // first byte (16 for a data value, 8 for the timestamp field after it): 32 bytes hold every one.
  static constexpr std::size_t kCommonPacketBytes = 32;
  // What the fast path keeps in registers from packet to packet: the read position, the packet count and the
  // timestamp (with its Gray code in format 4), each written to its member as it changes, never read back.
  struct CommonState {
    std::uint64_t position;
    std::uint32_t packets;
    std::uint64_t timestamp;
    std::uint64_t gray;
  };
  // decodeCommonPackets in format `Format`: a function of its own, whose few live values all stay in registers.
  template <int Format, class Handler>
  [[gnu::noinline]] std::size_t decodeCommonRun(Handler& handler, std::size_t limit);
  // The packets of almost every stream (data, flag, master and channel, NULL) decoded without the checks for the
  // end of the buffer, which must hold kCommonPacketBytes from the packet's byte; false, with nothing changed, for
  // any other packet, a malformed timestamp or a whole-timestamp field, which the general path then decodes.
  // `Format` is the timestamp format.
  template <int Format, class Handler>
  [[gnu::always_inline]] inline bool decodeCommonPacket(CommonState& state, Handler& handler);
  // The timestamp after the timestamp field at `position`, if `timestamped`, into `state`: `position` moves past
  // the field. False, with nothing changed, for a malformed field, a whole-timestamp field or a format the general
  // path reports. Without a branch on `timestamped`, which random packets make unpredictable.
  template <int Format>
  [[gnu::always_inline]] inline bool takeTimestamp(bool timestamped, std::uint64_t& position, CommonState& state);
  // The end of a packet of the fast path at `position`, once its callback has returned: a callback that throws
  // leaves the packet unread.
  bool endCommonPacket(CommonState& state, std::uint64_t position) {
    state.position = position;
    m_Position = position;
    m_PacketCount = ++state.packets;
    return true;
  }
  Read fail(std::uint64_t position, std::string message);
  // Decodes the packet at `position`; on Ok `position` is the nibble after it.
  Read decodePacket(std::uint64_t& position);
  Read decodeTwoNibbleOpcode(std::uint64_t& position);
  Read decodeThreeNibbleOpcode(std::uint64_t& position);
  Read decodeData(std::uint64_t& position, unsigned nibbles, bool timestamped, bool marker);

  std::uint64_t m_ErrorPosition = 0;
  std::string m_ErrorMessage;
};

template <int Format, class Handler>
std::size_t StmDecoderBase::decodeCommonRun(Handler& handler, std::size_t limit) {
  CommonState state{m_Position, m_PacketCount, m_Timestamp, m_Timestamp ^ (m_Timestamp >> 1)};
  std::size_t decoded = 0;
  while (decoded < limit && (state.position >> 1) + kCommonPacketBytes <= m_Buffer.size() &&
         decodeCommonPacket<Format>(state, handler)) {
    ++decoded;
  }
  return decoded;
}

template <int Format>
bool StmDecoderBase::takeTimestamp(bool timestamped, std::uint64_t& position, CommonState& state) {
  // All ones when the packet has a timestamp field, else zero.
  const std::uint64_t taken = std::uint64_t(0) - timestamped;
  if (Format == 1) {
    position += taken & 2;
    return true;
  }
  if (Format < 2 || Format > 4) return !timestamped;
  // The length nibble and the value nibbles come from one load; a field of 16 nibbles (a whole timestamp, rare)
  // is left to the general path, as is the malformed length 15. One test: the length nibble of a packet without
  // a timestamp is whatever follows it, often 14 or 15.
  const std::uint64_t field = nibblesAt(position);
  const unsigned length = field & 0xF;
  if ((length + 2) & (unsigned(timestamped) << 4)) return false;
  // 0 to 13 value nibbles, 14 for length 13; the value shifted twice, so that no shift is 64 for none.
  const unsigned count = length + (length == 13);
  const std::uint64_t value = (detail::reverseNibbles(field >> 4) >> (60 - 4 * count)) >> 4;
  const std::uint64_t kept = ~std::uint64_t(0) << (4 * count);
  // As readTimestamp: a delta, the low-order nibbles of the timestamp, or those of its Gray code. The Gray code
  // is kept as it is, so that the next packet does not wait for its conversion.
  std::uint64_t next;
  if (Format == 2) {
    next = state.timestamp + value;
  } else if (Format == 3) {
    next = (state.timestamp & kept) | value;
  } else {
    const std::uint64_t gray = (state.gray & kept) | value;
    state.gray = (gray & taken) | (state.gray & ~taken);
    next = detail::grayToBinary(gray);
  }
  state.timestamp = (next & taken) | (state.timestamp & ~taken);
  position += (1 + count) & taken;
  return true;
}

template <int Format, class Handler>
bool StmDecoderBase::decodeCommonPacket(CommonState& state, Handler& handler) {
  std::uint64_t p = state.position;
  const detail::CommonForm form = detail::kCommonForms.byFirstByte[nibblesAt(p) & 0xFF];
  p += form.opcodeNibbles;
  // Data first, by a test rather than a jump table: it is by far the most frequent kind. Its value is read as 16
  // nibbles whatever its size, which spares a branch on sizes that come in random order.
  if (form.kind == detail::CommonForm::Data) {
    const unsigned count = form.dataNibbles;
    const std::uint64_t value = fieldValue(sixteenNibblesAt(p), count);
    p += count;
    if (!takeTimestamp<Format>(form.timestamped, p, state)) return false;
    m_Opcode = form.opcode;
    m_Timestamp = state.timestamp;
    handler.onData(static_cast<std::uint8_t>(count * 4), value, form.marker);
    return endCommonPacket(state, p);
  }
  switch (form.kind) {
    case detail::CommonForm::Other:
      return false;
    case detail::CommonForm::Null:
      break;
    case detail::CommonForm::Master8:
      m_Master = static_cast<std::uint16_t>((m_Master & 0xFF00) | fieldValue(nibblesAt(p), 2));
      m_Channel = 0;
      p += 2;
      break;
    case detail::CommonForm::Channel8:
      m_Channel = static_cast<std::uint16_t>((m_Channel & 0xFF00) | fieldValue(nibblesAt(p), 2));
      p += 2;
      break;
    case detail::CommonForm::Flag:
      if (!takeTimestamp<Format>(form.timestamped, p, state)) return false;
      m_Opcode = form.opcode;
      m_Timestamp = state.timestamp;
      handler.onFlag();
      return endCommonPacket(state, p);
    case detail::CommonForm::Data:  // taken above
      break;
  }
  m_Opcode = form.opcode;
  return endCommonPacket(state, p);
}

}  // namespace stm
