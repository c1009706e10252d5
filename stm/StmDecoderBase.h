#pragma once
#include <cstdint>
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

  bool decodeStream();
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
  Read readNibbles(std::uint64_t& position, unsigned count, std::uint64_t& value);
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
