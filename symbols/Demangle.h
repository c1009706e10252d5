#pragma once
// Demangler for symbol names: the Itanium C++ scheme ("_Z...") and the older "name__signature" scheme. The wording
// is this system's own (e.g. "const char*", "Foo::Foo[base]()", "typeinfo structure for Foo").
#include <cstddef>

namespace ryn {
namespace internal {

// Writes the readable form of `name` into `buffer` (at most size - 1 characters, always terminated). A name that
// cannot be decoded comes back as itself; longer output is cut without notice. Thread-safe.
void Demangle(const char* name, char* buffer, std::size_t size);

// The Itanium stage alone: true when `name` ("_Z..." or "__Z...") was decoded; otherwise the buffer holds the name.
bool DemangleItanium(const char* name, char* buffer, std::size_t size);

}  // namespace internal
}  // namespace ryn
