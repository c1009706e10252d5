#pragma once
// Growable arrays of the symbol library (child, variable and declaration id lists and reader tables) and the
// normalised source-file path under which files are registered.
#include <cstdint>
#include <cstdlib>
#include <string>

namespace ryn {
namespace internal {

// Array of fixed-size elements stored back to back; elements are copied bytewise.
class DynArrayBase {
public:
    explicit DynArrayBase(std::uint16_t elementSize);
    DynArrayBase(const DynArrayBase& other);
    DynArrayBase& operator=(const DynArrayBase&) = delete;
    // Not virtual: the arrays are members, never deleted through a base pointer, and every scope holds three.
    ~DynArrayBase();

    // Stores a copy of the element at index (moving the later ones up); an index at or past the end appends.
    void insert(const void* element, std::int32_t index);
    // n <= 0 empties the array; otherwise resizes the buffer to n elements (zero-filled), cutting the count.
    void reserve(std::int32_t n);
    // First index whose element bytes equal `element`; -1 when none.
    std::int32_t index_of(const void* element) const;
    void sort(int (*comparator)(const void*, const void*));

    std::int32_t count() const { return elementCount; }
    std::int32_t capacity() const { return elementCapacity; }
    std::uint16_t element_size() const { return elementBytes; }
    void* at(std::int32_t index) { return buffer + static_cast<std::size_t>(index) * elementBytes; }
    const void* at(std::int32_t index) const { return buffer + static_cast<std::size_t>(index) * elementBytes; }

protected:
    std::int32_t elementCount = 0;
    std::int32_t elementCapacity = 0;
    unsigned char* buffer = nullptr;
    std::uint16_t elementBytes;
};

template <class T>
class DynArray : public DynArrayBase {
public:
    DynArray() : DynArrayBase(static_cast<std::uint16_t>(sizeof(T))) {}
    void insert(const T& value, std::int32_t index) { DynArrayBase::insert(&value, index); }
    void append(const T& value) { DynArrayBase::insert(&value, elementCount); }
    std::int32_t index_of(const T& value) const { return DynArrayBase::index_of(&value); }
    T& operator[](std::int32_t i) { return *static_cast<T*>(at(i)); }
    const T& operator[](std::int32_t i) const { return *static_cast<const T*>(at(i)); }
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
