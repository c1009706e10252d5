/*
 * Implements the target-access process over libbrq. The constructor checks the context names,
 * initialises the library, opens a TCP connection and a memory context, and reads the target's
 * memory-space names into ExtAddress::memorySpaceIds. Every access first calls requireConnected,
 * so it runs only on an object whose constructor finished. Memory accesses check the space name,
 * then call brq, turning each element's bytes around before writes and after reads when bigEndian
 * says so. Register accesses turn a space and an offset into one register number. Failures are
 * logged and thrown through fail, or thrown directly.
 */
#include "target.access/TaProcessBRQ.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "common/Log.h"

namespace vexaov {
namespace {

Log logger("vexa.ta.brq");

// Logs at ERROR and throws the same text, so callers get an exception rather than a false return.
[[noreturn]] void fail(const std::string& text) {
  logger.Get(text, logERROR);
  throw std::runtime_error(text);
}

// Reverses the bytes of each of `count` elements of `size` bytes.
void reverseElements(void* data, std::uint64_t size, std::uint64_t count) {
  // A null buffer or zero size leaves data untouched; otherwise each element is reversed on its
  // own, e.g. size 4 turns bytes 01 02 03 04 into 04 03 02 01.
  if (!data || size == 0) return;
  auto* bytes = static_cast<std::uint8_t*>(data);
  for (std::uint64_t i = 0; i < count; ++i) std::reverse(bytes + i * size, bytes + (i + 1) * size);
}

// Gives the value of one hex digit in either case, or -1 so that the caller can reject the text.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Control characters are shown as escapes, so that the error line says what was configured.
std::string printable(const std::string& name) {
  std::string out;
  for (unsigned char c : name) {
    // Bytes below 0x20 and DEL become \xNN, e.g. a tab prints as \x09; every other byte, including
    // those above 0x7F, passes through.
    if (c < 0x20 || c == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// A memory-space name that would change the command text is refused before anything is sent.
void checkMemorySpace(const std::string& name) {
  if (!brq_name_is_valid(name.c_str()))
    fail("Invalid memory space name \"" + printable(name) + "\": it must be non-empty, without blanks or control "
         "characters");
}

}  // namespace

TaProcessBRQ::TaProcessBRQ(std::string serverAddress, int port, std::string connection, std::string soc,
                           std::string core, std::string memorySpace, std::string endianness) {
  // All three context names are checked before libbrq is touched, so a bad name needs no cleanup.
  for (const std::string* name : {&connection, &soc, &core}) {
    if (!brq_name_is_valid(name->c_str()))
      fail("Invalid debug context name \"" + printable(*name) +
           "\": connection, SOC and core names must be non-empty, without blanks or control characters");
  }
  if (brq_init() != 0) fail("Cannot initialize libbrq");
  std::string url = "tcp://" + serverAddress + ":" + std::to_string(port);
  // A throw from the constructor skips the destructor, so each step undoes what came before it;
  // here only brq_init needs undoing.
  if (brq_connection_open(url.c_str(), &m_Connection) != 0) {
    m_Connection = nullptr;
    brq_cleanup();
    fail("Cannot open a connection to server");
  }
  // From here both the connection and the context may exist, so any throw, including one from
  // loadMemorySpaces, closes and frees them, cleans up the library and rethrows.
  try {
    if (brq_context_create(connection.c_str(), soc.c_str(), 3, core.c_str(), &m_Context) != 0 ||
        brq_context_connect(m_Connection, m_Context) != 0)
      fail("Cannot create memory context");
    m_MemorySpace = std::move(memorySpace);
    m_Connected = true;
    m_Endianness = std::move(endianness);
    loadMemorySpaces();
  } catch (...) {
    brq_connection_close(m_Connection);
    brq_context_free(m_Context);
    brq_cleanup();
    throw;
  }
}

// Releases only the handles that were set; a failed cleanup is logged, not thrown, since a
// destructor must not throw.
TaProcessBRQ::~TaProcessBRQ() {
  if (m_Connection) brq_connection_close(m_Connection);
  if (m_Context) brq_context_free(m_Context);
  if (brq_cleanup() != 0) logger.Get("Cannot cleanup libbrq", logERROR);
}

// The reply to "mem list-ms" is hex text of the names, each ended by a line feed.
void TaProcessBRQ::loadMemorySpaces() {
  brq_packet* reply = nullptr;
  // The whole load fails on a failed command, an odd reply length or any non-hex digit; no partial
  // list is stored.
  bool ok = brq_monitor_command(m_Connection, "mem list-ms", &reply) == 0;
  std::string text;
  if (ok) {
    const char* hex = brq_packet_data(reply);
    std::uint64_t length = brq_packet_length(reply);
    ok = length % 2 == 0;
    for (std::uint64_t i = 0; ok && i < length; i += 2) {
      // Two digits make one byte, e.g. "41" gives 4*16 + 1 = 65, the letter A.
      int high = hexDigit(hex[i]), low = hexDigit(hex[i + 1]);
      ok = high >= 0 && low >= 0;
      text += static_cast<char>(high * 16 + low);
    }
  }
  if (!ok) fail("Cannot load memory spaces.");
  std::vector<std::string> names;
  std::size_t start = 0;
  // Splits on line feeds, so "a\nb\n" gives a and b; an empty line gives an empty name.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    names.push_back(text.substr(start, end - start));
  // A last name without its line feed is kept.
  if (start < text.size()) names.push_back(text.substr(start));
  // Replaces the shared list used by every ExtAddress lookup, while the process is still being
  // built.
  ExtAddress::memorySpaceIds = names;
}

void TaProcessBRQ::requireConnected() const {
  if (!m_Connected) throw std::runtime_error("Invalid connection");
}

// Adds the offset in 4-byte words to the space base, e.g. DAPv6_DM_APB with base 0x100 and offset
// 8 gives 0x100 + 0x80000000 + 2 = 0x80000102; other spaces ignore the offset.
std::uint64_t TaProcessBRQ::registerNumber(const ExtAddress& registerSpace, std::uint64_t offset) {
  const std::string& space = registerSpace.getMemorySpace();
  if (space == "DAPv6_DM_APB") return registerSpace.getAddress() + 0x80000000ull + offset / 4;
  if (space == "DAPv5_DM_APB") return registerSpace.getAddress() + 0x10000ull + offset / 4;
  return registerSpace.getAddress();
}

bool TaProcessBRQ::writeMemory(const ExtAddress& address, std::uint64_t accessSize, std::uint32_t count,
                               const void* data) {
  requireConnected();
  // Handled before the name check because each recursive 4-byte write checks the name itself.
  if (accessSize == 8) {
    // Each 64-bit element goes out as two 32-bit writes, the low half at the lower address.
    if (!data) return false;
    ExtAddress at(address);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::uint32_t i = 0; i < count; ++i) {
      std::uint64_t element = 0;
      std::memcpy(&element, bytes + 8ull * i, 8);
      // Element 0x1122334455667788 sends 0x55667788 at the address, then 0x11223344 four bytes on;
      // each half is then reversed by its own call when bigEndian says so.
      std::uint32_t low = static_cast<std::uint32_t>(element), high = static_cast<std::uint32_t>(element >> 32);
      if (!writeMemory(at, 4, 1, &low)) return false;
      at.setAddress(at.getAddress() + 4);
      if (!writeMemory(at, 4, 1, &high)) return false;
      at.setAddress(at.getAddress() + 4);
    }
    return true;
  }
  checkMemorySpace(address.getMemorySpace());
  // The caller's buffer is reversed in place for the call and put back afterwards.
  void* buffer = const_cast<void*>(data);
  // The swap is undone before rc is checked, so the caller's buffer is back as given even when the
  // write fails.
  if (bigEndian()) reverseElements(buffer, accessSize, count);
  int rc = brq_mem_write(m_Connection, m_Context, address.getAddress(), address.getMemorySpace().c_str(),
                         static_cast<int>(accessSize), static_cast<int>(count), data);
  if (bigEndian()) reverseElements(buffer, accessSize, count);
  if (rc != 0) fail("Cannot write memory through BRQ");
  return true;
}

bool TaProcessBRQ::readMemoryWith(bool piped, const ExtAddress& address, std::uint64_t accessSize,
                                  std::uint32_t count, void* data) {
  requireConnected();
  checkMemorySpace(address.getMemorySpace());
  // Both read calls share one signature, so piped only picks which function runs.
  auto read = piped ? brq_mem_read_piped : brq_mem_read;
  int rc = read(m_Connection, m_Context, address.getAddress(), address.getMemorySpace().c_str(),
                static_cast<int>(accessSize), static_cast<int>(count), data);
  if (rc != 0) throw std::runtime_error("Cannot read memory through BRQ");
  // Bytes are turned only after a successful read; on failure the exception leaves the buffer as
  // brq left it.
  if (bigEndian()) reverseElements(data, accessSize, count);
  return true;
}

bool TaProcessBRQ::readMemory(const ExtAddress& address, std::uint64_t accessSize, std::uint32_t count,
                              void* data) {
  return readMemoryWith(false, address, accessSize, count, data);
}

bool TaProcessBRQ::readMemoryPiped(const ExtAddress& address, std::uint64_t accessSize, std::uint32_t count,
                                   void* data) {
  return readMemoryWith(true, address, accessSize, count, data);
}

bool TaProcessBRQ::writeRegister(const ExtAddress& registerSpace, std::uint64_t offset, std::uint32_t width,
                                 const void* value) {
  requireConnected();
  void* buffer = const_cast<void*>(value);
  // The value's bytes are reversed for the call whatever bigEndian says, then put back before the
  // result is checked.
  reverseElements(buffer, width, 1);
  int rc = brq_reg_write(m_Connection, m_Context, registerNumber(registerSpace, offset), static_cast<int>(width),
                         value);
  reverseElements(buffer, width, 1);
  if (rc != 0)
    throw std::runtime_error("Cannot write register " + std::to_string(registerSpace.getAddress()) + " through BRQ");
  return true;
}

bool TaProcessBRQ::readRegister(const ExtAddress& registerSpace, std::uint64_t offset, std::uint32_t width,
                                void* value) {
  requireConnected();
  int rc = brq_reg_read(m_Connection, m_Context, registerNumber(registerSpace, offset), static_cast<int>(width),
                        value);
  // The bytes are reversed after the call, even when it failed, before the error is thrown.
  reverseElements(value, width, 1);
  if (rc != 0)
    throw std::runtime_error("Cannot read register " + std::to_string(registerSpace.getAddress()) + " through BRQ");
  return true;
}

bool TaProcessBRQ::readRegisterPiped(const ExtAddress& registerSpace, std::uint64_t offset, std::uint32_t width,
                                     std::uint32_t count, void* data) {
  requireConnected();
  int rc = brq_reg_read_piped(m_Connection, m_Context, registerNumber(registerSpace, offset),
                              static_cast<int>(width), static_cast<int>(count), data);
  if (rc != 0) throw std::runtime_error("Cannot read memory through BRQ");
  // Here each of count elements of width bytes is reversed, and only for a big-endian target.
  if (bigEndian()) reverseElements(data, width, count);
  return true;
}

}  // namespace vexaov
