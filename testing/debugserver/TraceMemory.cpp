/*
 * Simulates the trace memory controller as a byte buffer with a read and a write position, a map
 * of plainly stored register values, and flags for capture, fill, lock and a pending flush, all
 * guarded by one mutex. Each public entry point takes the lock and register reads go through
 * readLocked, so reads of STS and RRD change state: STS counts down to the end of capture after a
 * flush, and RRD advances the read position. load fills the buffer and restarts capture; the
 * flush, either at once or through the STS countdown, calls stopCapture, which fixes how many
 * bytes RRD may drain.
 */
#include "testing/debugserver/TraceMemory.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace debugserver {

// The size is cast to size_t before multiplying so that a large word count cannot overflow 32
// bits; sizeWords 0 gives an empty buffer, which nextWord and load both check for. CTL 1 matches
// the capturing state that m_Capturing starts in.
TraceMemory::TraceMemory(Kind kind, std::uint32_t sizeWords)
    : m_Kind(kind), m_Buffer(static_cast<std::size_t>(sizeWords) * 4, 0) {
  m_Values[CTL] = 1;
  m_Values[MODE] = 0;
}

std::map<std::uint64_t, std::string> TraceMemory::registerNames() {
  return {{RSZ, "RSZ"},       {STS, "STS"},     {RRD, "RRD"},     {RRP, "RRP"},   {RWP, "RWP"},
          {TRG, "TRG"},       {CTL, "CTL"},     {MODE, "MODE"},   {AXICTL, "AXICTL"}, {DBALO, "DBALO"},
          {DBAHI, "DBAHI"},   {FFCR, "FFCR"},   {LAR, "LAR"},     {LSR, "LSR"},   {DEVID, "DEVID"}};
}

// On an ETR the pointer is base plus offset, truncated to 32 bits: base 0x80000000 and position
// 0x10 read as 0x80000010.
std::uint32_t TraceMemory::pointer(std::uint64_t position) const {
  return static_cast<std::uint32_t>(m_Kind == ETR ? m_BufferAddress + position : position);
}

void TraceMemory::stopCapture() {
  m_Capturing = false;
  m_FlushPending = false;
  m_Values[CTL] = 0;
  // Draining starts at the oldest byte: RRP, or RWP once the buffer wrapped.
  if (m_Full) {
    m_ReadPosition = m_WritePosition;
    m_DrainLeft = bufferBytes();
  } else {
    m_DrainLeft = m_WritePosition >= m_ReadPosition ? m_WritePosition - m_ReadPosition
                                                    : bufferBytes() - m_ReadPosition + m_WritePosition;
  }
  // Restarts the count that m_WordLimit is checked against.
  m_WordsGiven = 0;
}

std::uint32_t TraceMemory::nextWord() {
  // The end marker is returned while still capturing, once fewer than 4 bytes remain (a trailing
  // partial word is never given), after the word limit, or for an empty buffer, which also keeps
  // the modulo below from dividing by zero.
  if (m_Capturing || m_DrainLeft < 4 || m_WordsGiven >= m_WordLimit || m_Buffer.empty()) return 0xFFFFFFFFu;
  std::uint32_t word = 0;
  const std::uint64_t size = bufferBytes();
  if (m_ReadPosition + 4 <= size) {
    // Most words lie whole before the end of the buffer: no wrap to compute per byte.
    const std::uint8_t* at = m_Buffer.data() + m_ReadPosition;
    word = static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
    m_ReadPosition += 4;
    // Keeps RRP within [0, size) so that the fast-path test above stays valid on the next call.
    if (m_ReadPosition == size) m_ReadPosition = 0;
  } else {
    // The word straddles the end: with size 16 and RRP 14 it takes bytes 14, 15, 0, 1 and leaves
    // RRP at 2.
    for (int b = 0; b < 4; ++b) word |= static_cast<std::uint32_t>(m_Buffer[(m_ReadPosition + b) % size]) << (8 * b);
    m_ReadPosition = (m_ReadPosition + 4) % size;
  }
  m_DrainLeft -= 4;
  ++m_WordsGiven;
  return word;
}

std::uint32_t TraceMemory::read(std::uint64_t offset) {
  std::lock_guard<std::mutex> guard(m_Lock);
  return readLocked(offset);
}

void TraceMemory::readRepeatedly(std::uint64_t offset, std::uint64_t count, std::uint32_t* values) {
  // The lock is held across all `count` reads so that no other access interleaves; `values` must
  // have room for `count` words.
  std::lock_guard<std::mutex> guard(m_Lock);
  for (std::uint64_t i = 0; i < count; ++i) values[i] = readLocked(offset);
}

std::uint32_t TraceMemory::readLocked(std::uint64_t offset) {
  switch (offset) {
    case LSR: return 0x1u | (m_Locked ? 0x2u : 0u);
    case RSZ: return m_SizeReported ? m_ReportedSize : static_cast<std::uint32_t>(bufferBytes() / 4);
    case STS:
      // Only a pending flush counts down, and a ready-after of -1 never stops. With ready-after 2,
      // the first two STS reads bring the count to 0 and still show capturing, and the third stops
      // capture and reports ready in that same read.
      if (m_FlushPending && m_ReadyAfter >= 0) {
        if (m_StatusReadsLeft == 0)
          stopCapture();
        else
          --m_StatusReadsLeft;
      }
      return (m_Full ? kStatusFull : 0u) | (m_Capturing ? 0u : kStatusReady);
    case RRD: return nextWord();
    case RRP: return pointer(m_ReadPosition);
    case RWP: return pointer(m_WritePosition);
    case DBALO: return static_cast<std::uint32_t>(m_BufferAddress);
    case DBAHI: return static_cast<std::uint32_t>(m_BufferAddress >> 32);
    // Other registers read back the last value written, or 0 if none was.
    default: {
      auto found = m_Values.find(offset);
      return found == m_Values.end() ? 0 : found->second;
    }
  }
}

void TraceMemory::write(std::uint64_t offset, std::uint32_t value) {
  std::lock_guard<std::mutex> guard(m_Lock);
  // LAR is honoured even while locked; any value other than kUnlockKey locks again.
  if (offset == LAR) {
    m_Locked = value != kUnlockKey;
    return;
  }
  if (m_Locked) return;  // a locked component ignores writes to its other registers
  // Writes to RRP, RWP and the other computed registers are stored here but do not change what
  // reads of them return.
  m_Values[offset] = value;
  // A write with both bits set counts as the flush only while capturing; with ready-after 0
  // capture stops at once.
  if (offset == FFCR && (value & 0x40) && (value & 0x1000) && m_Capturing) {
    m_FlushPending = true;
    m_StatusReadsLeft = m_ReadyAfter;
    if (m_ReadyAfter == 0) stopCapture();
  } else if (offset == DBALO) {
    // Each of DBALO and DBAHI replaces only its own half of the buffer address.
    m_BufferAddress = (m_BufferAddress & ~0xFFFFFFFFull) | value;
  } else if (offset == DBAHI) {
    m_BufferAddress = (m_BufferAddress & 0xFFFFFFFFull) | static_cast<std::uint64_t>(value) << 32;
  }
}

void TraceMemory::load(const std::vector<std::uint8_t>& bytes, std::uint32_t start) {
  std::lock_guard<std::mutex> guard(m_Lock);
  if (m_Buffer.empty()) return;
  const std::uint64_t size = bufferBytes();
  start = static_cast<std::uint32_t>(start % size);
  for (std::size_t i = 0; i < bytes.size(); ++i) m_Buffer[(start + i) % size] = bytes[i];
  // With size 16, 20 bytes from start 0 wrap around so that the last 16 remain, the buffer is
  // full, and RWP becomes 20 % 16 = 4, the position of the oldest kept byte.
  m_Full = bytes.size() >= size;
  // The trace was just captured: the TMC runs until the next flush stops it.
  m_Capturing = true;
  m_FlushPending = false;
  m_Values[CTL] = 1;
  m_ReadPosition = start;
  m_WritePosition = (start + bytes.size()) % size;
}

void TraceMemory::loadFile(const std::string& path, std::uint32_t start) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  load(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), start);
}

void TraceMemory::setLocked(bool locked) {
  std::lock_guard<std::mutex> guard(m_Lock);
  m_Locked = locked;
}

void TraceMemory::setReadyAfterStatusReads(int reads) {
  std::lock_guard<std::mutex> guard(m_Lock);
  m_ReadyAfter = reads;
}

void TraceMemory::endDataAfterWords(std::uint64_t words) {
  std::lock_guard<std::mutex> guard(m_Lock);
  m_WordLimit = words;
}

void TraceMemory::setReportedSize(std::uint32_t words) {
  std::lock_guard<std::mutex> guard(m_Lock);
  m_SizeReported = true;
  m_ReportedSize = words;
}

void TraceMemory::setBufferAddress(std::uint64_t address) {
  std::lock_guard<std::mutex> guard(m_Lock);
  m_BufferAddress = address;
}

bool TraceMemory::locked() const {
  std::lock_guard<std::mutex> guard(m_Lock);
  return m_Locked;
}

std::uint32_t TraceMemory::value(std::uint64_t offset) const {
  std::lock_guard<std::mutex> guard(m_Lock);
  auto found = m_Values.find(offset);
  return found == m_Values.end() ? 0 : found->second;
}

}  // namespace debugserver
