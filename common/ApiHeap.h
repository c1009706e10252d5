#pragma once
#include <cstddef>

// C-heap blocks that cross the C-style interfaces of the symbol library and the disassembler plug-ins. The
// receiver releases every block with api_free (the C library's free).
extern "C" {
// A malloc'ed copy of `text`, terminator included; null for a null text or when memory runs out.
char* api_strdup(const char* text);
void* api_malloc(std::size_t size);
void* api_realloc(void* block, std::size_t size);
void api_free(void* block);
}
