#pragma once
// A CoreSight trace memory controller as the read-out sees it: an ETF with its trace RAM, or an ETR with its buffer
// in system memory at DBAHI:DBALO. It models the lock (LAR/LSR), the manual flush that stops capture (FFCR) with
// STS.TMCReady coming after a settable number of STS reads, and draining through RRD: four trace bytes per read
// (the first in bits 7:0) from RRP up to RWP, the whole buffer oldest first when it wrapped, then 0xFFFFFFFF.
// Internally locked: tests may look at it while the debug server serves.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace debugserver {

class TraceMemory {
 public:
  enum Kind { ETF, ETR };
  enum Offset : std::uint64_t {
    RSZ = 0x004,  // RAM size in words (RDP on an ETF)
    STS = 0x00C,
    RRD = 0x010,
    RRP = 0x014,
    RWP = 0x018,
    TRG = 0x01C,
    CTL = 0x020,
    MODE = 0x028,
    AXICTL = 0x110,
    DBALO = 0x118,
    DBAHI = 0x11C,
    FFCR = 0x304,
    LAR = 0xFB0,
    LSR = 0xFB4,
    DEVID = 0xFC8,
  };
  static constexpr std::uint32_t kUnlockKey = 0xC5ACCE55;
  static constexpr std::uint32_t kStatusFull = 1u << 0, kStatusReady = 1u << 2;

  // sizeWords: RAM depth of an ETF, RSZ of an ETR. Starts locked, capturing (CTL 1), empty.
  TraceMemory(Kind kind, std::uint32_t sizeWords);

  // The register names by byte offset, for a ComponentMap entry.
  static std::map<std::uint64_t, std::string> registerNames();

  std::uint32_t read(std::uint64_t offset);
  // `count` reads of one register in a row, as a piped read makes them.
  void readRepeatedly(std::uint64_t offset, std::uint64_t count, std::uint32_t* values);
  void write(std::uint64_t offset, std::uint32_t value);

  // The collected trace, oldest byte first, written from byte offset `start` of the buffer on. As many bytes as
  // the buffer holds (or more: only the newest are kept) make it full, with RWP at the oldest byte. The TMC is
  // capturing afterwards, as after a fresh capture.
  void load(const std::vector<std::uint8_t>& bytes, std::uint32_t start = 0);
  // The bytes of a file, as load; throws std::runtime_error when it cannot be read.
  void loadFile(const std::string& path, std::uint32_t start = 0);

  void setLocked(bool locked);
  // STS reads after the manual flush before TMCReady shows; -1: never. 0 (the default) stops at the flush.
  void setReadyAfterStatusReads(int reads);
  // RRD gives the end marker after this many words although data remains (RRP then stops short of RWP).
  void endDataAfterWords(std::uint64_t words);
  // RSZ (RDP) reads as this many words instead of the real size, as a misconfigured or faulty TMC would.
  void setReportedSize(std::uint32_t words);
  // ETR: base of the buffer in system memory (DBAHI:DBALO).
  void setBufferAddress(std::uint64_t address);

  bool locked() const;
  std::uint32_t value(std::uint64_t offset) const;

 private:
  std::uint64_t bufferBytes() const { return m_Buffer.size(); }
  // RRP and RWP hold byte offsets into the RAM on an ETF and system-memory addresses on an ETR.
  std::uint32_t pointer(std::uint64_t position) const;
  void stopCapture();
  std::uint32_t nextWord();
  std::uint32_t readLocked(std::uint64_t offset);

  mutable std::mutex m_Lock;
  Kind m_Kind;
  std::vector<std::uint8_t> m_Buffer;
  std::map<std::uint64_t, std::uint32_t> m_Values;
  bool m_Locked = true;
  bool m_Full = false;
  bool m_Capturing = true;
  bool m_FlushPending = false;
  int m_ReadyAfter = 0;
  int m_StatusReadsLeft = 0;
  std::uint64_t m_ReadPosition = 0;
  std::uint64_t m_WritePosition = 0;
  std::uint64_t m_DrainLeft = 0;  // bytes still to give through RRD
  std::uint64_t m_WordLimit = ~0ull;
  std::uint64_t m_WordsGiven = 0;
  std::uint64_t m_BufferAddress = 0;
  bool m_SizeReported = false;
  std::uint32_t m_ReportedSize = 0;
};

}  // namespace debugserver
