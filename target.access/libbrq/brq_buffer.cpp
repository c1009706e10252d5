// Heap, buffers, URLs and text helpers of libbrq.
#include <emmintrin.h>
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "common/ApiHeap.h"
#include "target.access/libbrq/brq_internal.h"

extern "C" {

void* brq_alloc(uint64_t size) {
  // Where size_t is narrower than 64 bits, a size it cannot hold fails as out of memory instead of
  // being truncated.
  if (size > SIZE_MAX) return nullptr;
  return api_malloc(static_cast<size_t>(size));
}

void brq_free(void* block) { api_free(block); }

char* brq_strdup(const char* text) { return api_strdup(text); }

static char* strdup_range(const char* begin, const char* end) {
  size_t n = static_cast<size_t>(end - begin);
  char* copy = static_cast<char*>(brq_alloc(n + 1));
  if (!copy) return nullptr;
  memcpy(copy, begin, n);
  copy[n] = '\0';
  return copy;
}

int brq_buffer_create(brq_buffer** out, uint64_t capacity, uint64_t maximum) {
  *out = nullptr;
  brq_buffer* buffer = static_cast<brq_buffer*>(brq_alloc(sizeof(brq_buffer)));
  if (!buffer) return BRQ_E_NOMEM;
  // A zero capacity becomes 16 and a zero maximum becomes 0xFFFFFFFF, so a buffer always has
  // storage and a limit.
  buffer->capacity = capacity ? capacity : 16;
  buffer->maximum = maximum ? maximum : 0xFFFFFFFFu;
  buffer->length = 0;
  buffer->data = static_cast<uint8_t*>(brq_alloc(buffer->capacity));
  if (!buffer->data) {
    brq_free(buffer);
    return BRQ_E_NOMEM;
  }
  *out = buffer;
  return BRQ_OK;
}

void brq_buffer_free(brq_buffer* buffer) {
  if (!buffer) return;
  brq_free(buffer->data);
  brq_free(buffer);
}

static int replace_storage(brq_buffer* buffer, uint64_t capacity) {
  // At least one byte is allocated. When shrinking, the length is cut to the new capacity.
  uint8_t* data = static_cast<uint8_t*>(brq_alloc(capacity ? capacity : 1));
  if (!data) return BRQ_E_NOMEM;
  uint64_t keep = buffer->length < capacity ? buffer->length : capacity;
  if (keep) memcpy(data, buffer->data, keep);
  brq_free(buffer->data);
  buffer->data = data;
  buffer->capacity = capacity;
  buffer->length = keep;
  return BRQ_OK;
}

int brq_buffer_reserve(brq_buffer* buffer, uint64_t needed) {
  if (buffer->capacity >= needed) return BRQ_OK;
  if (needed > buffer->maximum) return BRQ_E_CAPACITY;
  // Doubles, or jumps to needed when doubling falls short, then clamps to the maximum. Example:
  // capacity 16 with needed 20 gives 32, and needed 40 gives 40. With maximum 30 and needed 25, 32
  // is clamped to 30.
  uint64_t capacity = buffer->capacity * 2 > needed ? buffer->capacity * 2 : needed;
  if (capacity > buffer->maximum) capacity = buffer->maximum;
  return replace_storage(buffer, capacity);
}

int brq_buffer_set_capacity(brq_buffer* buffer, uint64_t capacity) {
  if (capacity > buffer->maximum) return BRQ_E_CAPACITY;
  if (capacity == buffer->capacity) return BRQ_OK;
  return replace_storage(buffer, capacity);
}

int brq_buffer_append(brq_buffer* buffer, const void* data, uint64_t size) {
  // Written as maximum minus length so that length + size cannot overflow; reserve keeps length
  // within maximum.
  if (size > buffer->maximum - buffer->length) return BRQ_E_CAPACITY;
  int rc = brq_buffer_reserve(buffer, buffer->length + size);
  if (rc) return rc;
  if (size) memcpy(buffer->data + buffer->length, data, size);
  buffer->length += size;
  return BRQ_OK;
}

void brq_url_free(brq_url* url) {
  if (!url) return;
  brq_free(url->scheme);
  brq_free(url->host);
  brq_free(url->port);
  brq_free(url);
}

// scheme[://host[/]:port]; the port is decimal, at most 65535, and may be empty (port 0).
int brq_url_parse(const char* text, brq_url** out) {
  *out = nullptr;
  if (!text) return BRQ_E_URL;
  brq_url* url = static_cast<brq_url*>(brq_alloc(sizeof(brq_url)));
  if (!url) return BRQ_E_NOMEM;
  url->scheme = url->host = url->port = nullptr;

  const char* colon = strchr(text, ':');
  // A text without a colon is a bare scheme with no host or port, such as "memory".
  if (!colon) {
    url->scheme = brq_strdup(text);
    if (!url->scheme) {
      brq_url_free(url);
      return BRQ_E_NOMEM;
    }
    *out = url;
    return BRQ_OK;
  }
  int rc = BRQ_E_URL;
  // The braces keep the block's declarations out of the fail label's scope, so the gotos do not
  // jump over their initialization.
  if (colon == text || strncmp(colon + 1, "//", 2) != 0) goto fail;
  {
    url->scheme = strdup_range(text, colon);
    if (!url->scheme) {
      rc = BRQ_E_NOMEM;
      goto fail;
    }
    const char* host = colon + 3;
    const char* hostEnd = strchr(host, ':');
    const char* end = hostEnd ? hostEnd : host + strlen(host);
    if (end > host && end[-1] == '/') --end;
    if (end == host) goto fail;
    if (!hostEnd) goto fail;
    const char* port = hostEnd + 1;
    if (*port) {
      // strtoul alone would accept leading blanks or a sign, and stop must reach the end. Example:
      // "1234" passes, while "+80", "80x" and "70000" fail.
      if (*port < '0' || *port > '9') goto fail;
      errno = 0;
      char* stop = nullptr;
      unsigned long value = strtoul(port, &stop, 10);
      if (errno || *stop != '\0' || value > 65535) goto fail;
    }
    url->host = strdup_range(host, end);
    url->port = brq_strdup(port);
    if (!url->host || !url->port) {
      rc = BRQ_E_NOMEM;
      goto fail;
    }
  }
  *out = url;
  return BRQ_OK;
fail:
  brq_url_free(url);
  return rc;
}

// Digit values by character, -1 for a non-digit: one lookup per character in the double-hex decoding.
struct HexDigitTable {
  signed char value[256];
  HexDigitTable() {
    for (int c = 0; c < 256; ++c)
      value[c] = static_cast<signed char>(c >= '0' && c <= '9' ? c - '0'
                                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                                 : -1);
  }
};
static const HexDigitTable kHexDigitTable;

static int hex_value(unsigned char c) { return kHexDigitTable.value[c]; }

// The nibble that a pair of characters stands for in double-hex text (the hex text of a hex digit), -1 when the
// pair is not one: one lookup per half byte.
struct HexPairTable {
  signed char value[65536];
  HexPairTable() {
    for (int pair = 0; pair < 65536; ++pair) {
      const int high = hex_value(static_cast<unsigned char>(pair >> 8));
      const int low = hex_value(static_cast<unsigned char>(pair & 0xFF));
      // Example: the pair "34" names the character '4', giving nibble 4. "61" names 'a', giving
      // 10, and "47" names 'G', giving -1.
      value[pair] = static_cast<signed char>(
          high < 0 || low < 0 ? -1 : hex_value(static_cast<unsigned char>(high * 16 + low)));
    }
  }
};
static const HexPairTable kHexPairTable;

// Digit values of sixteen characters; `valid` gets a bit per character that is a hex digit.
static inline __m128i hex_digits16(__m128i c, int& valid) {
  // The comparisons are signed, so bytes from 0x80 up are negative and never count as digits.
  const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8('0' - 1)), _mm_cmpgt_epi8(_mm_set1_epi8('9' + 1), c));
  const __m128i lower = _mm_or_si128(c, _mm_set1_epi8(0x20));  // 'A'-'F' as 'a'-'f'
  const __m128i letter =
      _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)), _mm_cmpgt_epi8(_mm_set1_epi8('f' + 1), lower));
  valid = _mm_movemask_epi8(_mm_or_si128(digit, letter));
  return _mm_or_si128(_mm_and_si128(digit, _mm_sub_epi8(c, _mm_set1_epi8('0'))),
                      _mm_and_si128(letter, _mm_sub_epi8(lower, _mm_set1_epi8('a' - 10))));
}

// Each pair of digit values (first, second) of 16-bit lanes as first * 16 + second in the lane's low byte.
static inline __m128i join_pairs(__m128i values) {
  // The first character sits in the lane's low byte, so it moves up a nibble while the second
  // moves down from the high byte. Example: a lane holding 3 and 4 becomes 0x34.
  return _mm_or_si128(_mm_and_si128(_mm_slli_epi16(values, 4), _mm_set1_epi16(0x00F0)), _mm_srli_epi16(values, 8));
}

int brq_hex2_decode(const char* text, uint64_t length, uint8_t* out) {
  // Each output byte takes four characters, so out needs length / 4 bytes.
  if (length % 4 != 0) return BRQ_E_HEX2;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  uint64_t i = 0;
  // Thirty-two characters (eight bytes) at a time: both levels of digits converted and checked together. A block
  // with any other character is left to the loop below, which stops at it as before.
  for (; i + 32 <= length; i += 32) {
    int valid0 = 0, valid1 = 0, valid2 = 0;
    const __m128i first = join_pairs(hex_digits16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), valid0));
    const __m128i second =
        join_pairs(hex_digits16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16)), valid1));
    // The joined values are character codes of at most 255, so packing them does not saturate, and
    // the same digit step decodes the inner level.
    const __m128i inner = hex_digits16(_mm_packus_epi16(first, second), valid2);
    // All 16 bits of all three masks must be set. Otherwise the block is redone by the scalar loop
    // from i.
    if ((valid0 & valid1 & valid2) != 0xFFFF) break;
    const __m128i bytes = join_pairs(inner);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i / 4), _mm_packus_epi16(bytes, bytes));
  }
  for (; i < length; i += 4) {
    // Four characters are two pairs, giving the high and low nibble of one output byte.
    const int high = kHexPairTable.value[p[i] << 8 | p[i + 1]];
    const int low = kHexPairTable.value[p[i + 2] << 8 | p[i + 3]];
    if (high < 0 || low < 0) return BRQ_E_HEX2;
    out[i / 4] = static_cast<uint8_t>(high * 16 + low);
  }
  return BRQ_OK;
}

int brq_format(char** out, const char* format, ...) {
  *out = nullptr;
  char* text = static_cast<char*>(brq_alloc(128));
  if (!text) return -1;
  va_list args;
  va_start(args, format);
  // Most texts fit in the first 128-byte try. vsnprintf returns the full length needed even when
  // it truncates.
  int n = vsnprintf(text, 128, format, args);
  va_end(args);
  if (n < 0) {
    brq_free(text);
    return -1;
  }
  if (n >= 128) {
    brq_free(text);
    text = static_cast<char*>(brq_alloc(static_cast<uint64_t>(n) + 1));
    if (!text) return -1;
    // The first pass consumed the argument list, so it is started again. Example: a 200-character
    // result is formatted again into 201 bytes.
    va_start(args, format);
    int again = vsnprintf(text, static_cast<size_t>(n) + 1, format, args);
    va_end(args);
    // A different length on the second pass is treated as failure, and no text is handed out.
    if (again != n) {
      brq_free(text);
      return -1;
    }
  }
  *out = text;
  return n;
}

}  // extern "C"
