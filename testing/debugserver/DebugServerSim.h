#pragma once
// A simulated debug server for tests: listens on a loopback port, speaks the GDB remote serial protocol (framing,
// checksums, '+'/'-' acknowledgements) and answers the monitor commands of the target-access client against a
// simulated target: named memory spaces over a sparse memory, a register map, read queues for FIFO registers, and
// a log of every write in arrival order. Faults can be injected into the next exchanges.
//
// It also answers the few packets gdb sends when it attaches with "target remote", so that gdb itself can be
// pointed at it and the packets it sends compared with ours.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <ostream>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <memory>

#include "testing/debugserver/ComponentMap.h"
#include "testing/debugserver/TraceMemory.h"

namespace debugserver {

// One write the simulated target received.
struct Access {
  enum Kind { Memory, Register };
  Kind kind;
  std::string space;  // memory space; empty for a register
  std::uint64_t address;
  int size;  // element size of a memory write, width of a register write
  std::vector<std::uint8_t> bytes;  // as received, in order

  bool operator==(const Access& other) const {
    return kind == other.kind && space == other.space && address == other.address && size == other.size &&
           bytes == other.bytes;
  }
};

inline std::ostream& operator<<(std::ostream& out, const Access& a) {
  out << (a.kind == Access::Memory ? "mem " : "reg ") << a.space << " 0x" << std::hex << a.address << std::dec << " size "
      << a.size << " bytes";
  for (auto b : a.bytes) out << ' ' << std::hex << static_cast<int>(b) << std::dec;
  return out;
}

class DebugServerSim {
 public:
  // Starts listening on 127.0.0.1 at a free port; throws std::runtime_error when it cannot.
  DebugServerSim();
  ~DebugServerSim();
  DebugServerSim(const DebugServerSim&) = delete;
  DebugServerSim& operator=(const DebugServerSim&) = delete;

  std::uint16_t port() const { return m_Port; }
  std::string url() const;  // "tcp://127.0.0.1:<port>"

  // --- the simulated target
  // Memory spaces the server knows; "mem list-ms" answers them one per line, each ended by a line feed.
  void setMemorySpaces(std::vector<std::string> names);
  // Replaces the text of the "mem list-ms" reply (before its hex encoding), e.g. to leave out the last line feed.
  void setMemorySpaceListing(std::string text);
  // Byte order of register values in piped register reads and FIFO reads (memory is kept byte by byte).
  void setBigEndian(bool big);
  void setMemory(const std::string& space, std::uint64_t address, const std::vector<std::uint8_t>& bytes);
  std::vector<std::uint8_t> memory(const std::string& space, std::uint64_t address, std::size_t size) const;
  void setRegister(std::uint64_t number, std::uint64_t value);
  std::uint64_t registerValue(std::uint64_t number) const;
  // Values handed out one per element by piped reads of that register or memory word, before its plain value.
  void queueRegisterReads(std::uint64_t number, std::vector<std::uint64_t> values);
  void queueMemoryReads(const std::string& space, std::uint64_t address, std::vector<std::uint64_t> values);

  // Hardware blocks with register maps (ComponentMap.h). Every write is also logged by block and register name,
  // one entry per 32-bit word: a 64-bit value arrives as its low half, then its high half.
  void addComponent(Component component);
  // The value a read of that register returns from now on.
  void setComponentRegister(const std::string& component, const std::string& name, std::uint32_t value);
  // Writes to that register are answered with an error and change nothing.
  void refuseWrites(const std::string& component, const std::string& name);
  std::vector<NamedWrite> namedWrites() const;
  // A trace memory controller placed as a block named `name` (its registers named as in TraceMemory): reads and
  // writes of its registers, plain or piped, go to `tmc`.
  void addTraceMemory(const std::string& name, const std::string& space, std::uint64_t base,
                      std::shared_ptr<TraceMemory> tmc);

  std::vector<Access> writes() const;
  // Monitor command texts in arrival order, decoded from their hex form.
  std::vector<std::string> commands() const;
  // Every well-formed packet received, "$body#cc" exactly as it arrived, retransmissions included.
  std::vector<std::string> packets() const;
  std::string currentContext() const;
  bool contextConnected() const;
  int connectionsAccepted() const;
  // Waits until `count` packets have arrived; false on the time-out.
  bool waitForPackets(std::size_t count, int timeoutMs) const;

  // --- faults for the next exchanges
  void nakNextPackets(int count);                       // answer '-' instead of '+' (the packet is not handled)
  void corruptNextReplies(int count);                   // send the next reply `count` times with a wrong checksum
  void sendBeforeNextReply(std::string raw);            // stray bytes ahead of the next reply
  void consoleOutputBeforeNextReply(std::string text);  // an 'O' packet ahead of the next reply
  void closeInsteadOfNextReply();                       // hang up once the next packet is acknowledged
  void silenceInsteadOfNextReply();                     // acknowledge the next packet and never answer it
  void replaceNextReply(std::string body);              // answer the next packet with this body
  // Answers every monitor command with exactly this text with `body` from now on.
  void setReplyFor(const std::string& command, std::string body);
  void setRunLengthEncoding(bool on);                   // compress replies with '*' runs, as gdbserver does
  void failPipedRead(int k);                            // the k-th piped read from now on (1: the next) fails

 private:
  struct Reply {
    bool close = false;
    bool silent = false;
    std::string before;  // raw bytes sent first
    std::string body;
  };

  void run();
  void serve(int client);
  Reply handle(const std::string& body);
  std::string monitor(const std::string& text);
  std::string memoryRead(const std::vector<std::string>& words, bool piped);
  std::string registerRead(const std::vector<std::string>& words, bool piped);
  std::string memoryWrite(const std::vector<std::string>& words);
  std::string registerWrite(const std::vector<std::string>& words);
  static std::string frame(const std::string& body, bool corrupt, bool rle);
  std::vector<std::uint8_t> elementBytes(std::uint64_t value, int size) const;
  TraceMemory* traceMemoryAt(const Component* component) const;
  // False when this piped read is the one to fail.
  bool pipedReadAllowed();

  int m_Listener = -1;
  std::uint16_t m_Port = 0;
  std::atomic<bool> m_Stop{false};
  std::thread m_Thread;

  mutable std::mutex m_Lock;
  mutable std::condition_variable m_Arrived;
  std::vector<std::string> m_Spaces;
  bool m_ListingSet = false;
  std::string m_Listing;
  bool m_BigEndian = false;
  std::map<std::pair<std::string, std::uint64_t>, std::uint8_t> m_Memory;
  std::map<std::uint64_t, std::uint64_t> m_Registers;
  std::map<std::uint64_t, std::deque<std::uint64_t>> m_RegisterQueues;
  std::map<std::pair<std::string, std::uint64_t>, std::deque<std::uint64_t>> m_MemoryQueues;
  std::vector<Access> m_Writes;
  ComponentMap m_Components;
  std::vector<NamedWrite> m_NamedWrites;
  std::vector<std::string> m_Commands;
  std::vector<std::string> m_Packets;
  std::string m_Current;
  bool m_Connected = false;
  int m_Accepted = 0;

  int m_Naks = 0;
  int m_Corrupt = 0;
  std::string m_Stray;
  std::string m_Console;
  bool m_Close = false;
  bool m_Silence = false;
  bool m_Replace = false;
  std::string m_Replacement;
  std::map<std::string, std::string> m_FixedReplies;
  bool m_Rle = false;
  std::map<std::string, std::shared_ptr<TraceMemory>> m_TraceMemories;
  int m_PipedReadsToFailure = 0;
};

}  // namespace debugserver
