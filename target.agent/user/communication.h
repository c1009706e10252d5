#pragma once
// The target-agent protocol: length-prefixed binary messages between a probe (client) and a target agent (server).
// Every message is a 4-byte length followed by that many bytes; multi-byte integers are big-endian on the wire and
// in host order in memory, with the same layout in both forms. The functions are C-style: 0 (or a byte count) on
// success, a negated errno value on failure; buffers handed out are malloc'ed and freed by the caller.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include <sys/types.h>

namespace agent {

enum MessageType : std::uint8_t {
  kMemoryAccess = 0,
  kRegisterAccess = 1,
  kDdrResource = 2,
  kDdrTransfer = 3,
  kStmTraffic = 4,
  kStatus = 5,
};

// Field offsets, counted from the first byte of the length.
constexpr std::size_t kLengthSize = 4;
constexpr std::size_t kTypeOffset = 4;
// type 0
constexpr std::size_t kMemOperation = 5, kMemWidthCode = 6, kMemAddress = 7, kMemData = 15, kMemLength = 19;
// type 1
constexpr std::size_t kRegValue = 5, kRegOperation = 13, kRegName = 14, kRegFixedLength = 11;
// type 2
constexpr std::size_t kResOperation = 5, kResFirst = 6, kResSecond = 14, kResLength = 18;
// type 3
constexpr std::size_t kDdrOperation = 5, kDdrCount = 6, kDdrAddress = 14, kDdrWidth = 22, kDdrData = 23,
                      kDdrFixedLength = 19;
// type 4
constexpr std::size_t kStmField = 6, kStmFixedLength = 10;
// type 5
constexpr std::size_t kStatusCode = 5, kStatusText = 6, kStatusFixedLength = 2;

// Longest length field accepted: a DDR piece of 65,000 bytes with room to spare. Longer ones are refused before
// anything is allocated.
constexpr std::size_t kMaxMessageLength = 65555;
// A DDR transfer is cut into pieces of at most this many data bytes.
constexpr std::size_t kDdrPiece = 65000;

constexpr int kPeerClosed = -120;

// Host-order accessors on a message buffer (no alignment assumed).
std::uint32_t messageLength(const std::uint8_t* message);  // host form
std::uint64_t getField64(const std::uint8_t* message, std::size_t offset);
void putField64(std::uint8_t* message, std::size_t offset, std::uint64_t value);
void putLength(std::uint8_t* message, std::uint32_t length);

}  // namespace agent

// Converts a whole message between host and wire form into a new buffer of length + 4 bytes in *out. Type 4 is
// converted in place instead (*out must be null and stays so). 0, -12 or -22.
int htonm(std::uint8_t* message, std::uint8_t** out);
int ntohm(std::uint8_t* message, std::uint8_t** out);

// Sends the whole wire message; the number of bytes sent, or the failed send's result (0 or negative).
ssize_t sock_write(int sock, const std::uint8_t* wireMessage);
// Receives until count bytes arrived or the peer closed: the bytes received, or a negative socket result.
ssize_t sock_read(int sock, void* buffer, std::size_t count);
// Receives one whole message in wire form into a new buffer: 0, -5, -12, -22 (length over the cap) or -120.
int recv_sock_message(int sock, std::uint8_t** message);
// Nothing to start on this platform.
void init_sock_library();

// "[function] [file:line] ERROR : " and the formatted text on standard error.
void agent_print_error(const char* function, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
#define AGENT_ERROR(...) agent_print_error(__func__, __FILE__, __LINE__, __VA_ARGS__)

// ---- agent client: one process-wide agent socket and last-error text.

// The settings of an agent connection. Equal when address and port are equal.
struct agent_connection {
  std::string address;
  int port = -1;
  bool connected = false;

  bool operator==(const agent_connection& other) const { return address == other.address && port == other.port; }
  bool operator!=(const agent_connection& other) const { return !(*this == other); }
  void setAddress(const std::string& text);
  void setPort(int value);
  // agent_close, then not connected.
  void close();
  // Connects when not connected (or when a link failure was recorded); true when connected afterwards.
  bool connect();
};

// Guards the agent socket, the shared record and the last-error text for a whole exchange.
std::mutex& agent_client_mutex();
agent_connection& agent_shared_connection();
// Time-out of connect and of every receive, in milliseconds (10 s at start).
void agent_set_timeout_ms(int milliseconds);
const char* agent_last_error();
int agent_socket();

int agent_connect(const char* address, int port);
void agent_close();
int agent_link_failed();
int wait_reply();
int io_read(std::uint64_t address, std::uint64_t* value, std::uint8_t width);
int io_write(std::uint64_t address, std::uint64_t value, std::uint8_t width);
int reg_read(const char* name, std::uint64_t* value);
int reg_write(const char* name, std::uint64_t value);
int ddr_reserve(std::uint64_t size, std::uint64_t* address);
int ddr_res_op1(std::uint64_t address);
int ddr_res_op2();
int ddr_read(std::uint64_t address, std::uint64_t size, std::uint8_t* bytes, std::uint8_t width);
int ddr_write(std::uint64_t address, std::uint64_t size, const std::uint8_t* bytes, std::uint8_t width);
int ddr_read_bytes(std::uint64_t address, std::uint64_t size, std::uint8_t* bytes);
int ddr_write_bytes(std::uint64_t address, std::uint64_t size, const std::uint8_t* bytes);
int send_mm_request(std::uint64_t address, std::uint64_t value, std::uint8_t width, std::uint8_t operation);
int send_reg_request(const char* name, std::uint64_t value, std::uint8_t operation);
int send_res_request(std::uint64_t first, std::uint64_t second, std::uint8_t operation);
int send_ddr_request(std::uint64_t address, std::uint64_t count, const std::uint8_t* data, std::uint8_t width,
                     std::uint8_t operation);

// ---- agent side: the request interpreter and the operations it carries out.

// The nine agent operations; each returns 0 or a negative code.
struct agent_operations {
  int (*mem_write)(std::uint64_t address, std::uint64_t value, std::uint8_t width);
  int (*mem_read)(std::uint64_t address, std::uint64_t* value, std::uint8_t width);
  int (*reg_read)(const char* name, std::uint64_t* value);
  int (*reg_write)(const char* name, std::uint64_t value);
  int (*ddr_reserve)(std::uint64_t size, std::uint64_t* address);
  int (*ddr_res_op1)(std::uint64_t address);
  int (*ddr_res_op2)();
  int (*ddr_write)(std::uint64_t address, std::uint64_t size, const std::uint8_t* bytes);
  int (*ddr_read)(std::uint64_t address, std::uint64_t size, std::uint8_t* bytes);
};

// The logging implementation: prints the accesses, and a read returns the last value written.
extern const agent_operations logging_agent_operations;
// Switches the logging operations' printing (on at start-up).
void logging_agent_set_verbose(bool on);
// The operations the executors call: the registered table, the logging one until another is registered.
// Registering null restores the logging table.
void register_agent_operations(const agent_operations* operations);
const agent_operations& registered_agent_operations();

// Serves one request on *client. A failed receive closes the client and sets it to -1. Otherwise the result of
// sending the status reply, or a negative conversion code.
int interpret_message(int* client);
// Carry out one request in host form; an error text, or null on success.
const char* execute_memop(int client, std::uint8_t* message);
const char* execute_regop(int client, std::uint8_t* message);
const char* execute_resop(int client, std::uint8_t* message);
const char* execute_ddrop(int client, std::uint8_t* message);
// Builds a status message in *buffer (size *size, enlarged with realloc when too small): success without text,
// failure with the text and its NUL. 0 or -12.
int build_status_reply(std::uint8_t** buffer, std::size_t* size, const char* text);
