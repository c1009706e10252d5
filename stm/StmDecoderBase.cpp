/*
 * Implements the general, bounds-checked path of StmDecoderBase: nibble reads, the timestamp
 * formats, the one-, two- and three-nibble opcode trees, the ASYNC search and buffer compaction.
 * Each step reads into a copy of the position and writes it back only on Ok, so Incomplete
 * consumes nothing and the packet is retried whole once more bytes arrive. An Error records its
 * position and message through fail; decodeStreamGeneral then drops synchronisation, hunts for
 * ASYNC from there and reports the message.
 */
#include "stm/StmDecoderBase.h"

#include <algorithm>

namespace stm {

StmDecoderBase::StmDecoderBase(bool requireAsync, int timestampFormat)
    : m_Synchronized(!requireAsync), m_TimestampFormat(timestampFormat) {}

// decodeStreamGeneral restarts the ASYNC hunt from this position and passes the message to
// onDecodeError.
StmDecoderBase::Read StmDecoderBase::fail(std::uint64_t position, std::string message) {
  m_ErrorPosition = position;
  m_ErrorMessage = std::move(message);
  return Read::Error;
}

StmDecoderBase::Read StmDecoderBase::readNibblesByByte(std::uint64_t& position, unsigned count,
                                                       std::uint64_t& value) {
  const std::uint64_t end = position + count;
  // Incomplete leaves position as it was, so the same field can be retried later; a count of 0
  // yields 0.
  if (end > nibbleCount()) return Read::Incomplete;
  // Two nibbles per byte, the low one first: whole bytes are taken with their nibbles swapped.
  const std::uint8_t* bytes = m_Buffer.data();
  std::uint64_t k = position, result = 0;
  // An odd start takes the high nibble of its byte first. Example: bytes 0x21 0x43 from nibble 1
  // with count 3 give 0x2, then the swapped byte 0x34, so 0x234 with position 4.
  if (k & 1) result = bytes[k++ >> 1] >> 4;
  for (; k + 2 <= end; k += 2) {
    const unsigned byte = bytes[k >> 1];
    result = (result << 8) | ((byte & 0xFu) << 4) | (byte >> 4);
  }
  if (k < end) result = (result << 4) | (bytes[k >> 1] & 0xFu);
  position = end;
  value = result;
  return Read::Ok;
}

StmDecoderBase::Read StmDecoderBase::read16(std::uint64_t& position, std::uint64_t& value) {
  return readNibbles(position, 4, value);
}

StmDecoderBase::Read StmDecoderBase::read32(std::uint64_t& position, std::uint64_t& value) {
  return readNibbles(position, 8, value);
}

using detail::grayToBinary;

namespace {

// Value nibbles of a timestamp field of length nibble `length` (0 to 14).
unsigned timestampFieldNibbles(unsigned length) { return length == 13 ? 14 : length == 14 ? 16 : length; }

// A timestamp field of `count` (0 to 16) value nibbles in `word`: the value replaces the low-order nibbles and the
// others stay.
std::uint64_t mergeTimestampField(std::uint64_t word, std::uint64_t value, unsigned count) {
  // A full 16-nibble field replaces the whole word, which also avoids a shift by 64.
  if (count == 16) return value;
  if (count == 0) return word;
  // Example: word 0x1234, value 0xAB and count 2 give 0x12AB.
  return (word & (~std::uint64_t(0) << (4 * count))) | value;
}

}  // namespace

// A length nibble n, then n value nibbles (14 for n = 13, 16 for n = 14; 15 is malformed). The value replaces the
// low-order nibbles of `word` and keeps the others.
StmDecoderBase::Read StmDecoderBase::readTimestampField(std::uint64_t& position, std::uint64_t& word) {
  std::uint64_t p = position, length = 0;
  if (readNibbles(p, 1, length) != Read::Ok) return Read::Incomplete;
  // The error is reported at the length nibble.
  if (length == 15) return fail(position, "Invalid timestamp size");
  const unsigned count = timestampFieldNibbles(static_cast<unsigned>(length));
  std::uint64_t value = 0;
  if (readNibbles(p, count, value) != Read::Ok) return Read::Incomplete;
  word = mergeTimestampField(word, value, count);
  position = p;
  return Read::Ok;
}

StmDecoderBase::Read StmDecoderBase::readGrayTimestampField(std::uint64_t& position) {
  // The field replaces low-order nibbles of the Gray code, so the timestamp is converted to Gray
  // code first and back to binary after the merge; for example, 5 is Gray 7.
  std::uint64_t gray = m_Timestamp ^ (m_Timestamp >> 1);
  const Read result = readTimestampField(position, gray);
  if (result != Read::Ok) return result;
  m_Timestamp = grayToBinary(gray);
  return Read::Ok;
}

StmDecoderBase::Read StmDecoderBase::readTimestamp(std::uint64_t& position) {
  // Format 1 skips two nibbles and leaves the timestamp alone, 2 adds the field as a delta, 3
  // replaces low-order nibbles, and 4 does so on the Gray code. Any other value, including the 0
  // an unsupported version sets, is an error.
  switch (m_TimestampFormat) {
    case 1: {
      std::uint64_t skipped = 0;
      return readNibbles(position, 2, skipped);
    }
    case 2: {
      std::uint64_t delta = 0;
      const Read result = readTimestampField(position, delta);
      // The delta starts at 0, so only the field's value is added, and only on Ok.
      if (result == Read::Ok) m_Timestamp += delta;
      return result;
    }
    case 3:
      return readTimestampField(position, m_Timestamp);
    case 4:
      return readGrayTimestampField(position);
    default:
      return fail(position, "Invalid Timestamp format");
  }
}

StmDecoderBase::Read StmDecoderBase::readVersion(std::uint64_t& position) {
  std::uint64_t p = position, version = 0;
  if (readNibbles(p, 1, version) != Read::Ok) return Read::Incomplete;
  // Master and channel are cleared once the version nibble is present, even when the version is
  // then rejected.
  m_Master = 0;
  m_Channel = 0;
  if (version >= 5) {
    m_TimestampFormat = 0;
    return fail(position, "Not supported STP version");
  }
  // Versions 0 and 1 select format 1, and 2 to 4 the format of that number. A rejected version
  // leaves format 0, so every later timestamp fails until another version packet sets a format.
  m_TimestampFormat = version <= 1 ? 1 : static_cast<int>(version);
  position = p;
  return Read::Ok;
}

// Two header nibbles t1, t2 and a timestamp field in the packet's own encoding.
StmDecoderBase::Read StmDecoderBase::readTimePacket(std::uint64_t& position) {
  std::uint64_t p = position, t1 = 0, t2 = 0;
  if (readNibbles(p, 1, t1) != Read::Ok || readNibbles(p, 1, t2) != Read::Ok || p >= nibbleCount())
    return Read::Incomplete;
  Read result;
  // A nonzero t1 skips the field without touching the timestamp; otherwise t2 selects the format-3
  // or format-4 merge into the current timestamp.
  if (t1 != 0) {
    std::uint64_t discarded = 0;
    result = readTimestampField(p, discarded);
  } else if (t2 == 3) {
    result = readTimestampField(p, m_Timestamp);
  } else if (t2 == 4) {
    result = readGrayTimestampField(p);
  } else {
    return fail(position, "Invalid timestamp format");
  }
  // An error inside the field is moved to the packet's start, where the ASYNC hunt then begins.
  if (result == Read::Error) m_ErrorPosition = position;
  if (result == Read::Ok) position = p;
  return result;
}

StmDecoderBase::Read StmDecoderBase::decodeData(std::uint64_t& position, unsigned nibbles, bool timestamped,
                                                bool marker) {
  // The value precedes the optional timestamp. onData runs only once both are read, and it gets
  // the size in bits, such as 32 for 8 nibbles.
  std::uint64_t p = position, value = 0;
  if (readNibbles(p, nibbles, value) != Read::Ok) return Read::Incomplete;
  if (timestamped) {
    const Read result = readTimestamp(p);
    if (result != Read::Ok) return result;
  }
  position = p;
  onData(static_cast<std::uint8_t>(nibbles * 4), value, marker);
  return Read::Ok;
}

StmDecoderBase::Read StmDecoderBase::decodePacket(std::uint64_t& position) {
  std::uint64_t p = position, opcode = 0, value = 0;
  if (readNibbles(p, 1, opcode) != Read::Ok) return Read::Incomplete;
  // m_Opcode is set even if the packet proves Incomplete; the two- and three-nibble paths
  // overwrite it.
  m_Opcode = static_cast<std::uint32_t>(opcode);
  Read result = Read::Ok;
  switch (opcode) {
    case 0x0:
      break;
    case 0x1:
      if ((result = readNibbles(p, 2, value)) != Read::Ok) return result;
      // An 8-bit master replaces only the low byte, keeping a high byte that a 16-bit master
      // packet set, and it resets the channel.
      m_Master = static_cast<std::uint16_t>((m_Master & 0xFF00) | value);
      m_Channel = 0;
      break;
    case 0x2:
      if ((result = readNibbles(p, 2, value)) != Read::Ok) return result;
      m_Channel = 0;
      position = p;
      onError(1, static_cast<std::uint8_t>(value));
      return Read::Ok;
    case 0x3:
      if ((result = readNibbles(p, 2, value)) != Read::Ok) return result;
      m_Channel = static_cast<std::uint16_t>((m_Channel & 0xFF00) | value);
      break;
    case 0x4: case 0x5: case 0x6: case 0x7:
      // Opcodes 4 to 7 carry 2, 4, 8 or 16 nibbles; for example, opcode 6 gives 2 << 2 = 8
      // nibbles, a 32-bit value.
      result = decodeData(p, 2u << (opcode - 0x4), false, false);
      break;
    case 0x8: case 0x9: case 0xA: case 0xB:
      result = decodeData(p, 2u << (opcode - 0x8), true, true);
      break;
    case 0xC:
      result = decodeData(p, 1, false, false);
      break;
    case 0xD:
      result = decodeData(p, 1, true, true);
      break;
    case 0xE:
      if ((result = readTimestamp(p)) != Read::Ok) return result;
      position = p;
      onFlag();
      return Read::Ok;
    default:
      result = decodeTwoNibbleOpcode(p);
      break;
  }
  if (result == Read::Ok) position = p;
  return result;
}

StmDecoderBase::Read StmDecoderBase::decodeTwoNibbleOpcode(std::uint64_t& position) {
  std::uint64_t p = position, second = 0, value = 0;
  if (readNibbles(p, 1, second) != Read::Ok) return Read::Incomplete;
  // A second nibble of 0 leads to the three-nibble opcodes, which set m_Opcode themselves.
  if (second == 0) {
    position = p;
    return decodeThreeNibbleOpcode(position);
  }
  m_Opcode = 0xF0 | static_cast<std::uint32_t>(second);
  Read result = Read::Ok;
  switch (second) {
    case 0x1:
      if ((result = read16(p, value)) != Read::Ok) return result;
      m_Master = static_cast<std::uint16_t>(value);
      m_Channel = 0;
      break;
    case 0x2:
      if ((result = readNibbles(p, 2, value)) != Read::Ok) return result;
      m_Master = 0;
      m_Channel = 0;
      position = p;
      // Unlike the one-nibble error packet, this one also clears the master and reports kind 0.
      onError(0, static_cast<std::uint8_t>(value));
      return Read::Ok;
    case 0x3:
      if ((result = read16(p, value)) != Read::Ok) return result;
      m_Channel = static_cast<std::uint16_t>(value);
      break;
    case 0x4: case 0x5: case 0x6: case 0x7:
      result = decodeData(p, 2u << (second - 0x4), true, false);
      break;
    case 0x8: case 0x9: case 0xA: case 0xB:
      result = decodeData(p, 2u << (second - 0x8), false, true);
      break;
    case 0xC:
      result = decodeData(p, 1, true, false);
      break;
    case 0xD:
      result = decodeData(p, 1, false, true);
      break;
    case 0xE:
      position = p;
      onFlag();
      return Read::Ok;
    case 0xF: {
      // ASYNC: 19 more F nibbles, any number of further F nibbles, then a 0.
      const std::uint64_t afterOpcode = p;
      // With the opcode's two F nibbles these make the 21 the message names. A mismatch is
      // reported right after the opcode.
      for (int i = 0; i < 19; ++i, ++p) {
        if (p >= nibbleCount()) return Read::Incomplete;
        if (nibble(p) != 0xF) return fail(afterOpcode, "Expected 21 0xf's in a row.");
      }
      while (p < nibbleCount() && nibble(p) == 0xF) ++p;
      // Incomplete leaves the packet unread, so the run is scanned again from the opcode when more
      // bytes arrive.
      if (p >= nibbleCount()) return Read::Incomplete;
      if (nibble(p) != 0) return fail(afterOpcode, "ASYNC instr not 0 terminated.");
      ++p;
      break;
    }
  }
  if (result == Read::Ok) position = p;
  return result;
}

StmDecoderBase::Read StmDecoderBase::decodeThreeNibbleOpcode(std::uint64_t& position) {
  std::uint64_t p = position, third = 0, value = 0;
  if (readNibbles(p, 1, third) != Read::Ok) return Read::Incomplete;
  m_Opcode = 0xF00 | static_cast<std::uint32_t>(third);
  Read result = Read::Ok;
  switch (third) {
    case 0x0:
      if ((result = readVersion(p)) != Read::Ok) return result;
      break;
    case 0x1:
      if ((result = readTimestamp(p)) != Read::Ok) return result;
      break;
    case 0x2: case 0x3: {
      std::uint64_t length = 0;
      if (readNibbles(p, 1, length) != Read::Ok) return Read::Incomplete;
      // User data holds length + 1 nibbles, 1 to 16; length 3 gives 4 nibbles, reported as a
      // 16-bit value.
      if ((result = readNibbles(p, static_cast<unsigned>(length) + 1, value)) != Read::Ok) return result;
      if (third == 0x3 && (result = readTimestamp(p)) != Read::Ok) return result;
      position = p;
      onUserData(static_cast<std::uint8_t>(4 * (length + 1)), value);
      return Read::Ok;
    }
    case 0x4: case 0x5:
      if ((result = readTimePacket(p)) != Read::Ok) return result;
      if (third == 0x5 && (result = readTimestamp(p)) != Read::Ok) return result;
      break;
    case 0x6: case 0x7:
      if ((result = readNibbles(p, 2, value)) != Read::Ok) return result;
      if (third == 0x7 && (result = readTimestamp(p)) != Read::Ok) return result;
      position = p;
      onTrigger(static_cast<std::uint8_t>(value));
      return Read::Ok;
    case 0x8: case 0x9:
      if ((result = read32(p, value)) != Read::Ok) return result;
      if (third == 0x9 && (result = readTimestamp(p)) != Read::Ok) return result;
      position = p;
      onFrequency(static_cast<std::uint32_t>(value));
      return Read::Ok;
    case 0xA: case 0xB:
      if ((result = readNibbles(p, 2, value)) != Read::Ok) return result;
      if (third == 0xB && (result = readTimestamp(p)) != Read::Ok) return result;
      position = p;
      onXSync(static_cast<std::uint8_t>(value));
      return Read::Ok;
    default: {
      static const char digits[] = "0123456789abcdef";
      // third is 0 to 15 here, so the digit lookup stays in range; the error lies after the opcode
      // and reads, for example, as 0xf0c.
      return fail(p, std::string("Unsupported STM opcode 0xf0") + digits[third]);
    }
  }
  position = p;
  return Read::Ok;
}

bool StmDecoderBase::findAsync(std::uint64_t& position) {
  const std::uint64_t end = nibbleCount();
  unsigned run = 0;
  // The scan starts at the low nibble of the position's byte and counts the run afresh on each
  // call; the cap of 21 keeps long F runs from wrapping the counter.
  for (std::uint64_t k = (position >> 1) << 1; k < end; ++k) {
    const std::uint8_t n = nibble(k);
    if (n == 0xF) {
      if (run < 21) ++run;
    } else {
      if (n == 0 && run >= 21) {
        position = k + 1;
        ++m_PacketCount;
        return true;
      }
      run = 0;
    }
  }
  return false;
}

bool StmDecoderBase::decodeStreamGeneral() {
  for (;;) {
    // After an error the loop comes back here, so one call can resynchronise and then decode a
    // packet.
    if (!m_Synchronized) {
      std::uint64_t position = m_Position;
      if (!findAsync(position)) return false;
      m_Position = position;
      onSync();
      m_Synchronized = true;
    }
    const std::uint64_t length = nibbleCount();
    std::uint64_t position = m_Position;
    // With at most one nibble left, only a lone NULL packet can be whole; anything else waits for
    // more bytes.
    if (position + 1 >= length) {
      if (position < length && nibble(position) == 0) {
        m_Opcode = 0;
        m_Position = position + 1;
        ++m_PacketCount;
        return true;
      }
      return false;
    }
    // decodeStream has tried the fast path already: every packet here takes the general one.
    switch (decodePacket(position)) {
      case Read::Ok:
        m_Position = position;
        ++m_PacketCount;
        return true;
      case Read::Incomplete:
        return false;
      case Read::Error:
        // The hunt resumes from the error position, not after it.
        m_Synchronized = false;
        m_Position = m_ErrorPosition;
        onDecodeError(m_ErrorMessage.c_str());
        break;
    }
  }
}

void StmDecoderBase::compactBuffer() {
  std::uint64_t keepFrom = m_Position >> 1;
  if (!m_Synchronized) {
    // Only a trailing run of F nibbles can still become part of an ASYNC; 11 bytes of it hold 22 nibbles, more
    // than an ASYNC needs.
    const std::uint64_t start = (m_Position >> 1) << 1;
    std::uint64_t runStart = nibbleCount();
    while (runStart > start && nibble(runStart - 1) == 0xF) --runStart;
    // Keeps whichever is shorter: the trailing F run or the last 11 bytes. Example: 100 bytes
    // whose last 3 are 0xFF give runStart 194 and keepFrom 97, so three bytes stay; with no
    // trailing F the whole buffer goes.
    keepFrom = std::max<std::uint64_t>(runStart >> 1, m_Buffer.size() > 11 ? m_Buffer.size() - 11 : 0);
    keepFrom = std::max<std::uint64_t>(keepFrom, m_Position >> 1);
    // The dropped nibbles cannot start an ASYNC, so the position moves to the first kept byte.
    if (keepFrom > (m_Position >> 1)) m_Position = keepFrom << 1;
  }
  if (keepFrom == 0) return;
  m_Buffer.erase(m_Buffer.begin(), m_Buffer.begin() + static_cast<std::ptrdiff_t>(keepFrom));
  // Subtracting an even number of nibbles keeps the position's nibble parity.
  m_Position -= keepFrom << 1;
}

}  // namespace stm
