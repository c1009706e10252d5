/*
 * Pulls the architecture text out of the bytes of a RISC-V attributes section. Cursor reads
 * ULEB128 numbers, little-endian 32-bit words and NUL-terminated strings, and none of its reads
 * goes past end. riscv_arch_from_attributes narrows end to the first subsection, steps over that
 * subsection's header and then walks its tag and value pairs.
 */
#include "symbols/RiscvAttributes.h"

#include "symbols/ResultCodes.h"

namespace ryn {
namespace internal {

namespace {

// A bounded reader over [position, end).
struct Cursor {
    const std::uint8_t* data;
    std::size_t position;
    std::size_t end;

    // Takes seven bits per byte, low group first, up to 10 bytes: 0xE5 0x8E 0x26 gives 0x65 +
    // (0x0E << 7) + (0x26 << 14) = 624485. A failed read leaves position past the bytes it took.
    bool uleb(std::uint64_t& value)
    {
        value = 0;
        for (unsigned i = 0; i < 10; ++i) {
            if (position >= end) return false;
            const std::uint8_t byte = data[position++];
            value |= static_cast<std::uint64_t>(byte & 0x7F) << (7 * i);
            if (!(byte & 0x80)) return true;
        }
        return false;  // longer than any 64-bit value
    }
    bool word32(std::uint32_t& value)
    {
        if (end - position < 4) return false;
        value = data[position] | (data[position + 1] << 8) | (data[position + 2] << 16) |
                (static_cast<std::uint32_t>(data[position + 3]) << 24);
        position += 4;
        return true;
    }
    bool text(std::string* out)
    {
        std::size_t stop = position;
        while (stop < end && data[stop] != 0) ++stop;
        // With no NUL before end the string is cut off, and position stays where it was.
        if (stop >= end) return false;
        if (out) out->assign(reinterpret_cast<const char*>(data + position), stop - position);
        position = stop + 1;
        return true;
    }
};

}  // namespace

std::int32_t riscv_arch_from_attributes(const std::uint8_t* data, std::size_t size, std::string& arch, bool& found)
{
    found = false;
    if (data == nullptr || size < 5 || data[0] != 'A') return QMV_E_FAIL;
    Cursor cursor{data, 1, size};
    std::uint32_t subsection = 0;
    // size is at least 5 here, so these 4 bytes are always present and the result needs no check.
    cursor.word32(subsection);
    // The subsection length counts from its own first byte.
    if (subsection >= 4 && subsection - 4 < size - cursor.position) cursor.end = cursor.position + subsection - 4;
    else if (subsection < 4) return QMV_S_OK;
    std::uint64_t tag = 0;
    std::uint32_t blockSize = 0;
    // The vendor name, the file tag and the block size are read only to step past them.
    if (!cursor.text(nullptr) || !cursor.uleb(tag) || !cursor.word32(blockSize)) return QMV_S_OK;
    while (cursor.position < cursor.end) {
        if (!cursor.uleb(tag)) break;
        bool ok = true;
        std::uint64_t value = 0;
        std::uint32_t skipped = 0;
        std::string text;
        switch (tag) {
        case 1: ok = cursor.word32(skipped); break;
        case 5:
            ok = cursor.text(&text);
            if (ok) {
                arch = text;
                found = true;
            }
            break;
        case 4: case 6: case 8: case 10: case 12: ok = cursor.uleb(value); break;
        default: break;  // taken as having no value
        }
        // A cut-off value ends the walk, but the result is still S_OK with whatever tag 5 text was
        // seen.
        if (!ok) break;
    }
    return QMV_S_OK;
}

}  // namespace internal
}  // namespace ryn
