/*
 * Implements the C-heap helpers directly on the C library's malloc, realloc and free, so every
 * block these functions return can be released with api_free.
 */
#include "common/ApiHeap.h"

#include <cstdlib>
#include <cstring>

extern "C" {

char* api_strdup(const char* text) {
  if (!text) return nullptr;
  const std::size_t size = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(size));
  if (copy) std::memcpy(copy, text, size);
  return copy;
}

void* api_malloc(std::size_t size) { return std::malloc(size); }
void* api_realloc(void* block, std::size_t size) { return std::realloc(block, size); }
void api_free(void* block) { std::free(block); }
}
