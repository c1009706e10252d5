/*
 * Provides the byte-level storage behind DynArray and the normalisation of source-file paths.
 * DynArrayBase keeps a malloc'd buffer with a count and capacity, and each typed call passes the
 * element size. Elements are therefore moved by memcpy and compared by memcmp. SourcePath::assign
 * stores the text, picks its separator style with classify_path, then rewrites the text with
 * normalize_path; separator and is_absolute_file both read that stored style.
 */
#include "symbols/DynArray.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

namespace ryn {
namespace internal {

DynArrayBase::DynArrayBase(const DynArrayBase& other, std::size_t bytes)
{
    // An empty source gives an empty copy with a null buffer; otherwise the capacity equals the
    // count.
    if (other.buffer != nullptr && other.elementCount > 0) {
        const std::size_t total = static_cast<std::size_t>(other.elementCount) * bytes;
        buffer = static_cast<unsigned char*>(std::malloc(total));
        if (buffer == nullptr) throw std::bad_alloc();
        std::memcpy(buffer, other.buffer, total);
        elementCount = elementCapacity = other.elementCount;
    }
}

DynArrayBase::~DynArrayBase()
{
    std::free(buffer);
}

void DynArrayBase::reserve_bytes(std::int32_t n, std::size_t bytes)
{
    if (n <= 0) {
        std::free(buffer);
        buffer = nullptr;
        elementCount = elementCapacity = 0;
        return;
    }
    // calloc zero-fills the slots past the kept elements. If it fails, the old buffer and counts
    // are left as they were.
    unsigned char* fresh = static_cast<unsigned char*>(std::calloc(static_cast<std::size_t>(n), bytes));
    if (fresh == nullptr) throw std::bad_alloc();
    // Reserving 3 on 5 elements keeps the first 3.
    const std::int32_t keep = std::min(elementCount, n);
    if (keep > 0) std::memcpy(fresh, buffer, static_cast<std::size_t>(keep) * bytes);
    std::free(buffer);
    buffer = fresh;
    elementCapacity = n;
    elementCount = keep;
}

void DynArrayBase::insert_bytes(const void* element, std::int32_t index, std::size_t bytes)
{
    // Capacity grows 0, 8, 16, 32; the new size always exceeds the count, so reserve_bytes keeps
    // every element.
    if (elementCount >= elementCapacity) reserve_bytes(elementCapacity == 0 ? 8 : elementCapacity * 2, bytes);
    auto at = [&](std::int32_t i) { return buffer + static_cast<std::size_t>(i) * bytes; };
    // A negative index, or one at or past the count, appends.
    if (index >= 0 && index < elementCount) {
        // The ranges overlap, hence memmove.
        std::memmove(at(index + 1), at(index), static_cast<std::size_t>(elementCount - index) * bytes);
        std::memcpy(at(index), element, bytes);
    } else {
        std::memcpy(at(elementCount), element, bytes);
    }
    ++elementCount;
}

std::int32_t DynArrayBase::index_of_bytes(const void* element, std::size_t bytes) const
{
    for (std::int32_t i = 0; i < elementCount; ++i) {
        // Whole bytes are compared, so padding bytes of T take part.
        if (std::memcmp(buffer + static_cast<std::size_t>(i) * bytes, element, bytes) == 0) return i;
    }
    return -1;
}

void DynArrayBase::sort_bytes(int (*comparator)(const void*, const void*), std::size_t bytes)
{
    // qsort is not stable: equal elements may change order.
    if (comparator != nullptr && elementCount > 1)
        std::qsort(buffer, static_cast<std::size_t>(elementCount), bytes, comparator);
}

// ---------------------------------------------------------------------------------------------------------------
// SourcePath

SourcePath::Style SourcePath::classify_path(const std::string& t, bool& known)
{
    known = true;
    const std::size_t n = t.size();
    if (n == 0) {
        known = false;
        return Backslash;
    }
    if (t == "." || t == "..") return Slash;
    // Explicit prefixes decide before the scan for the first separator character.
    if (t[0] == ':') return Colon;
    if (n >= 3) {
        if (t.compare(0, 2, "./") == 0 || t.compare(0, 3, "../") == 0) return Slash;
        if (t.compare(0, 2, ".\\") == 0 || t.compare(0, 3, "..\\") == 0) return Backslash;
    }
    if (t[0] == '/') return Slash;
    // A drive letter means Backslash even when followed by a forward slash.
    if (n >= 3 && std::isalpha(static_cast<unsigned char>(t[0])) && t[1] == ':' && (t[2] == '\\' || t[2] == '/'))
        return Backslash;
    if (n >= 5 && t.compare(0, 2, "\\\\") == 0) return Backslash;
    auto digit = [&](std::size_t i) { return i < n && std::isdigit(static_cast<unsigned char>(t[i])) != 0; };
    // Otherwise the first separator character found decides.
    for (std::size_t i = 0; i < n; ++i) {
        if (t[i] == '\\') return Backslash;
        if (t[i] == ':') return Colon;
        if (t[i] == '/') {
            // A date such as 12/05/2003 is no path.
            if (i > 0 && digit(i - 1) && digit(i + 1) && n >= i + 6 && digit(i + 5)) continue;
            return Slash;
        }
    }
    // With no separator, Backslash is returned with `known` false; assign ignores `known`.
    known = false;
    return Backslash;
}

char SourcePath::separator() const
{
    return pathStyle == Colon ? ':' : pathStyle == Slash ? '/' : '\\';
}

SourcePath& SourcePath::assign(const char* text)
{
    path = text != nullptr ? text : "";
    bool known = false;
    pathStyle = classify_path(path, known);
    normalize_path();
    return *this;
}

bool SourcePath::is_absolute_file() const
{
    if (path.empty()) return false;
    bool absolute = false;
    switch (pathStyle) {
    case Backslash: {
        const std::size_t colon = path.find(':');
        // For example C:\src\a.c has its colon at 1.
        absolute = colon == 1 || colon == 2;
        break;
    }
    case Colon: absolute = path[0] != ':'; break;
    case Slash: absolute = path[0] == '/'; break;
    }
    // A trailing separator marks a directory, which is not an absolute file.
    return absolute && path.back() != separator();
}

void SourcePath::normalize_path()
{
    const char sep = separator();
    for (char& c : path) {
        // In Slash style colons become slashes too.
        if (pathStyle == Backslash && c == '/') c = '\\';
        else if (pathStyle == Colon && (c == '/' || c == '\\')) c = ':';
        else if (pathStyle == Slash && (c == ':' || c == '\\')) c = '/';
    }
    if (pathStyle == Backslash) {
        // \cygdrive\c\x becomes c\x, then c:\x.
        if (path.compare(0, 10, "\\cygdrive\\") == 0) {
            path.erase(0, 10);
            if (!path.empty()) path.insert(1, ":");
        } else if (path.compare(0, 2, "\\\\") == 0) {
            const std::string rest = path.substr(2);
            const std::size_t slash = rest.find('\\');
            // \\host\share becomes host:\share.
            if (slash != std::string::npos && slash != 0) path = rest.substr(0, slash) + ":" + rest.substr(slash);
        }
    }
    const std::string doubled(2, sep);
    // The search resumes at the same position, so a run of three separators also shrinks to one.
    for (std::size_t at = path.find(doubled); at != std::string::npos; at = path.find(doubled, at))
        path.erase(at, 1);

    // a\b\..\c gives head a\b and tail \c, and the last separator of the head at 1 leaves a\c.
    // b\..\c has no separator in its head and becomes c. Only the first ".." is examined: one at
    // the start or not between separators ends the loop.
    while (path.size() >= 2) {
        const std::size_t dots = path.find("..");
        if (dots == std::string::npos || dots == 0 || dots + 2 >= path.size()) break;
        if (path[dots - 1] != sep || path[dots + 2] != sep) break;
        const std::string head = path.substr(0, dots - 1);
        const std::string tail = path.substr(dots + 2);
        const std::size_t last = head.rfind(sep);
        if (last != std::string::npos && last > 0) path = head.substr(0, last) + tail;
        else if (last == 0) path = tail;
        else path = tail.substr(1);
    }
}

}  // namespace internal
}  // namespace ryn
