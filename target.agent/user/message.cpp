// Conversion of target-agent messages between host and wire form, and whole-message socket I/O.
#include <arpa/inet.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "target.agent/user/communication.h"

namespace agent {

// Copies the 4 bytes as they stand, with no swap: wire-form callers swap the result themselves.
// memcpy allows any alignment.
std::uint32_t messageLength(const std::uint8_t* message) {
  std::uint32_t length;
  std::memcpy(&length, message, 4);
  return length;
}

void putLength(std::uint8_t* message, std::uint32_t length) { std::memcpy(message, &length, 4); }

// Reads the field in host byte order at any offset; alignment does not matter.
std::uint64_t getField64(const std::uint8_t* message, std::size_t offset) {
  std::uint64_t value;
  std::memcpy(&value, message + offset, 8);
  return value;
}

void putField64(std::uint8_t* message, std::size_t offset, std::uint64_t value) {
  std::memcpy(message + offset, &value, 8);
}

}  // namespace agent

using namespace agent;

namespace {

const char* baseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// `to` and `from` must not overlap, since the start of `to` is written while the end of `from` is
// still unread; convertStmInPlace goes through a temporary for this reason.
void reverseCopy(std::uint8_t* to, const std::uint8_t* from, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) to[i] = from[size - 1 - i];
}

bool validWidth(std::uint8_t width) { return width == 1 || width == 2 || width == 4 || width == 8; }

// Checks a message's shape against its type: fixed part present, declared sizes consistent with the length,
// texts ending in a NUL inside the message. `host` tells in which byte order the 8-byte fields are stored.
int checkShape(const std::uint8_t* message, std::size_t length, bool host) {
  // `length` excludes the 4-byte prefix, so `end` points one past the last byte of the message.
  if (length < 1 || length > kMaxMessageLength) return -EINVAL;
  const std::uint8_t type = message[kTypeOffset];
  const std::uint8_t* end = message + kLengthSize + length;
  switch (type) {
    case kMemoryAccess:
      return length < kMemLength ? -EINVAL : 0;
    case kRegisterAccess:
      // The register name runs to the end of the message, and its last byte must be the NUL.
      return length < kRegFixedLength || end[-1] != 0 ? -EINVAL : 0;
    case kDdrResource:
      return length < kResLength ? -EINVAL : 0;
    case kDdrTransfer: {
      if (length < kDdrFixedLength) return -EINVAL;
      // The count is big-endian in wire form and is swapped before it is compared.
      std::uint64_t n = getField64(message, kDdrCount);
      if (!host) n = __builtin_bswap64(n);
      const std::uint8_t width = message[kDdrWidth];
      // validWidth is tested before the modulus, so a width of 0 never divides. Example: length 27
      // with a fixed part of 19 needs n = 8, and width 4 divides it.
      if (n != length - kDdrFixedLength || !validWidth(width) || n % width != 0) return -EINVAL;
      return 0;
    }
    case kStmTraffic:
      return length < kStmFixedLength ? -EINVAL : 0;
    case kStatus:
      if (length < kStatusFixedLength) return -EINVAL;
      // A failure (nonzero code) must carry text ending in a NUL; a success may carry any trailing
      // bytes.
      if (message[kStatusCode] != 0 && (length == kStatusFixedLength || end[-1] != 0)) return -EINVAL;
      return 0;
    default:
      return -EINVAL;
  }
}

// Type 4 traffic is converted in place: the length and the 8-byte field at offset 6.
void convertStmInPlace(std::uint8_t* message) {
  // Swapping the length and reversing the field is its own inverse, so the same steps serve both
  // directions.
  std::uint32_t length;
  std::memcpy(&length, message, 4);
  length = __builtin_bswap32(length);
  std::memcpy(message, &length, 4);
  std::uint8_t field[8];
  reverseCopy(field, message + kStmField, 8);
  std::memcpy(message + kStmField, field, 8);
}

int convert(std::uint8_t* message, std::uint8_t** out, bool toWire, const char* function) {
  if (!message) return -EINVAL;
  std::uint32_t rawLength = messageLength(message);
  // A message going to the wire is in host form, so its raw length is already usable; an incoming
  // wire length is swapped first.
  const std::size_t length = toWire ? rawLength : __builtin_bswap32(rawLength);
  // Type 4 is handled before `out` is examined because it needs no destination. A non-null
  // destination only draws a warning and is never written. A type-4 message whose length is out of
  // range falls through to checkShape and is refused there.
  if (length >= 1 && length <= kMaxMessageLength && message[kTypeOffset] == kStmTraffic) {
    if (length < kStmFixedLength) return -EINVAL;
    if (out && *out)
      agent_print_error(function, __FILE__, __LINE__,
                        "destination should point to NULL for STM/KMSG operations\n\n");
    convertStmInPlace(message);
    return 0;
  }
  // Both directions refuse a null destination with -EINVAL, but only from-wire conversion prints
  // an error.
  if (!out) {
    if (!toWire)
      agent_print_error(function, __FILE__, __LINE__, "destination must not be null for mem/reg operations\n\n");
    return -EINVAL;
  }
  // The shape is checked before allocating, so the copy loops below stay inside `length`.
  int rc = checkShape(message, length, toWire);
  if (rc != 0) return rc;

  // The copy comes from malloc and the caller frees it with free. On any earlier failure `*out` is
  // left untouched.
  auto* copy = static_cast<std::uint8_t*>(std::malloc(length + kLengthSize));
  if (!copy) return -ENOMEM;
  // Swapping the raw length gives the other form in either direction.
  std::uint32_t swapped = __builtin_bswap32(rawLength);
  std::memcpy(copy, &swapped, 4);
  copy[kTypeOffset] = message[kTypeOffset];
  switch (message[kTypeOffset]) {
    case kMemoryAccess:
      copy[kMemOperation] = message[kMemOperation];
      copy[kMemWidthCode] = message[kMemWidthCode];
      reverseCopy(copy + kMemAddress, message + kMemAddress, 8);
      reverseCopy(copy + kMemData, message + kMemData, 8);
      std::memcpy(copy + kMemLength + kLengthSize, message + kMemLength + kLengthSize, length - kMemLength);
      break;
    case kRegisterAccess:
      reverseCopy(copy + kRegValue, message + kRegValue, 8);
      copy[kRegOperation] = message[kRegOperation];
      // kRegName - kLengthSize is the name's offset within the counted part, so this copies from
      // the name to the end.
      std::memcpy(copy + kRegName, message + kRegName, length - (kRegName - kLengthSize));
      break;
    case kDdrResource:
      copy[kResOperation] = message[kResOperation];
      reverseCopy(copy + kResFirst, message + kResFirst, 8);
      reverseCopy(copy + kResSecond, message + kResSecond, 8);
      std::memcpy(copy + kResLength + kLengthSize, message + kResLength + kLengthSize, length - kResLength);
      break;
    case kDdrTransfer: {
      copy[kDdrOperation] = message[kDdrOperation];
      reverseCopy(copy + kDdrCount, message + kDdrCount, 8);
      reverseCopy(copy + kDdrAddress, message + kDdrAddress, 8);
      const std::uint8_t width = message[kDdrWidth];
      copy[kDdrWidth] = width;
      const std::size_t n = length - kDdrFixedLength;
      // Each element is reversed on its own: width 4 turns 01..08 into 04 03 02 01 08 07 06 05.
      // checkShape made n a multiple of the width, so the last element fits.
      for (std::size_t i = 0; i < n; i += width) reverseCopy(copy + kDdrData + i, message + kDdrData + i, width);
      break;
    }
    case kStatus:
      copy[kStatusCode] = message[kStatusCode];
      // The status text is copied byte for byte, its NUL included.
      std::memcpy(copy + kStatusText, message + kStatusText, length - kStatusFixedLength);
      break;
  }
  *out = copy;
  return 0;
}

}  // namespace

int htonm(std::uint8_t* message, std::uint8_t** out) { return convert(message, out, true, __func__); }

int ntohm(std::uint8_t* message, std::uint8_t** out) { return convert(message, out, false, __func__); }

void agent_print_error(const char* function, const char* file, int line, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // vsnprintf cuts the text at 511 characters. No newline is added: the format must carry its own.
  std::fprintf(stderr, "[%s] [%s:%d] ERROR : %s", function, baseName(file), line, text);
  std::fflush(stderr);
}

void init_sock_library() {}

// The message must be in wire form: the total is the big-endian length plus the prefix.
// MSG_NOSIGNAL makes a vanished peer give an EPIPE error instead of raising SIGPIPE. Partial sends
// loop until every byte is out.
ssize_t sock_write(int sock, const std::uint8_t* wireMessage) {
  const std::size_t total = __builtin_bswap32(messageLength(wireMessage)) + kLengthSize;
  std::size_t sent = 0;
  while (sent < total) {
    ssize_t rc = ::send(sock, wireMessage + sent, total - sent, MSG_NOSIGNAL);
    if (rc < 0 && errno == EINTR) continue;
    // On failure the raw 0 or -1 is returned, not the count already sent, so callers treat <= 0 as
    // failure.
    if (rc <= 0) {
      int error = errno;
      AGENT_ERROR("\tonly %d of %zd bytes chunk sent (errno %d:%s)\n\n", static_cast<int>(rc),
                  static_cast<ssize_t>(total - sent), error, std::strerror(error));
      return rc;
    }
    sent += static_cast<std::size_t>(rc);
  }
  return static_cast<ssize_t>(sent);
}

// Interrupted reads are repeated. A would-block result only comes from the receive time-out of a blocking socket
// and counts as a failure, so that a silent peer cannot hold the reader for ever.
ssize_t sock_read(int sock, void* buffer, std::size_t count) {
  std::size_t got = 0;
  while (got < count) {
    ssize_t rc = ::recv(sock, static_cast<std::uint8_t*>(buffer) + got, count - got, 0);
    if (rc < 0 && errno == EINTR) continue;
    // An error returns -1 even after some bytes have arrived.
    if (rc < 0) return rc;
    // At end of file the short count is returned, which lets the caller tell a close before any
    // byte from a close midway.
    if (rc == 0) break;
    got += static_cast<std::size_t>(rc);
  }
  return static_cast<ssize_t>(got);
}

int recv_sock_message(int sock, std::uint8_t** message) {
  if (!message) return -EINVAL;
  *message = nullptr;
  std::uint8_t head[kLengthSize];
  ssize_t rc = sock_read(sock, head, kLengthSize);
  if (rc < 0) return -EIO;
  // Zero bytes of length means the peer closed cleanly between messages; 1 to 3 bytes is -EIO.
  if (rc == 0) return kPeerClosed;
  if (rc < static_cast<ssize_t>(kLengthSize)) return -EIO;
  std::uint32_t length;
  std::memcpy(&length, head, 4);
  length = __builtin_bswap32(length);
  // Checking the cap before malloc bounds the allocation a peer can request.
  if (length > kMaxMessageLength) return -EINVAL;
  auto* buffer = static_cast<std::uint8_t*>(std::malloc(length + kLengthSize));
  if (!buffer) return -ENOMEM;
  // The length prefix is kept in wire order, so the buffer is a whole wire message ready for
  // ntohm.
  std::memcpy(buffer, head, kLengthSize);
  rc = sock_read(sock, buffer + kLengthSize, length);
  // A short body frees the buffer and leaves `*message` null.
  if (rc != static_cast<ssize_t>(length)) {
    std::free(buffer);
    AGENT_ERROR("Unable to read the message content\n\n");
    return -EIO;
  }
  *message = buffer;
  return 0;
}
