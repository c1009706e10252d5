// Debug contexts of libbrq (connection, system-on-chip, core) and the monitor commands that run against them.
#include <string.h>

#include "target.access/libbrq/brq_internal.h"

namespace {

// One property of a context: `level` selects which identifier (0 connection, 1 system-on-chip, 2
// core) it is set against when the context connects, and `name` and `value` are owned strings
// freed with the context.
struct Property {
  int level;
  char* name;
  char* value;
};

// Array of properties with `count` used slots out of `capacity`; a new context starts with room
// for 8 and none used.
struct PropertyList {
  Property* items;
  uint64_t count;
  uint64_t capacity;
};

struct ContextOps;

}  // namespace

// Only the fields up to the kind in `ops` are read by the identifier and comparison functions; all
// unused pointers stay null from the zeroing in new_context.
struct brq_context {
  const ContextOps* ops;
  // kind 0: connection
  char* connection_name;
  PropertyList properties;
  // kind 1: system-on-chip
  char* soc_name;
  int mode;
  // kind 2: core
  char* core_name;
};

namespace {

// Per-kind behaviour reached through a context's `ops`; `kind` is the deepest level whose
// identifier the context can produce.
struct ContextOps {
  int kind;
  void (*destroy)(brq_context*);
  bool (*equals)(const brq_context*, const brq_context*);
  brq_context* (*clone)(const brq_context*);
  char* (*id)(const brq_context*, int level);
};

// Mode 1 appends "-sim" and mode 2 "-emu" to the system-on-chip part of an identifier; any other
// mode appends nothing.
const char* mode_suffix(int mode) { return mode == 1 ? "-sim" : mode == 2 ? "-emu" : ""; }

// Releases everything the context owns except the context record itself, which brq_context_free
// frees afterwards.
void destroy_context(brq_context* c) {
  for (uint64_t i = 0; i < c->properties.count; ++i) {
    brq_free(c->properties.items[i].name);
    brq_free(c->properties.items[i].value);
  }
  brq_free(c->properties.items);
  brq_free(c->connection_name);
  brq_free(c->soc_name);
  brq_free(c->core_name);
}

// Two null names count as equal, and a null never equals a non-null name.
bool same_text(const char* a, const char* b) { return (!a && !b) || (a && b && strcmp(a, b) == 0); }

// Compares only the levels up to a's kind, and b must be of at least that kind; with two core
// contexts that means connection, system-on-chip, mode and core all match.
bool equals_context(const brq_context* a, const brq_context* b) {
  int kind = a->ops->kind;
  if (b->ops->kind < kind) return false;
  if (!same_text(a->connection_name, b->connection_name)) return false;
  if (kind >= 1 && (!same_text(a->soc_name, b->soc_name) || a->mode != b->mode)) return false;
  if (kind >= 2 && !same_text(a->core_name, b->core_name)) return false;
  return true;
}

brq_context* new_context(const ContextOps* ops);

// Copies the names and mode into a fresh context; properties are not copied, so the clone starts
// with an empty list of capacity 8.
brq_context* clone_context(const brq_context* c) {
  brq_context* copy = new_context(c->ops);
  if (!copy) return nullptr;
  copy->mode = c->mode;
  bool ok = true;
  if (c->connection_name) ok = ok && (copy->connection_name = brq_strdup(c->connection_name));
  if (c->soc_name) ok = ok && (copy->soc_name = brq_strdup(c->soc_name));
  if (c->core_name) ok = ok && (copy->core_name = brq_strdup(c->core_name));
  // A failed duplicate leaves later names null, and brq_context_free handles that partly filled
  // copy.
  if (!ok) {
    brq_context_free(copy);
    return nullptr;
  }
  return copy;
}

// The identifier of the context at `level` (0 connection, 1 system-on-chip, 2 core); null when the context is
// not of at least that kind or the text cannot be made.
char* context_id(const brq_context* c, int level) {
  // Example: connection "c0", system-on-chip "s", mode 1 and core "k" give ":c0:s-sim:k" at level
  // 2, ":c0:s-sim" at level 1 and ":c0" at level 0; the caller frees the text.
  if (level < 0 || level > 2 || c->ops->kind < level) return nullptr;
  char* text = nullptr;
  int n = -1;
  switch (level) {
    case 0:
      n = brq_format(&text, ":%s", c->connection_name);
      break;
    case 1:
      n = brq_format(&text, ":%s:%s%s", c->connection_name, c->soc_name, mode_suffix(c->mode));
      break;
    default:
      n = brq_format(&text, ":%s:%s%s:%s", c->connection_name, c->soc_name, mode_suffix(c->mode), c->core_name);
      break;
  }
  return n < 0 ? nullptr : text;
}

// The library creates core contexts only; the connection and system-on-chip kinds exist as the levels of its
// identifiers and properties.
const ContextOps kCoreOps = {2, destroy_context, equals_context, clone_context, context_id};

// Zeroing first makes all names null and the property count 0, so destroy_context can run on a
// context that is only partly filled.
brq_context* new_context(const ContextOps* ops) {
  brq_context* c = static_cast<brq_context*>(brq_alloc(sizeof(brq_context)));
  if (!c) return nullptr;
  memset(c, 0, sizeof *c);
  c->ops = ops;
  c->properties.items = static_cast<Property*>(brq_alloc(8 * sizeof(Property)));
  if (!c->properties.items) {
    brq_free(c);
    return nullptr;
  }
  c->properties.capacity = 8;
  return c;
}

// Runs one monitor command: "qRcmd," then the command text as hex, then the data as double hex.
int run_command(brq_connection* connection, const char* command, const void* data, size_t size, brq_packet** out) {
  // Each step runs only if every earlier one returned 0, so the first failure is returned. With
  // HEX2, data byte 0x3A becomes "3a" and then "3361". On success `out` points at the connection's
  // own packet.
  int rc = brq_packet_begin(connection);
  if (!rc) rc = brq_packet_append(connection, "qRcmd,", 6, BRQ_APPEND_RAW);
  if (!rc) rc = brq_packet_append(connection, command, strlen(command), BRQ_APPEND_HEX);
  if (!rc && size) rc = brq_packet_append(connection, data, size, BRQ_APPEND_HEX2);
  if (!rc) rc = brq_packet_finish(connection);
  if (!rc) rc = brq_send_packet(connection);
  if (!rc) rc = brq_receive_reply(connection, out);
  return rc;
}

// Only a reply that is exactly "OK" passes; an error reply or any data gives BRQ_E_REPLY.
int require_ok(brq_packet* reply) { return brq_packet_kind(reply) == BRQ_PACKET_OK ? BRQ_OK : BRQ_E_REPLY; }

// Decodes `bytes` bytes of double-hex data that follow `skip` characters of the reply.
int decode_reply(brq_packet* reply, uint64_t skip, uint64_t bytes, void* out) {
  // Each data byte takes four reply characters, so 8 bytes after a 4-character skip need a reply
  // of at least 36 characters. Extra characters are ignored.
  if (brq_packet_kind(reply) == BRQ_PACKET_ERROR) return BRQ_E_REPLY;
  uint64_t length = brq_packet_length(reply);
  if (length < skip || (length - skip) / 4 < bytes) return BRQ_E_REPLY;
  return brq_hex2_decode(brq_packet_data(reply) + skip, 4 * bytes, static_cast<uint8_t*>(out));
}

// The core identifier of a context, or null (then the command fails with -301).
char* core_id(const brq_context* c) { return c ? c->ops->id(c, 2) : nullptr; }

// Both must be positive; zero or negative sizes and counts are rejected before any command is
// sent.
bool valid_sizes(int size, int count) { return size > 0 && count > 0; }

// A command whose data buffer is missing cannot be run.
bool valid_buffer(const void* buffer) { return buffer != nullptr; }

int memory_read(brq_connection* connection, brq_context* context, uint64_t address, const char* memory_space,
                int size, int count, void* out, const char* verb) {
  // The memory space goes into the command text, so it has to pass brq_name_is_valid and be one
  // token without spaces.
  if (!valid_sizes(size, count) || !valid_buffer(out) || !brq_name_is_valid(memory_space)) return BRQ_E_CONTEXT;
  char* id = core_id(context);
  if (!id) return BRQ_E_CONTEXT;
  char* command = nullptr;
  // Example: "mem read :c0:s-sim:k 0x1000 4 ram 2" reads two 4-byte units from address 0x1000; a
  // formatting failure is reported as BRQ_E_CONTEXT.
  int n = brq_format(&command, "mem %s %s 0x%llx %d %s %d", verb, id, static_cast<unsigned long long>(address), size,
                     memory_space, count);
  brq_free(id);
  if (n < 0) return BRQ_E_CONTEXT;
  brq_packet* reply = nullptr;
  int rc = run_command(connection, command, nullptr, 0, &reply);
  brq_free(command);
  if (rc) return rc;
  // The product is taken in 64 bits, so two large positive ints cannot overflow it.
  return decode_reply(reply, 0, static_cast<uint64_t>(size) * static_cast<uint64_t>(count), out);
}

}  // namespace

extern "C" {

// Rejects null, empty text, and any byte up to and including space or 0x7F; bytes from 0x80 upward
// pass because they are compared unsigned.
int brq_name_is_valid(const char* name) {
  if (!name || !*name) return 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
    if (*p <= ' ' || *p == 0x7F) return 0;
  return 1;
}

// `*out` is set to null before validation, so on any failure the caller gets null and nothing to
// free.
int brq_context_create(const char* connection_name, const char* soc_name, int mode, const char* core_name,
                       brq_context** out) {
  *out = nullptr;
  // Names are checked first, so nothing is allocated for bad input.
  if (!brq_name_is_valid(connection_name) || !brq_name_is_valid(soc_name) || !brq_name_is_valid(core_name))
    return BRQ_E_CONTEXT;
  brq_context* c = new_context(&kCoreOps);
  if (!c) return BRQ_E_NOMEM;
  c->mode = mode;
  c->connection_name = brq_strdup(connection_name);
  c->soc_name = brq_strdup(soc_name);
  c->core_name = brq_strdup(core_name);
  // Checked once after all three copies; brq_context_free releases whichever ones succeeded.
  if (!c->connection_name || !c->soc_name || !c->core_name) {
    brq_context_free(c);
    return BRQ_E_NOMEM;
  }
  *out = c;
  return BRQ_OK;
}

// Null is ignored. The kind's destroy releases the owned strings and properties, then the record
// is freed.
void brq_context_free(brq_context* context) {
  if (!context) return;
  context->ops->destroy(context);
  brq_free(context);
}

// Produces the identifier at the context's own kind, which for the core contexts this library
// creates is the full ":connection:soc[-mode]:core" text.
char* brq_context_id(const brq_context* context) {
  return context ? context->ops->id(context, context->ops->kind) : nullptr;
}

// Returns 0 if either side is null.
int brq_context_equals(const brq_context* a, const brq_context* b) {
  return a && b && a->ops->equals(a, b) ? 1 : 0;
}

brq_context* brq_context_clone(const brq_context* context) {
  return context ? context->ops->clone(context) : nullptr;
}

// Runs in order: select the context, set each property against the identifier of its level, then
// "ctx connect". The first command that fails stops the sequence. A null context yields no
// identifier, so it fails before the property loop reads it.
int brq_context_connect(brq_connection* connection, brq_context* context) {
  char* id = brq_context_id(context);
  if (!id) return BRQ_E_CONTEXT;
  char* command = nullptr;
  int n = brq_format(&command, "ctx set current %s", id);
  brq_free(id);
  if (n < 0) return BRQ_E_NOMEM;
  int rc = brq_monitor_command_ok(connection, command);
  brq_free(command);
  if (rc) return rc;
  for (uint64_t i = 0; i < context->properties.count; ++i) {
    const Property& p = context->properties.items[i];
    char* owner = context->ops->id(context, p.level);
    if (!owner) return BRQ_E_CONTEXT;
    n = brq_format(&command, "ctx id %s set prop %s %s", owner, p.name, p.value);
    brq_free(owner);
    if (n < 0) return BRQ_E_NOMEM;
    rc = brq_monitor_command_ok(connection, command);
    brq_free(command);
    if (rc) return rc;
  }
  return brq_monitor_command_ok(connection, "ctx connect");
}

// The reply stays in the connection and is replaced by the next receive.
int brq_monitor_command(brq_connection* connection, const char* command, brq_packet** out) {
  *out = nullptr;
  return run_command(connection, command, nullptr, 0, out);
}

// Succeeds only when the transfer works and the reply is exactly "OK".
int brq_monitor_command_ok(brq_connection* connection, const char* command) {
  brq_packet* reply = nullptr;
  int rc = run_command(connection, command, nullptr, 0, &reply);
  return rc ? rc : require_ok(reply);
}

int brq_mem_read(brq_connection* connection, brq_context* context, uint64_t address, const char* memory_space,
                 int size, int count, void* out) {
  return memory_read(connection, context, address, memory_space, size, count, out, "read");
}

int brq_mem_read_piped(brq_connection* connection, brq_context* context, uint64_t address,
                       const char* memory_space, int size, int count, void* out) {
  return memory_read(connection, context, address, memory_space, size, count, out, "read-piped");
}

// The command ends with a space so that the size*count data bytes, appended as double hex by
// run_command, follow it directly.
int brq_mem_write(brq_connection* connection, brq_context* context, uint64_t address, const char* memory_space,
                  int size, int count, const void* data) {
  if (!valid_sizes(size, count) || !valid_buffer(data) || !brq_name_is_valid(memory_space)) return BRQ_E_CONTEXT;
  char* id = core_id(context);
  if (!id) return BRQ_E_CONTEXT;
  char* command = nullptr;
  int n = brq_format(&command, "mem write %s 0x%llx %d %s ", id, static_cast<unsigned long long>(address), size,
                     memory_space);
  brq_free(id);
  if (n < 0) return BRQ_E_CONTEXT;
  brq_packet* reply = nullptr;
  // The length is multiplied in size_t after both values are known to be positive.
  int rc = run_command(connection, command, data, static_cast<size_t>(size) * static_cast<size_t>(count), &reply);
  brq_free(command);
  return rc ? rc : require_ok(reply);
}

// `width` is the byte count; the reply must hold 4*width characters after its first four.
int brq_reg_read(brq_connection* connection, brq_context* context, uint64_t address, int width, void* out) {
  if (width <= 0 || !valid_buffer(out)) return BRQ_E_CONTEXT;
  char* id = core_id(context);
  if (!id) return BRQ_E_CONTEXT;
  char* command = nullptr;
  int n = brq_format(&command, "reg read %s 0x%llx %d", id, static_cast<unsigned long long>(address), width);
  brq_free(id);
  if (n < 0) return BRQ_E_CONTEXT;
  brq_packet* reply = nullptr;
  int rc = run_command(connection, command, nullptr, 0, &reply);
  brq_free(command);
  if (rc) return rc;
  return decode_reply(reply, 4, static_cast<uint64_t>(width), out);
}

// Reads size*count bytes, decoded from the reply after its first four characters like
// brq_reg_read.
int brq_reg_read_piped(brq_connection* connection, brq_context* context, uint64_t address, int size, int count,
                       void* out) {
  if (!valid_sizes(size, count) || !valid_buffer(out)) return BRQ_E_CONTEXT;
  char* id = core_id(context);
  if (!id) return BRQ_E_CONTEXT;
  char* command = nullptr;
  int n = brq_format(&command, "reg read-piped %s 0x%llx %d %d", id, static_cast<unsigned long long>(address), size,
                     count);
  brq_free(id);
  if (n < 0) return BRQ_E_CONTEXT;
  brq_packet* reply = nullptr;
  int rc = run_command(connection, command, nullptr, 0, &reply);
  brq_free(command);
  if (rc) return rc;
  return decode_reply(reply, 4, static_cast<uint64_t>(size) * static_cast<uint64_t>(count), out);
}

// Sends `width` bytes of `value` as double-hex data after the command; the reply must be exactly
// "OK".
int brq_reg_write(brq_connection* connection, brq_context* context, uint64_t address, int width,
                  const void* value) {
  if (width <= 0 || !valid_buffer(value)) return BRQ_E_CONTEXT;
  char* id = core_id(context);
  if (!id) return BRQ_E_CONTEXT;
  char* command = nullptr;
  int n = brq_format(&command, "reg write %s 0x%llx %d ", id, static_cast<unsigned long long>(address), width);
  brq_free(id);
  if (n < 0) return BRQ_E_CONTEXT;
  brq_packet* reply = nullptr;
  int rc = run_command(connection, command, value, static_cast<size_t>(width), &reply);
  brq_free(command);
  return rc ? rc : require_ok(reply);
}

}  // extern "C"
