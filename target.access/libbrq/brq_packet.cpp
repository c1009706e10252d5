// Connections and packet framing of libbrq: "$data#cc", '+'/'-' acknowledgements with retransmission, escapes,
// run-length expansion and console-output skipping.
#include <emmintrin.h>
#include <string.h>

#include "target.access/libbrq/brq_internal.h"

namespace {

// Lower-case digits are used for hex data and for the checksum of packets that are sent.
const char kHexDigits[] = "0123456789abcdef";
// After each reset, the packet buffer shrinks back to this size, so one large reply does not keep
// its memory.
const uint64_t kPacketCapacity = 1024;
const uint64_t kSendCapacity = 4096;
// Up to 8192 bytes that are not '$', '+' or '-' may come before a packet; the next one gives
// BRQ_E_FRAMING.
const int kMaxSkippedBytes = 8192;

// The end of the run of plain body bytes from `p` (up to `end` or the first '#', '$', '*' or '}'), with their sum
// added to `sum`. Sixteen bytes at a time: a reply's data is kilobytes of hex digits without any of the four.
const uint8_t* plain_run(const uint8_t* p, const uint8_t* end, uint8_t& sum) {
  // Only the low 8 bits of the sum matter, so the checksum is kept as a 64-bit total and truncated
  // at the end.
  const __m128i zero = _mm_setzero_si128();
  __m128i total = zero;
  while (end - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i special = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('#')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('$'))),
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('*')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('}'))));
    // A block holding any of the four bytes ends the vector loop; the scalar loop below then finds
    // the exact stop position and sums the bytes before it.
    if (_mm_movemask_epi8(special) != 0) break;
    // Against zero, _mm_sad_epu8 yields the sum of each 8-byte half in the two 64-bit lanes.
    total = _mm_add_epi64(total, _mm_sad_epu8(bytes, zero));
    p += 16;
  }
  // Adds the two lane totals; truncating them to uint8 gives the same result as adding each byte
  // modulo 256.
  const uint64_t wide = static_cast<uint64_t>(_mm_cvtsi128_si64(total)) +
                        static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(total, total)));
  sum = static_cast<uint8_t>(sum + wide);
  while (p < end && *p != '#' && *p != '$' && *p != '*' && *p != '}') sum = static_cast<uint8_t>(sum + *p++);
  return p;
}

// Accepts both letter cases, so received checksums may be upper or lower case; -1 marks a byte
// that is not a hex digit.
int hex_value(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Error number -1 means none; the unclassified kind makes brq_packet_kind classify the new body on
// first use. A failure to shrink is ignored.
void reset_packet(brq_packet* packet) {
  packet->buffer->length = 0;
  packet->kind = BRQ_PACKET_UNCLASSIFIED;
  packet->error_number = -1;
  (void)brq_buffer_set_capacity(packet->buffer, kPacketCapacity);
}

// Refills the whole receive buffer once it has been used up. On a transport error the fill is set
// to 0, so the next call tries to refill again.
int read_byte(brq_connection* c, uint8_t* byte) {
  if (c->receive_fill == 0 || c->receive_position >= c->receive_fill) {
    c->receive_position = 0;
    uint64_t got = 0;
    int rc = c->transport->receive_some(c->transport, c->receive_buffer, BRQ_RECEIVE_BUFFER_SIZE, &got);
    if (rc) {
      c->receive_fill = 0;
      return rc;
    }
    c->receive_fill = got;
  }
  *byte = c->receive_buffer[c->receive_position++];
  return BRQ_OK;
}

// Collects the bytes of one packet body; '}' escapes the next byte (stored XOR 0x20).
struct Body {
  brq_buffer* out;
  bool escaped = false;
  int last = -1;  // the last body character as sent, repeated by run-length encoding

  // `last` records the byte as it arrived, including the escape marker or the byte after it,
  // before any decoding.
  int put(uint8_t c) {
    last = c;
    if (escaped) {
      escaped = false;
      uint8_t value = c ^ 0x20;
      return brq_buffer_append(out, &value, 1);
    }
    if (c == '}') {
      escaped = true;
      return BRQ_OK;
    }
    return brq_buffer_append(out, &c, 1);
  }
  // Used when a '$' inside a packet starts the packet over; all bytes received so far are dropped.
  void restart() {
    out->length = 0;
    escaped = false;
    last = -1;
  }
};

int send_ack(brq_connection* c, char ack) { return c->transport->send_all(c->transport, &ack, 1); }

}  // namespace

extern "C" {

int brq_init(void) { return BRQ_OK; }   // POSIX sockets need no start-up
int brq_cleanup(void) { return BRQ_OK; }

// Zeroing lets brq_connection_close clean up whatever setup step has already succeeded. The packet
// buffer is capped at BRQ_MAX_PACKET_SIZE.
int brq_connection_open(const char* url_text, brq_connection** out) {
  *out = nullptr;
  brq_connection* c = static_cast<brq_connection*>(brq_alloc(sizeof(brq_connection)));
  if (!c) return BRQ_E_NOMEM;
  memset(c, 0, sizeof *c);
  c->send_retry_limit = BRQ_DEFAULT_RETRY_LIMIT;
  c->receive_retry_limit = BRQ_DEFAULT_RETRY_LIMIT;
  brq_url* url = nullptr;
  int rc = brq_url_parse(url_text, &url);
  if (rc == BRQ_OK) rc = brq_transport_create(url, BRQ_DEFAULT_TIMEOUT_MS, &c->transport);
  if (rc == BRQ_OK) rc = brq_buffer_create(&c->packet.buffer, kPacketCapacity, BRQ_MAX_PACKET_SIZE);
  if (rc == BRQ_OK) rc = brq_buffer_create(&c->send_buffer, kSendCapacity, 0);
  if (rc) {
    brq_connection_close(c);
    return rc;
  }
  c->packet.error_number = -1;
  *out = c;
  return BRQ_OK;
}

void brq_connection_close(brq_connection* c) {
  if (!c) return;
  brq_transport_free(c->transport);
  brq_buffer_free(c->packet.buffer);
  brq_buffer_free(c->send_buffer);
  brq_free(c);
}

void brq_connection_set_timeout(brq_connection* c, uint32_t milliseconds) {
  if (c && c->transport) c->transport->timeout_ms = milliseconds;
}

// A limit of 0 means retry without end, as brq_send_packet and brq_receive_reply test the limit
// only when it is nonzero.
void brq_connection_set_retry_limits(brq_connection* c, uint32_t send_limit, uint32_t receive_limit) {
  if (!c) return;
  c->send_retry_limit = send_limit;
  c->receive_retry_limit = receive_limit;
}

int brq_connection_send_raw(brq_connection* c, const void* data, size_t size) {
  return c->transport->send_all(c->transport, data, size);
}

// Every outgoing packet is built in the send buffer, starting with "$" and then filled by appends
// and closed by finish.
int brq_packet_begin(brq_connection* c) {
  c->send_buffer->length = 0;
  int rc = brq_buffer_set_capacity(c->send_buffer, kSendCapacity);
  if (rc) return rc;
  return brq_buffer_append(c->send_buffer, "$", 1);
}

// `perByte` is the worst-case growth: HEX gives 2, HEX2 gives 4, escaped gives 2 (an escape pair),
// and raw gives 1. HEX is tested first when several flags are set.
int brq_packet_append(brq_connection* c, const void* data, size_t size, int mode) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  brq_buffer* b = c->send_buffer;
  uint64_t perByte = (mode & BRQ_APPEND_HEX) ? 2 : (mode & BRQ_APPEND_HEX2) ? 4 : (mode & BRQ_APPEND_ESCAPED) ? 2 : 1;
  // Dividing the free room instead of multiplying `size` keeps a huge size from overflowing the
  // check.
  if (size > (b->maximum - b->length) / perByte) return BRQ_E_CAPACITY;
  int rc = brq_buffer_reserve(b, b->length + perByte * size);
  if (rc) return rc;
  uint8_t* out = b->data + b->length;
  for (size_t i = 0; i < size; ++i) {
    uint8_t v = p[i];
    if (mode & BRQ_APPEND_HEX) {
      *out++ = kHexDigits[v >> 4];
      *out++ = kHexDigits[v & 15];
    } else if (mode & BRQ_APPEND_HEX2) {
      uint8_t high = static_cast<uint8_t>(kHexDigits[v >> 4]);
      uint8_t low = static_cast<uint8_t>(kHexDigits[v & 15]);
      *out++ = kHexDigits[high >> 4];
      *out++ = kHexDigits[high & 15];
      *out++ = kHexDigits[low >> 4];
      *out++ = kHexDigits[low & 15];
    } else if (mode & BRQ_APPEND_ESCAPED) {
      if (v == '#' || v == '$' || v == '*' || v == '}') {
        *out++ = '}';
        *out++ = v ^ 0x20;
      } else {
        *out++ = v;
      }
    } else {
      *out++ = v;
    }
  }
  // The length comes from the write pointer, so escaped data without special bytes uses only the
  // room it needs.
  b->length = static_cast<uint64_t>(out - b->data);
  return BRQ_OK;
}

int brq_packet_finish(brq_connection* c) {
  brq_buffer* b = c->send_buffer;
  uint8_t sum = 0;
  // Starting at index 1 leaves out the '$'; "$OK" sums 0x4f + 0x4b = 0x9a and ends "#9a".
  for (uint64_t i = 1; i < b->length; ++i) sum = static_cast<uint8_t>(sum + b->data[i]);
  char tail[3] = {'#', kHexDigits[sum >> 4], kHexDigits[sum & 15]};
  return brq_buffer_append(b, tail, 3);
}

// Resends the whole frame until the next byte received is '+'; any other byte counts as a
// rejection. With a limit of 3, the third rejection returns BRQ_E_NAK.
int brq_send_packet(brq_connection* c) {
  for (uint32_t attempt = 1;; ++attempt) {
    int rc = c->transport->send_all(c->transport, c->send_buffer->data, c->send_buffer->length);
    if (rc) return rc;
    uint8_t ack = 0;
    rc = read_byte(c, &ack);
    if (rc) return rc;
    if (ack == '+') return BRQ_OK;
    if (c->send_retry_limit && attempt >= c->send_retry_limit) return BRQ_E_NAK;
  }
}

// Parses one frame "$body#hh" byte by byte and sends '+' or '-' depending on whether the checksum
// matches. A lone '+' or '-' before a frame is returned as a one-byte packet.
int brq_receive_packet(brq_connection* c) {
  brq_packet* packet = &c->packet;
  reset_packet(packet);
  enum { kStart, kData, kChecksumHigh, kChecksumLow } state = kStart;
  // Decoded body bytes go straight into the connection's packet buffer.
  Body body{packet->buffer};
  uint8_t sum = 0;
  int high = 0;
  int skipped = 0;
  for (;;) {
    // Fast path: a run of plain body bytes already received is summed and appended at once.
    if (state == kData && !body.escaped && c->receive_position < c->receive_fill) {
      const uint8_t* start = c->receive_buffer + c->receive_position;
      const uint8_t* end = c->receive_buffer + c->receive_fill;
      const uint8_t* p = plain_run(start, end, sum);
      if (p > start) {
        // Keeps `last` current so that a '*' right after the run repeats the run's final byte.
        body.last = p[-1];
        c->receive_position += static_cast<uint64_t>(p - start);
        int rc = brq_buffer_append(body.out, start, static_cast<uint64_t>(p - start));
        if (rc) {
          reset_packet(packet);
          return rc;
        }
        continue;
      }
    }
    uint8_t byte = 0;
    int rc = read_byte(c, &byte);
    if (rc) {
      reset_packet(packet);
      return rc;
    }
    if (state == kStart) {
      if (byte == '$') {
        state = kData;
      } else if (byte == '+' || byte == '-') {
        (void)brq_buffer_append(packet->buffer, &byte, 1);
        packet->kind = byte == '+' ? BRQ_PACKET_ACK : BRQ_PACKET_NAK;
        return BRQ_OK;
      } else if (++skipped > kMaxSkippedBytes) {
        return BRQ_E_FRAMING;
      }
      continue;
    }
    // A '$' after the start, even during the checksum, starts a new packet and drops everything so
    // far.
    if (byte == '$') {
      body.restart();
      sum = 0;
      state = kData;
      continue;
    }
    if (state == kData) {
      // The '#' is not part of the checksum.
      if (byte == '#') {
        state = kChecksumHigh;
        continue;
      }
      // The checksum covers body bytes as sent, including '}', '*' and the count character.
      sum = static_cast<uint8_t>(sum + byte);
      if (byte == '*' && !body.escaped) {
        // Run-length encoding: the character before '*' is repeated (count character - 29) more times.
        uint8_t count = 0;
        rc = read_byte(c, &count);
        if (rc) {
          reset_packet(packet);
          return rc;
        }
        if (count == '$') {
          body.restart();
          sum = 0;
          continue;
        }
        sum = static_cast<uint8_t>(sum + count);
        // Example: "0* " has count ' ' (32), so 3 more '0' characters follow and "0000" is stored.
        // A count of 29 or lower, or a '*' with no earlier character, is a framing error.
        int repeat = count - 29;
        if (body.last < 0 || repeat <= 0) {
          reset_packet(packet);
          return BRQ_E_FRAMING;
        }
        uint8_t repeated = static_cast<uint8_t>(body.last);
        for (int i = 0; i < repeat && rc == BRQ_OK; ++i) rc = body.put(repeated);
      } else {
        rc = body.put(byte);
      }
      if (rc) {
        reset_packet(packet);
        return rc;
      }
      continue;
    }
    int digit = hex_value(byte);
    if (state == kChecksumHigh) {
      // The byte after a bad high digit is read and dropped as well. Framing errors send no
      // acknowledgement.
      if (digit < 0) {
        uint8_t dropped = 0;
        (void)read_byte(c, &dropped);
        reset_packet(packet);
        return BRQ_E_FRAMING;
      }
      high = digit;
      state = kChecksumLow;
      continue;
    }
    if (digit < 0) {
      reset_packet(packet);
      return BRQ_E_FRAMING;
    }
    // On a mismatch the body stays in the buffer, '-' asks for a resend, and BRQ_E_NAK lets
    // brq_receive_reply try again.
    bool good = ((high << 4) | digit) == sum;
    rc = send_ack(c, good ? '+' : '-');
    if (rc) return rc;
    return good ? BRQ_OK : BRQ_E_NAK;
  }
}

// Retries only on checksum rejections, up to the receive limit, and returns any other error at
// once.
int brq_receive_reply(brq_connection* c, brq_packet** out) {
  *out = nullptr;
  for (;;) {
    int rc = BRQ_OK;
    for (uint32_t attempt = 1;; ++attempt) {
      rc = brq_receive_packet(c);
      if (rc != BRQ_E_NAK) break;
      if (c->receive_retry_limit && attempt >= c->receive_retry_limit) break;
    }
    if (rc) return rc;
    brq_packet* p = &c->packet;
    // Packets that start with 'O' but are not exactly "OK" are skipped as console output, and the
    // loop waits for the real reply.
    if (p->buffer->length != 0 && brq_packet_kind(p) != BRQ_PACKET_OK && p->buffer->data[0] == 'O') continue;
    *out = p;
    return BRQ_OK;
  }
}

// Each connection has exactly one packet, and each receive overwrites it.
brq_packet* brq_received_packet(brq_connection* c) { return &c->packet; }

uint64_t brq_packet_length(const brq_packet* packet) { return packet->buffer->length; }

// The bytes are not NUL-terminated; read brq_packet_length of them.
const char* brq_packet_data(const brq_packet* packet) { return reinterpret_cast<const char*>(packet->buffer->data); }

// Classifies once and caches the result: exactly "OK", then 'E' plus two decimal digits such as
// "E05" (error number 5), and anything else, including an empty body, as data.
uint32_t brq_packet_kind(brq_packet* packet) {
  if (packet->kind != BRQ_PACKET_UNCLASSIFIED) return packet->kind;
  const uint8_t* d = packet->buffer->data;
  uint64_t n = packet->buffer->length;
  if (n == 2 && d[0] == 'O' && d[1] == 'K') {
    packet->kind = BRQ_PACKET_OK;
  } else if (n == 3 && d[0] == 'E' && d[1] >= '0' && d[1] <= '9' && d[2] >= '0' && d[2] <= '9') {
    packet->kind = BRQ_PACKET_ERROR;
    packet->error_number = (d[1] - '0') * 10 + (d[2] - '0');
  } else {
    packet->kind = BRQ_PACKET_DATA;
  }
  return packet->kind;
}

// Classifies first so the number is set; it stays -1 for any packet that is not an error reply.
int32_t brq_packet_error_number(brq_packet* packet) {
  (void)brq_packet_kind(packet);
  return packet->error_number;
}

}  // extern "C"
