#pragma once
// Growable arrays of the symbol library (child, variable and declaration id lists and reader tables) and the
// normalised source-file path under which files are registered.
#include <cstdint>
#include <cstdlib>
#include <string>

namespace ryn {
namespace internal {

// Array of fixed-size elements stored back to back; elements are copied bytewise. The element size comes from the
// typed array (DynArray<T>), so that an array is 16 bytes: every scope holds three.
class DynArrayBase {
public:
    DynArrayBase() = default;
    DynArrayBase& operator=(const DynArrayBase&) = delete;
    // Not virtual: the arrays are members, never deleted through a base pointer.
    ~DynArrayBase();

    std::int32_t count() const { return elementCount; }
    std::int32_t capacity() const { return elementCapacity; }

protected:
    DynArrayBase(const DynArrayBase& other, std::size_t bytes);
    // Stores a copy of the element at index (moving the later ones up); an index at or past the end appends.
    void insert_bytes(const void* element, std::int32_t index, std::size_t bytes);
    // n <= 0 empties the array; otherwise resizes the buffer to n elements (zero-filled), cutting the count.
    void reserve_bytes(std::int32_t n, std::size_t bytes);
    // First index whose element bytes equal `element`; -1 when none.
    std::int32_t index_of_bytes(const void* element, std::size_t bytes) const;
    void sort_bytes(int (*comparator)(const void*, const void*), std::size_t bytes);

    unsigned char* buffer = nullptr;
    std::int32_t elementCount = 0;
    std::int32_t elementCapacity = 0;
};

template <class T>
class DynArray : public DynArrayBase {
public:
    DynArray() = default;
    DynArray(const DynArray& other) : DynArrayBase(other, sizeof(T)) {}
    void insert(const T& value, std::int32_t index) { insert_bytes(&value, index, sizeof(T)); }
    void append(const T& value) { insert_bytes(&value, elementCount, sizeof(T)); }
    void reserve(std::int32_t n) { reserve_bytes(n, sizeof(T)); }
    std::int32_t index_of(const T& value) const { return index_of_bytes(&value, sizeof(T)); }
    void sort(int (*comparator)(const void*, const void*)) { sort_bytes(comparator, sizeof(T)); }
    std::uint16_t element_size() const { return static_cast<std::uint16_t>(sizeof(T)); }
    T* at(std::int32_t index) { return begin() + index; }
    const T* at(std::int32_t index) const { return begin() + index; }
    T& operator[](std::int32_t i) { return begin()[i]; }
    const T& operator[](std::int32_t i) const { return begin()[i]; }
    T* begin() { return reinterpret_cast<T*>(buffer); }
    T* end() { return begin() + elementCount; }
    const T* begin() const { return reinterpret_cast<const T*>(buffer); }
    const T* end() const { return begin() + elementCount; }
};

// Array of owning pointers: the elements are deleted with the array.
template <class T>
class DynPtrArray : public DynArray<T*> {
public:
    DynPtrArray() = default;
    DynPtrArray(const DynPtrArray&) = delete;
    ~DynPtrArray()
    {
        for (T* p : *this) delete p;
    }
};

// A source-file path in normal form: one separator style, doubled separators collapsed, ".." resolved.
class SourcePath {
public:
    enum Style : std::int32_t { Backslash = 0, Colon = 1, Slash = 2 };

    SourcePath() = default;
    explicit SourcePath(const char* text) { assign(text); }
    SourcePath& assign(const char* text);
    SourcePath& assign(const std::string& text) { return assign(text.c_str()); }

    const std::string& text() const { return path; }
    Style style() const { return pathStyle; }
    char separator() const;
    bool is_absolute_file() const;

    // Style of a path text; `known` is false when the text shows no style at all.
    static Style classify_path(const std::string& text, bool& known);

private:
    void normalize_path();
    std::string path;
    Style pathStyle = Backslash;
};

}  // namespace internal
}  // namespace ryn
