#pragma once
// libbrq: a small C-style client of the GDB remote serial protocol, used to run monitor commands of a debug server
// (memory and register reads and writes through a debug context). Every call that can fail returns 0 or one of the
// negative codes below; the library throws nothing and prints nothing.
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  BRQ_OK = 0,
  BRQ_E_FORMAT = -1,         // a text could not be formatted
  BRQ_E_HEX2 = -2,           // double-hex text malformed
  BRQ_E_NOMEM = -3,          // out of memory
  BRQ_E_CAPACITY = -4,       // a buffer would exceed its maximum capacity (received packets are capped)
  BRQ_E_URL = -101,          // malformed URL, or host/port present or absent against the scheme
  BRQ_E_SCHEME = -102,       // unknown scheme
  BRQ_E_CONNECT = -103,      // name resolution failed or no address could be connected
  BRQ_E_SEND = -104,         // send failed, or nothing to send on
  BRQ_E_RECEIVE = -105,      // receive failed, nothing to receive from, or the loopback buffer is empty
  BRQ_E_CLOSED = -107,       // the peer closed the connection
  BRQ_E_TIMEOUT = -108,      // a wait ended on its time-out
  BRQ_E_WAIT = -109,         // a wait failed or the socket reported an error
  BRQ_E_SOCKET_LAYER = -110, // the socket layer could not be started
  BRQ_E_NAK = -200,          // negative acknowledgement, or a received checksum disagreed
  BRQ_E_FRAMING = -202,      // no '$' within 8,192 skipped bytes, a bad checksum digit or a bad run length
  BRQ_E_REPLY = -300,        // the reply is not what the command requires
  BRQ_E_CONTEXT = -301       // no identifier for the context, or the command text could not be formed
};

// Append modes of brq_packet_append (tested bit by bit: hex, else double hex, else escaped, else raw).
enum { BRQ_APPEND_RAW = 0, BRQ_APPEND_HEX = 1, BRQ_APPEND_HEX2 = 2, BRQ_APPEND_ESCAPED = 4 };

// Kinds of a received packet.
enum {
  BRQ_PACKET_UNCLASSIFIED = 0,
  BRQ_PACKET_DATA = 1,
  BRQ_PACKET_ACK = 2,    // a lone '+' where a packet was expected
  BRQ_PACKET_NAK = 3,    // a lone '-' where a packet was expected
  BRQ_PACKET_OK = 4,     // exactly "OK"
  BRQ_PACKET_ERROR = 5   // exactly 'E' and two decimal digits
};

// Defaults of a new connection: every wait (connect, send, receive) ends after this many milliseconds, and a
// packet is sent or received at most this many times when the peer keeps asking for it again.
#define BRQ_DEFAULT_TIMEOUT_MS 10000u
#define BRQ_DEFAULT_RETRY_LIMIT 8u
// Largest packet the client accepts from a server (after run-length expansion).
#define BRQ_MAX_PACKET_SIZE (1024u * 1024u)

typedef struct brq_url {
  char* scheme;
  char* host;  // null when the URL has none
  char* port;  // null when the URL has none
} brq_url;

typedef struct brq_connection brq_connection;
typedef struct brq_packet brq_packet;
typedef struct brq_context brq_context;

int brq_init(void);
int brq_cleanup(void);

// Releases a block handed out by the library (identifier texts, formatted texts).
void brq_free(void* block);

int brq_url_parse(const char* text, brq_url** out);
void brq_url_free(brq_url* url);

// Opens a connection to "tcp://host:port" (or "memory", an in-process loopback).
int brq_connection_open(const char* url, brq_connection** out);
void brq_connection_close(brq_connection* connection);
// 0 waits without limit.
void brq_connection_set_timeout(brq_connection* connection, uint32_t milliseconds);
// Attempts per packet; 0 retries without limit.
void brq_connection_set_retry_limits(brq_connection* connection, uint32_t send_limit, uint32_t receive_limit);
// Sends bytes as they are, outside any packet (acknowledgements, or test traffic).
int brq_connection_send_raw(brq_connection* connection, const void* data, size_t size);

int brq_packet_begin(brq_connection* connection);
int brq_packet_append(brq_connection* connection, const void* data, size_t size, int mode);
int brq_packet_finish(brq_connection* connection);
int brq_send_packet(brq_connection* connection);
int brq_receive_packet(brq_connection* connection);
// Receives the reply to a command, skipping console output ('O' packets). The packet stays owned by the
// connection and is valid until the next receive.
int brq_receive_reply(brq_connection* connection, brq_packet** out);
// The packet of the last receive on the connection.
brq_packet* brq_received_packet(brq_connection* connection);

uint64_t brq_packet_length(const brq_packet* packet);
const char* brq_packet_data(const brq_packet* packet);
uint32_t brq_packet_kind(brq_packet* packet);
int32_t brq_packet_error_number(brq_packet* packet);

// Four characters per byte: two hex digits naming a character, which must itself be a hex digit.
int brq_hex2_decode(const char* text, uint64_t length, uint8_t* out);
// printf-style into a new heap text (release with brq_free); the length, or -1.
int brq_format(char** out, const char* format, ...)
#ifdef __GNUC__
    __attribute__((format(printf, 2, 3)))
#endif
    ;

int brq_context_create(const char* connection_name, const char* soc_name, int mode, const char* core_name,
                       brq_context** out);
void brq_context_free(brq_context* context);
// The context's identifier as a new heap text (release with brq_free); null when none can be formed.
char* brq_context_id(const brq_context* context);
int brq_context_equals(const brq_context* a, const brq_context* b);
brq_context* brq_context_clone(const brq_context* context);
int brq_context_connect(brq_connection* connection, brq_context* context);

int brq_monitor_command(brq_connection* connection, const char* command, brq_packet** out);
int brq_monitor_command_ok(brq_connection* connection, const char* command);

int brq_mem_read(brq_connection* connection, brq_context* context, uint64_t address, const char* memory_space,
                 int size, int count, void* out);
int brq_mem_read_piped(brq_connection* connection, brq_context* context, uint64_t address,
                       const char* memory_space, int size, int count, void* out);
int brq_mem_write(brq_connection* connection, brq_context* context, uint64_t address, const char* memory_space,
                  int size, int count, const void* data);
int brq_reg_read(brq_connection* connection, brq_context* context, uint64_t address, int width, void* out);
int brq_reg_read_piped(brq_connection* connection, brq_context* context, uint64_t address, int size, int count,
                       void* out);
int brq_reg_write(brq_connection* connection, brq_context* context, uint64_t address, int width,
                  const void* value);

// A name that is spliced into a command text must be non-empty and free of blanks and control characters;
// anything else would make the server read a different command.
int brq_name_is_valid(const char* name);

#ifdef __cplusplus
}
#endif
