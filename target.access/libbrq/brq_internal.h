#pragma once
// Records shared by the parts of libbrq; not part of its interface.
#include "target.access/libbrq/brq.h"

#include <stdint.h>

extern "C" {

// A growable byte buffer; not NUL-terminated.
struct brq_buffer {
  uint64_t capacity;
  uint64_t length;
  uint64_t maximum;
  uint8_t* data;
};

int brq_buffer_create(brq_buffer** out, uint64_t capacity, uint64_t maximum);
void brq_buffer_free(brq_buffer* buffer);
// Grows the buffer to hold at least `needed` bytes.
int brq_buffer_reserve(brq_buffer* buffer, uint64_t needed);
// Sets the capacity to exactly `capacity`, keeping the first min(length, capacity) bytes.
int brq_buffer_set_capacity(brq_buffer* buffer, uint64_t capacity);
int brq_buffer_append(brq_buffer* buffer, const void* data, uint64_t size);

struct brq_packet {
  brq_buffer* buffer;
  uint32_t kind;
  int32_t error_number;
};

struct brq_socket {
  int handle;
  int last_error;
};

struct brq_transport {
  int (*open)(brq_transport*);
  void (*close)(brq_transport*);
  int (*receive_some)(brq_transport*, void* buffer, uint64_t size, uint64_t* received);
  int (*receive_exact)(brq_transport*, void* buffer, uint64_t size);
  int (*send_some)(brq_transport*, const void* data, uint64_t size, uint64_t* sent);
  int (*send_all)(brq_transport*, const void* data, uint64_t size);
  int (*last_error)(brq_transport*);
  const char* scheme;
  brq_url* url;
  uint32_t timeout_ms;
  brq_socket* socket;     // "tcp"
  brq_buffer* loopback;   // "memory"
  uint64_t read_offset;   // "memory"
};

// Creates the transport for the URL's scheme (taking over the URL) and opens it.
int brq_transport_create(brq_url* url, uint32_t timeout_ms, brq_transport** out);
void brq_transport_free(brq_transport* transport);

// Large enough that a piped read's reply (16 KiB of text per 1024 words) arrives in a few receives.
enum { BRQ_RECEIVE_BUFFER_SIZE = 65536 };

struct brq_connection {
  brq_transport* transport;
  uint8_t receive_buffer[BRQ_RECEIVE_BUFFER_SIZE];
  uint64_t receive_fill;
  uint64_t receive_position;
  brq_packet packet;
  brq_buffer* send_buffer;
  uint32_t receive_retry_limit;
  uint32_t send_retry_limit;
};

void* brq_alloc(uint64_t size);
char* brq_strdup(const char* text);

}  // extern "C"
