/*
 * Stands in for a target. Writes and memory reads are printed to standard output in hexadecimal
 * and report success, register reads do nothing, and piped reads report false.
 */
#include "target.access/TaProcessLogger.h"

#include <cstring>
#include <iomanip>
#include <iostream>

namespace vexaov {
namespace {

// The first 32-bit word of the caller's buffer (host order), reading no more bytes than the buffer holds: a
// 1- or 2-byte buffer gives its value.
std::uint32_t firstWord(const void* data, std::uint64_t accessSize, std::uint32_t count) {
  std::uint32_t word = 0;
  std::uint64_t size = accessSize * count;
  // The word starts at zero, so a null buffer or a zero size prints as 0.
  if (data) std::memcpy(&word, data, static_cast<std::size_t>(size < 4 ? size : 4));
  return word;
}

// "<keyword> 0x<address> data=0x<word> length=0x<size> mem_space <name>"; the stream's formatting is restored.
void printMemoryLine(const char* keyword, const ExtAddress& address, std::uint64_t accessSize, std::uint32_t count,
                     const void* data) {
  std::ostream& out = std::cout;
  // The caller's flags and fill are saved and restored, so hex mode and zero fill do not leak into
  // later output on std::cout.
  std::ios_base::fmtflags flags = out.flags();
  char fill = out.fill();
  // setw applies only to the next value, so address and word are padded to 8 digits. The length,
  // which is accessSize and not accessSize x count, is printed unpadded.
  out << keyword << " 0x" << std::hex << std::right << std::setfill('0') << std::setw(8) << address.getAddress()
      << " data=0x" << std::setw(8) << firstWord(data, accessSize, count) << " length=0x" << accessSize
      << " mem_space " << address.getMemorySpace() << std::endl;
  out.flags(flags);
  out.fill(fill);
}

}  // namespace

TaProcessLogger::TaProcessLogger() { ExtAddress::memorySpaceIds = {"internal-logger-mem-space"}; }

bool TaProcessLogger::writeMemory(const ExtAddress& address, std::uint64_t accessSize, std::uint32_t count,
                                  const void* data) {
  printMemoryLine("write_mem", address, accessSize, count, data);
  return true;
}

bool TaProcessLogger::readMemory(const ExtAddress& address, std::uint64_t accessSize, std::uint32_t count,
                                 void* data) {
  // The trailing blank lines "read_mem " up with "write_mem".
  printMemoryLine("read_mem ", address, accessSize, count, data);
  return true;
}

bool TaProcessLogger::readMemoryPiped(const ExtAddress&, std::uint64_t, std::uint32_t, void*) { return false; }

// "write_reg <register-space address> <value> mem_space <name>", both numbers in hexadecimal.
bool TaProcessLogger::writeRegister(const ExtAddress& registerSpace, std::uint64_t, std::uint32_t width,
                                    const void* value) {
  std::uint64_t number = 0;
  // A width of 8 or more prints the first 8 bytes, 4 to 7 the first 4, and smaller widths their
  // own bytes through firstWord. The offset is not printed.
  if (value && width >= 8) {
    std::memcpy(&number, value, 8);
  } else if (value && width >= 4) {
    std::uint32_t word = 0;
    std::memcpy(&word, value, 4);
    number = word;
  } else {
    number = firstWord(value, width, 1);
  }
  std::ostream& out = std::cout;
  std::ios_base::fmtflags flags = out.flags();
  out << "write_reg " << std::hex << registerSpace.getAddress() << " " << number << " mem_space "
      << registerSpace.getMemorySpace() << std::endl;
  out.flags(flags);
  return true;
}

// Returns true and leaves the value buffer untouched.
bool TaProcessLogger::readRegister(const ExtAddress&, std::uint64_t, std::uint32_t, void*) { return true; }

bool TaProcessLogger::readRegisterPiped(const ExtAddress&, std::uint64_t, std::uint32_t, std::uint32_t, void*) {
  return false;
}

}  // namespace vexaov
