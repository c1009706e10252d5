// Fetching the bytes of one decode: the range's option word, the bytes from the range's copy in memory, and the
// relocations of relocatable and shared images.
#include <algorithm>
#include <cstring>

#include "common/ApiHeap.h"
#include "symbols/MrexObjects.h"
#include "symbols/MrexRelocation.h"

namespace ryn {
namespace internal {

namespace {
constexpr std::uint16_t kRelocatable = 1;
constexpr std::uint16_t kSharedObject = 3;
}  // namespace

// Reads the range's whole stored image only once. codeRead is set before the read, so a failed
// read is also kept, and every later call returns its status instead of retrying. The only caller
// shown, read_code, holds the loader's lock.
std::int32_t InternalMrex::fill_code(InternalMrexSymEntry& range)
{
    if (range.codeRead) return range.codeStatus;
    range.codeRead = true;
    std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
    range.codeStatus = QmvReadElfCode(range.reader, range.linkAddress, range.linkAddress + range.size, &data, &length);
    if (range.codeStatus == QMV_S_OK) range.code.assign(data, data + length);
    api_free(data);
    return range.codeStatus;
}

std::int32_t InternalMrex::read_code(std::uint64_t address, MrexCode& out)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    InternalMrexSymEntry* range = nullptr;
    std::uint64_t link = 0;
    std::int32_t rc = find_code_range(address, range, link);
    if (rc != QMV_S_OK) return rc;
    std::int32_t fetch = 0;
    rc = option_word(*range, link, out.options, fetch);
    if (rc != QMV_S_OK) return rc;
    if (range->reader == 0) return QMV_E_INVALIDARG;

    const std::uint64_t unit = unit_or_one(range->bytesPerAddress);
    const std::uint64_t alignment = unit_or_one(range->alignmentUnit);
    // Aligns down and converts the fetch size from bytes to address units: alignment 4, unit 1,
    // link 0x1006 and fetch 4 give [0x1004, 0x1008). A fetch smaller than one unit gives start ==
    // end and fails.
    const std::uint64_t start = link - link % alignment;
    const std::uint64_t end = start + static_cast<std::uint32_t>(fetch) / unit;
    if (start >= end || start < range->linkAddress) return QMV_E_INVALIDARG;
    rc = fill_code(*range);
    if (rc != QMV_S_OK) return rc;
    // The same bytes a read of [start, end) from the image gives: clipped to what the image stores of the range.
    const std::uint64_t stored = range->code.size() / unit;
    const std::uint64_t first = start - range->linkAddress;
    if (first >= stored) return QMV_E_INVALIDARG;
    // Computed in address units, then in bytes: a range at 0x1000 storing 0x10 units, with start
    // 0x100C and end 0x1014, copies 4 bytes.
    const std::uint64_t length = (std::min(end - range->linkAddress, stored) - first) * unit;
    auto* block = static_cast<std::uint8_t*>(api_malloc(length));
    if (block == nullptr) return QMV_E_OUTOFMEMORY;
    std::memcpy(block, range->code.data() + first * unit, length);

    if ((range->type == kRelocatable || range->type == kSharedObject) && relocations->enabled) {
        // Relocation offsets are measured from link, so link must be the first fetched byte; an
        // aligned-down start would misplace every field.
        if (start != link) rc = QMV_E_INVALIDARG;
        std::uint32_t count = 0;
        QmvHandle* array = nullptr;
        if (rc == QMV_S_OK) rc = QmvGetElfRelaEntries(range->symEntry, link, link + length / unit, &count, &array);
        // After a failure, the remaining handles are still handed to entries, but only so they get
        // closed; no handler runs once rc has failed.
        for (std::uint32_t i = 0; i < count; ++i) {
            InternalMrexRelaEntry entry;  // closes the handle when it goes
            if (rc == QMV_S_OK) rc = entry.init(*this, *range, array[i]);
            else entry.relocation = array[i];
            if (rc == QMV_S_OK)
                rc = entry.apply(address, link, block, static_cast<std::uint32_t>(length), out.unresolved);
        }
        api_free(array);
        // On failure the block is freed and out receives no bytes.
        if (rc != QMV_S_OK) {
            api_free(block);
            return rc;
        }
    }
    out.block = block;
    out.length = static_cast<std::uint32_t>(length);
    return QMV_S_OK;
}

}  // namespace internal
}  // namespace ryn
