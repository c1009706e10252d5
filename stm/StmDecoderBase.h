#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace stm {

// Decoder of a MIPI STP (version 2 opcode set) stream of 4-bit units. Each byte supplies its low nibble first;
// multi-nibble values are read most significant nibble first. `decodeStream` decodes at most one packet from the
// read position and reports it through the callbacks; the caller appends bytes to `m_Buffer`, calls
// `decodeStream` until it returns false, then `compactBuffer` once to drop the consumed bytes.
class StmDecoderBase {
 public:
  StmDecoderBase(bool requireAsync, int timestampFormat);
  virtual ~StmDecoderBase() = default;

  bool decodeStream() {
    // Almost every packet takes the fast path; the others, synchronisation and the end of the buffer go the
    // general way.
    std::uint64_t position = m_Position;
    if (m_Synchronized && (position >> 1) + kCommonPacketBytes <= m_Buffer.size() && decodeCommonPacket(position)) {
      m_Position = position;
      ++m_PacketCount;
      return true;
    }
    return decodeStreamGeneral();
  }
  // Looks for 21 or more F nibbles followed by a 0 from the low nibble of the byte holding `position`; on success
  // `position` is the nibble after the 0 and the packet count grows by one.
  bool findAsync(std::uint64_t& position);
  // Drops the bytes before the read position (keeping its parity). While hunting for ASYNC it keeps only the
  // trailing run of F nibbles that a later ASYNC could still complete, so garbage never accumulates.
  void compactBuffer();

 protected:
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
  std::uint64_t nibblesAt(std::uint64_t position) const {
    std::uint64_t word;
    std::memcpy(&word, m_Buffer.data() + (position >> 1), 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    return word >> ((position & 1) * 4);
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
    // The field is moved to the top nibbles; reversing all 16 nibbles brings it to the bottom, first nibble on top.
    std::uint64_t reversed = __builtin_bswap64(nibbles << (64 - 4 * count));
    return ((reversed & 0x0F0F0F0F0F0F0F0Full) << 4) | ((reversed >> 4) & 0x0F0F0F0F0F0F0F0Full);
  }
  // The same for 1 to 16 nibbles (16 as two loads); the buffer must hold 8 bytes from the byte of the last one.
  std::uint64_t takeNibbles(std::uint64_t& position, unsigned count) const {
    std::uint64_t value = 0;
    if (count == 16) {
      std::uint64_t low = 0;
      readFieldWord(position, 8, value);
      readFieldWord(position, 8, low);
      return (value << 32) | low;
    }
    readFieldWord(position, count, value);
    return value;
  }
  // The longest packet decodeCommonPacket takes is 35 nibbles, and its last load reads 8 bytes from the byte of
  // its last field: 32 bytes from the packet's first byte hold both.
  static constexpr std::size_t kCommonPacketBytes = 32;
  // decodeStream for the packets the fast path leaves.
  bool decodeStreamGeneral();
  // The packets of almost every stream (data, flag, master and channel, NULL) decoded without the checks for the
  // end of the buffer, which must hold kCommonPacketBytes from the packet's byte; false, with nothing changed, for
  // any other packet, a malformed timestamp or a whole-timestamp field, which the general path then decodes.
  bool decodeCommonPacket(std::uint64_t& position);
  // The timestamp after a timestamp field at `position` in the current format, into `timestamp`; false for a
  // malformed field or a format the general path reports.
  bool peekTimestamp(std::uint64_t& position, std::uint64_t& timestamp) const;
  // The end of a data or flag packet whose timestamp (if `timestamped`) is at `p`: `opcode` and the timestamp
  // become the current ones and `position` the nibble after the packet. False, with nothing changed, where
  // peekTimestamp leaves the packet to the general path.
  bool finishCommonPacket(std::uint32_t opcode, bool timestamped, std::uint64_t p, std::uint64_t& position);
  Read fail(std::uint64_t position, std::string message);
  // Decodes the packet at `position`; on Ok `position` is the nibble after it.
  Read decodePacket(std::uint64_t& position);
  Read decodeTwoNibbleOpcode(std::uint64_t& position);
  Read decodeThreeNibbleOpcode(std::uint64_t& position);
  Read decodeData(std::uint64_t& position, unsigned nibbles, bool timestamped, bool marker);

  std::uint64_t m_ErrorPosition = 0;
  std::string m_ErrorMessage;
};

}  // namespace stm
