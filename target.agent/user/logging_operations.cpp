// The logging agent operations: no target behind them. Writes are printed and remembered; a read returns the
// last value written, a DDR read the bytes last written (up to 200).
#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "target.agent/user/communication.h"

namespace {

// Every operation takes `lock` for its whole body on this one shared instance. `stored` backs
// memory and register accesses alike, so a register read returns the last memory write (already
// cut to its width) and the other way round. `address` is overwritten by the memory operations,
// ddrResOp1, ddrWrite and ddrRead, and it is what ddrReserve hands back; it starts at ~0.
struct LoggingState {
  std::mutex lock;
  std::uint64_t stored = 0;
  std::uint64_t address = ~0ull;
  std::uint64_t reserveSize = ~0ull;
  std::uint8_t width = 0;
  std::string registerName;
  // Only the first `keptCount` bytes of `kept` are valid; the count never exceeds 200.
  std::uint8_t kept[200] = {};
  std::size_t keptCount = 0;
  bool flag = false;
};

LoggingState& state() {
  static LoggingState s;
  return s;
}

std::atomic<bool> g_verbose{true};

// Keeps the low `width` bytes, e.g. 0x1122334455 with width 2 gives 0x4455. Widths of 8 or more
// return the value whole, which also avoids a 64-bit shift, undefined for a 64-bit type.
std::uint64_t cut(std::uint64_t value, std::uint8_t width) {
  return width >= 8 ? value : value & ((1ull << (8 * width)) - 1);
}

void printMemory(const char* keyword, std::uint64_t address, std::uint64_t value, std::uint8_t width) {
  if (!g_verbose) return;
  // Width 4 prints only the low 32 bits through the unsigned cast. Other widths print all 64 bits
  // with at least eight digits, and memWrite passes the uncut value, so a width-1 write of 0x1FF
  // prints 0x1FF while 0xFF is stored.
  if (width == 4)
    std::printf("%s 0x%llx data=0x%08x length=0x%hhx\n", keyword, static_cast<unsigned long long>(address),
                static_cast<unsigned>(value), width);
  else
    std::printf("%s 0x%llx data=0x%08llx length=0x%hhx\n", keyword, static_cast<unsigned long long>(address),
                static_cast<unsigned long long>(value), width);
  std::fflush(stdout);
}

// The kept DDR bytes printed as one value of `size` bytes (1, 2, 4 or 8), host order.
void printDdr(const char* keyword, std::uint64_t address, std::uint64_t size, const std::uint8_t* bytes) {
  if (!g_verbose) return;
  const auto a = static_cast<unsigned long long>(address);
  const auto n = static_cast<unsigned long long>(size);
  std::uint64_t value = 0;
  // Only sizes 1, 2, 4 and 8 are copied and printed; any other size returns before the flush and
  // prints nothing.
  if (size == 1 || size == 2 || size == 4 || size == 8) std::memcpy(&value, bytes, size);
  switch (size) {
    case 1: std::printf("%s 0x%llx data=0x%hhx length=0x%llx\n", keyword, a, static_cast<unsigned char>(value), n); break;
    case 2: std::printf("%s 0x%llx data=0x%04hx length=0x%llx\n", keyword, a, static_cast<unsigned short>(value), n); break;
    case 4: std::printf("%s 0x%llx data=0x%08x length=0x%llx\n", keyword, a, static_cast<unsigned>(value), n); break;
    case 8: std::printf("%s 0x%llx data=0x%016llx length=0x%llx\n", keyword, a, static_cast<unsigned long long>(value), n); break;
    default: return;
  }
  std::fflush(stdout);
}

int memWrite(std::uint64_t address, std::uint64_t value, std::uint8_t width) {
  LoggingState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  // Cutting here means a later wider read sees zeros above the written width.
  s.stored = cut(value, width);
  s.address = address;
  s.width = width;
  printMemory("write_mem", address, value, width);
  return 0;
}

// Returns `stored` whatever the address or width, without cutting it again to the read's width.
int memRead(std::uint64_t address, std::uint64_t* value, std::uint8_t width) {
  LoggingState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  *value = s.stored;
  s.address = address;
  s.width = width;
  printMemory("read_mem ", address, s.stored, width);
  return 0;
}

int regRead(const char* name, std::uint64_t* value) {
  LoggingState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  // A null name is recorded as an empty string.
  s.registerName = name ? name : "";
  *value = s.stored;
  return 0;
}

int regWrite(const char* name, std::uint64_t value) {
  LoggingState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  s.registerName = name ? name : "";
  s.stored = value;
  return 0;
}

// Answers with the last recorded address, ~0 if nothing has set one yet.
int ddrReserve(std::uint64_t size, std::uint64_t* address) {
  LoggingState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  *address = s.address;
  s.reserveSize = size;
  return 0;
}

int ddrResOp1(std::uint64_t address) {
  LoggingState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  s.address = address;
  return 0;
}

int ddrResOp2() {
  LoggingState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  s.flag = true;
  return 0;
}

int ddrWrite(std::uint64_t address, std::uint64_t size, const std::uint8_t* bytes) {
  LoggingState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  s.address = address;
  // Only the first 200 bytes are kept: a 300-byte write keeps 200, yet the printout still gets the
  // full size and the caller's bytes.
  s.keptCount = static_cast<std::size_t>(std::min<std::uint64_t>(size, sizeof s.kept));
  std::memcpy(s.kept, bytes, s.keptCount);
  printDdr("write_mem", address, size, bytes);
  return 0;
}

int ddrRead(std::uint64_t address, std::uint64_t size, std::uint8_t* bytes) {
  LoggingState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  s.address = address;
  s.reserveSize = size;
  // Copies min(size, keptCount) bytes. With 4 kept and a read of 8, bytes 4 to 7 of the caller's
  // buffer are left as they were.
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, s.keptCount));
  std::memcpy(bytes, s.kept, n);
  // Zero-padded to 8, so printDdr shows zeros rather than stale kept bytes past `n`.
  std::uint8_t shown[8] = {};
  std::memcpy(shown, s.kept, std::min<std::size_t>(n, 8));
  printDdr("read_mem", address, size, shown);
  return 0;
}

}  // namespace

// Aggregate initialisation is positional: each function fills the member of agent_operations at
// the same position.
const agent_operations logging_agent_operations = {memWrite, memRead,  regRead, regWrite, ddrReserve,
                                                   ddrResOp1, ddrResOp2, ddrWrite, ddrRead};

// Atomic, so printing can be switched while operations run; the print helpers read it outside the
// lock. It is on until switched off.
void logging_agent_set_verbose(bool on) { g_verbose = on; }
