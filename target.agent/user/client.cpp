// The agent client: one process-wide agent socket, the settings of its connection and the last-error text, and one
// function per exchange of the protocol. Callers serialise whole exchanges with agent_client_mutex().
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "target.agent/user/communication.h"

using namespace agent;

namespace {

// The one agent socket, -1 while closed; each exchange checks it before sending.
int g_socket = -1;
agent_connection g_shared;
// Each setError replaces this text, truncated to 255 characters; agent_link_failed reads it to
// detect a dead link.
char g_lastError[256];
// Read only in agent_connect, so a new time-out applies from the next connection on.
std::atomic<int> g_timeoutMs{10000};

void setError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void setError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(g_lastError, sizeof g_lastError, format, args);
  va_end(args);
}

// A status text from the agent is stored as it is, never used as a format.
void setErrorText(const char* text) { std::snprintf(g_lastError, sizeof g_lastError, "%s", text); }

// Converted, received and calloc'ed messages are malloc-family memory, so they are released with
// free.
struct FreeDeleter {
  void operator()(std::uint8_t* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<std::uint8_t, FreeDeleter>;

// The wire's width code is the base-2 logarithm of the byte width: 4 gives 2; other widths give
// -1.
int widthCode(std::uint8_t width) {
  switch (width) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    default: return -1;
  }
}

// Converts a host-form request and sends it on the agent socket.
int sendRequest(std::uint8_t* host) {
  std::uint8_t* wire = nullptr;
  int rc = htonm(host, &wire);
  // Owned at once so the wire copy is freed on every return below.
  Buffer owned(wire);
  if (rc != 0 || !wire) {
    setError("Unknown type of message : %d", host[kTypeOffset]);
    return rc != 0 ? rc : -ENOMEM;
  }
  if (g_socket < 0) {
    setError("Invalid socket");
    return -1;
  }
  ssize_t sent = sock_write(g_socket, wire);
  if (sent < 0) {
    setError("Failed to send a message");
    return static_cast<int>(sent);
  }
  return 0;
}

// Receives one message and converts it to host form.
int receive(Buffer& host) {
  std::uint8_t* wire = nullptr;
  // Every receive failure, including a time-out or closed peer, becomes -EIO with the text
  // agent_link_failed looks for.
  int rc = recv_sock_message(g_socket, &wire);
  Buffer ownedWire(wire);
  if (rc != 0) {
    setError("Failed to receive a message from server");
    return -EIO;
  }
  std::uint8_t* converted = nullptr;
  rc = ntohm(wire, &converted);
  // Owned before the check, so even a failed conversion's buffer is freed by the caller's Buffer.
  host.reset(converted);
  if (rc != 0 || !converted) {
    setError("Failed to interpret message from network");
    return rc != 0 ? rc : -ENOMEM;
  }
  return 0;
}

// The result a status message carries.
int statusResult(const std::uint8_t* status) {
  // Code 0 is success; otherwise the agent's NUL-terminated text becomes the last error and the
  // caller gets -EINVAL.
  if (status[kStatusCode] == 0) return 0;
  setErrorText(reinterpret_cast<const char*>(status + kStatusText));
  return -EINVAL;
}

// Receives the echo of a request of `type`. A status in its place ends the exchange: `ended` is set and the
// status's result returned.
int receiveEcho(Buffer& echo, std::uint8_t type, bool& ended) {
  // Data-returning exchanges run request, echo of the same type, closing status; a status arriving
  // first means the agent ended the exchange early.
  ended = false;
  int rc = receive(echo);
  if (rc != 0) return rc;
  const std::uint8_t got = echo.get()[kTypeOffset];
  if (got == kStatus) {
    ended = true;
    return statusResult(echo.get());
  }
  if (got != type) {
    setError("Unexpected type of message : %d", got);
    return -EINVAL;
  }
  return 0;
}

void setTimeouts(int sock) {
  const int ms = g_timeoutMs.load();
  // 2500 ms gives {2 s, 500000 us}.
  timeval tv{ms / 1000, (ms % 1000) * 1000};
  ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);  // also bounds connect on Linux
}

}  // namespace

std::mutex& agent_client_mutex() {
  // Built on first call, which C++11 makes thread-safe, so it exists before any exchange locks it.
  static std::mutex mutex;
  return mutex;
}

agent_connection& agent_shared_connection() { return g_shared; }
void agent_set_timeout_ms(int milliseconds) { g_timeoutMs = milliseconds; }
const char* agent_last_error() { return g_lastError; }
int agent_socket() { return g_socket; }

void agent_connection::setAddress(const std::string& text) {
  // A recorded send or receive failure means the socket is dead; agent_link_failed then clears
  // that text, so it is acted on once.
  if (agent_link_failed() != 0) connected = false;
  // Only a changed address closes a live link; the same address keeps it.
  if (connected && text != address) {
    agent_close();
    connected = false;
  }
  address = text;
}

void agent_connection::setPort(int value) {
  if (agent_link_failed() != 0) connected = false;
  if (connected && value != port) {
    agent_close();
    connected = false;
  }
  port = value;
}

void agent_connection::close() {
  agent_close();
  connected = false;
}

bool agent_connection::connect() {
  if (agent_link_failed() != 0) connected = false;
  // agent_connect gives 0 only after the agent's opening status reported success.
  if (!connected) connected = agent_connect(address.c_str(), port) == 0;
  return connected;
}

int agent_connect(const char* address, int port) {
  // The socket library is started once per process, on the first connect.
  static bool started = false;
  if (!started) {
    init_sock_library();
    started = true;
  }
  if (g_socket >= 0) agent_close();
  g_socket = ::socket(AF_INET, SOCK_STREAM, 0);
  if (g_socket < 0) {
    setError("Error : Could not create socket");
    return 1;
  }
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(static_cast<std::uint16_t>(port));
  // A bounded copy: text over 65 characters is cut and then fails to parse.
  char text[66] = {};
  if (address) std::snprintf(text, sizeof text, "%s", address);
  // Null address, port outside 0..65535 and non-IPv4 text fail alike with the socket closed; local
  // failures return 1, not a negative code.
  if (!address || port < 0 || port > 0xFFFF || ::inet_pton(AF_INET, text, &peer.sin_addr) != 1) {
    setError("inet_pton error occured");
    agent_close();
    return 1;
  }
  int one = 1;
  if (::setsockopt(g_socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) != 0) {
    setError("TCP_NODELAY setsockopt error");
    agent_close();
    return 1;
  }
  setTimeouts(g_socket);
  if (::connect(g_socket, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
    setError("Error : connect Failed");
    agent_close();
    return 1;
  }
  // The agent greets each connection with a status, read here under the receive time-out set
  // above.
  return wait_reply();
}

void agent_close() {
  if (g_socket >= 0) ::close(g_socket);
  g_socket = -1;
}

int agent_link_failed() {
  // Also matches longer texts that contain these; any other error is left in place and 0 returned.
  if (std::strstr(g_lastError, "Failed to send a message") || std::strstr(g_lastError, "Failed to receive a message")) {
    g_lastError[0] = '\0';
    return -1;
  }
  return 0;
}

int wait_reply() {
  if (g_socket < 0) {
    setError("Invalid socket");
    return -EIO;
  }
  Buffer reply;
  int rc = receive(reply);
  if (rc != 0) return rc;
  // Every exchange ends with a status; anything else here is a protocol error.
  if (reply.get()[kTypeOffset] != kStatus) {
    setError("Unexpected type of message : %d", reply.get()[kTypeOffset]);
    return -EINVAL;
  }
  return statusResult(reply.get());
}

int send_mm_request(std::uint64_t address, std::uint64_t value, std::uint8_t width, std::uint8_t operation) {
  const int code = widthCode(width);
  if (code < 0) return -EINVAL;
  // Exactly prefix plus body: kMemData at 15 plus 8 bytes ends at 23.
  std::uint8_t host[kMemLength + kLengthSize] = {};
  putLength(host, kMemLength);
  host[kTypeOffset] = kMemoryAccess;
  // Operation 0 reads, 1 writes; the width travels as its code.
  host[kMemOperation] = operation;
  host[kMemWidthCode] = static_cast<std::uint8_t>(code);
  putField64(host, kMemAddress, address);
  putField64(host, kMemData, value);
  return sendRequest(host);
}

int send_reg_request(const char* name, std::uint64_t value, std::uint8_t operation) {
  if (!name) return -EINVAL;
  const std::size_t nameSize = std::strlen(name) + 1;
  // kRegFixedLength counts one name byte, hence -1: "pc" (3 bytes with NUL) gives length 13, a
  // 17-byte buffer, name ending at its last byte.
  const std::size_t length = kRegFixedLength - 1 + nameSize;
  // Refused before allocating, so an over-long name sends nothing.
  if (length > kMaxMessageLength) return -EINVAL;
  Buffer host(static_cast<std::uint8_t*>(std::calloc(length + kLengthSize, 1)));
  if (!host) return -ENOMEM;
  putLength(host.get(), static_cast<std::uint32_t>(length));
  host.get()[kTypeOffset] = kRegisterAccess;
  putField64(host.get(), kRegValue, value);
  host.get()[kRegOperation] = operation;
  std::memcpy(host.get() + kRegName, name, nameSize);
  return sendRequest(host.get());
}

int send_res_request(std::uint64_t first, std::uint64_t second, std::uint8_t operation) {
  std::uint8_t host[kResLength + kLengthSize] = {};
  putLength(host, kResLength);
  host[kTypeOffset] = kDdrResource;
  host[kResOperation] = operation;
  putField64(host, kResFirst, first);
  putField64(host, kResSecond, second);
  return sendRequest(host);
}

int send_ddr_request(std::uint64_t address, std::uint64_t count, const std::uint8_t* data, std::uint8_t width,
                     std::uint8_t operation) {
  // One piece per message, and a non-empty piece needs data; the DDR width goes as given, not as a
  // code.
  if (count > kDdrPiece || (count && !data)) return -EINVAL;
  const std::size_t length = kDdrFixedLength + count;
  Buffer host(static_cast<std::uint8_t*>(std::calloc(length + kLengthSize, 1)));
  if (!host) return -ENOMEM;
  putLength(host.get(), static_cast<std::uint32_t>(length));
  host.get()[kTypeOffset] = kDdrTransfer;
  host.get()[kDdrOperation] = operation;
  putField64(host.get(), kDdrCount, count);
  putField64(host.get(), kDdrAddress, address);
  host.get()[kDdrWidth] = width;
  if (count) std::memcpy(host.get() + kDdrData, data, count);
  return sendRequest(host.get());
}

int io_read(std::uint64_t address, std::uint64_t* value, std::uint8_t width) {
  if (g_socket < 0) {
    setError("Invalid socket");
    return -1;
  }
  int rc = send_mm_request(address, 0, width, 0);
  if (rc != 0) {
    setError("Failed to send a message !");
    return rc;
  }
  Buffer echo;
  bool ended;
  rc = receiveEcho(echo, kMemoryAccess, ended);
  // A status in place of the echo returns its result and leaves *value unchanged.
  if (rc != 0 || ended) return rc;
  if (value) *value = getField64(echo.get(), kMemData);
  // The closing status must be consumed too, or it would be read as the reply to the next request.
  return wait_reply();
}

int io_write(std::uint64_t address, std::uint64_t value, std::uint8_t width) {
  if (g_socket < 0) {
    setError("Invalid socket");
    return -1;
  }
  int rc = send_mm_request(address, value, width, 1);
  if (rc != 0) {
    setError("Failed to send a request");
    return rc;
  }
  // Writes get no echo: the status is the whole answer.
  return wait_reply();
}

int reg_read(const char* name, std::uint64_t* value) {
  if (g_socket < 0) {
    setError("Invalid socket");
    return -1;
  }
  int rc = send_reg_request(name, 0, 0);
  if (rc != 0) return rc;
  Buffer echo;
  bool ended;
  rc = receiveEcho(echo, kRegisterAccess, ended);
  if (rc != 0 || ended) return rc;
  if (value) *value = getField64(echo.get(), kRegValue);
  return wait_reply();
}

int reg_write(const char* name, std::uint64_t value) {
  if (g_socket < 0) {
    setError("Invalid socket");
    return -1;
  }
  int rc = send_reg_request(name, value, 1);
  return rc != 0 ? rc : wait_reply();
}

int ddr_reserve(std::uint64_t size, std::uint64_t* address) {
  if (g_socket < 0) {
    setError("Invalid socket");
    return -1;
  }
  // Size goes first and the caller's address, or 0 without one, second; the echo's second field
  // brings back the agent's address.
  int rc = send_res_request(size, address ? *address : 0, 0);
  if (rc != 0) return rc;
  Buffer echo;
  bool ended;
  rc = receiveEcho(echo, kDdrResource, ended);
  if (rc != 0 || ended) return rc;
  if (address) *address = getField64(echo.get(), kResSecond);
  return wait_reply();
}

int ddr_res_op1(std::uint64_t address) {
  if (g_socket < 0) {
    setError("Invalid socket");
    return -EIO;
  }
  // Address in the second field, no echo; the status alone decides the result.
  int rc = send_res_request(0, address, 1);
  return rc != 0 ? rc : wait_reply();
}

int ddr_res_op2() {
  if (g_socket < 0) {
    setError("Invalid socket");
    return -EIO;
  }
  int rc = send_res_request(0, 0, 2);
  return rc != 0 ? rc : wait_reply();
}

int ddr_read(std::uint64_t address, std::uint64_t size, std::uint8_t* bytes, std::uint8_t width) {
  if (size == 0) return 0;
  if (g_socket < 0) {
    setError("Invalid socket");
    return -EIO;
  }
  // Pieces of at most kDdrPiece bytes: 150000 bytes go as 65000, 65000 and 20000.
  for (std::uint64_t done = 0; done < size;) {
    const std::uint64_t piece = size - done < kDdrPiece ? size - done : kDdrPiece;
    int rc = send_ddr_request(address + done, piece, bytes + done, width, 0);
    Buffer echo;
    bool ended = false;
    if (rc == 0) rc = receiveEcho(echo, kDdrTransfer, ended);
    // A status in place of the echo fails even when it reports success, since the piece's data
    // never came.
    if (rc == 0 && ended) {
      setError("Unexpected type of message : %d", kStatus);
      rc = -EINVAL;
    }
    // The echoed count must equal the piece, so exactly piece data bytes are copied.
    if (rc == 0 && getField64(echo.get(), kDdrCount) != piece) {
      setError("Unexpected type of message : %d", kDdrTransfer);
      rc = -EINVAL;
    }
    if (rc == 0) {
      std::memcpy(bytes + done, echo.get() + kDdrData, piece);
      rc = wait_reply();
    }
    if (rc != 0) {
      // The error text is replaced by the bytes completed before the failing piece; earlier pieces
      // are already in bytes.
      setError("Failed after receiving 0x%llx bytes", static_cast<unsigned long long>(done));
      return rc;
    }
    done += piece;
  }
  return 0;
}

int ddr_write(std::uint64_t address, std::uint64_t size, const std::uint8_t* bytes, std::uint8_t width) {
  if (size == 0) return 0;
  if (g_socket < 0) {
    setError("Invalid socket");
    return -EIO;
  }
  for (std::uint64_t done = 0; done < size;) {
    const std::uint64_t piece = size - done < kDdrPiece ? size - done : kDdrPiece;
    int rc = send_ddr_request(address + done, piece, bytes + done, width, 1);
    // Each written piece is answered by a status only.
    if (rc == 0) rc = wait_reply();
    if (rc != 0) {
      setError("Failed after sending 0x%llx bytes", static_cast<unsigned long long>(done));
      return rc;
    }
    done += piece;
  }
  return 0;
}

int ddr_read_bytes(std::uint64_t address, std::uint64_t size, std::uint8_t* bytes) {
  // Width 1 in every piece's request.
  return ddr_read(address, size, bytes, 1);
}

int ddr_write_bytes(std::uint64_t address, std::uint64_t size, const std::uint8_t* bytes) {
  return ddr_write(address, size, bytes, 1);
}
