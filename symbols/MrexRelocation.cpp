// The relocation table of a loader and the relocation entry applied inside one code fetch.
#include "symbols/MrexRelocation.h"

#include "common/ApiHeap.h"

namespace ryn {
namespace internal {

std::int32_t InternalMrexRelocation::fill(std::uint16_t machine)
{
    // Clearing first lets a refill for another machine drop the old handlers. enabled is true only
    // when one of the family fillers registered something.
    handlers.clear();
    InternalMrexARMRelocation::fill(*this, machine);
    InternalMrexEPPCRelocation::fill(*this, machine);
    enabled = !handlers.empty();
    return QMV_S_OK;
}

RelocationHandler InternalMrexRelocation::handler(std::uint32_t type) const
{
    auto found = handlers.find(type);
    // A null handler makes apply leave the field as stored.
    return found == handlers.end() ? nullptr : found->second;
}

InternalMrexRelaEntry::~InternalMrexRelaEntry()
{
    if (relocation != 0) QmvCloseHandle(relocation);
}

std::int32_t InternalMrexRelaEntry::fetch_name()
{
    // Caches the name. haveName is set only after success, so a failed query is asked again; a
    // null name becomes empty.
    if (haveName) return QMV_S_OK;
    char* text = nullptr;
    const std::int32_t rc = QmvGetElfRelaEntrySymbolName(relocation, &text);
    if (rc != QMV_S_OK) return rc;
    name = text ? text : "";
    api_free(text);
    haveName = true;
    return QMV_S_OK;
}

std::int32_t InternalMrexRelaEntry::init(InternalMrex& owner, InternalMrexSymEntry& imageRange, QmvHandle handle)
{
    loader = &owner;
    range = &imageRange;
    relocation = handle;
    // Every encoding other than 1, the ELF little-endian value, is treated as big-endian.
    bigEndian = imageRange.dataEncoding != 1;
    std::uint32_t undefined = 0;
    std::int32_t rc = QmvGetElfRelaEntrySymbolUndefined(relocation, &undefined);
    if (rc != QMV_S_OK) return rc;
    // A defined symbol's value is a link address in this image; it is moved to its run-time
    // address through the range's reader.
    if (undefined == 0) {
        std::uint64_t value = 0;
        rc = QmvGetElfRelaEntrySymbolValue(relocation, &value);
        if (rc == QMV_S_OK) S = loader->to_load_address(range->reader, value);
        return rc;
    }
    rc = fetch_name();
    if (rc != QMV_S_OK) return rc;
    std::unique_ptr<InternalMrexSymbolEntry> found;
    // An undefined symbol is looked up by name among the loader's symbols. Its Thumb word and type
    // come from that symbol and are marked cached, so thumb does not query the relocation. With no
    // name or no match, S stays 0 and the entry is unresolved.
    if (!name.empty() && loader->symbol_by_name(name.c_str(), found) == QMV_S_OK) {
        S = found->loadAddress;
        rc = QmvGetElfSymbolEntryThumb(found->symbol, &thumbWord);
        if (rc == QMV_S_OK) rc = QmvGetElfSymbolEntrySymType(found->symbol, &symbolType);
        haveThumb = haveType = rc == QMV_S_OK;
        return rc;
    }
    S = 0;
    unresolved = true;
    return QMV_S_OK;
}

std::int32_t InternalMrexRelaEntry::addend(std::uint64_t& a) const
{
    return QmvGetElfRelaEntryAddend(relocation, &a);
}

std::int32_t InternalMrexRelaEntry::thumb(bool withType, std::uint64_t& t)
{
    t = 0;
    if (unresolved) return QMV_S_OK;
    std::int32_t rc = QMV_S_OK;
    if (!haveThumb) {
        rc = QmvGetElfRelaEntrySymbolThumb(relocation, &thumbWord);
        if (rc != QMV_S_OK) return rc;
        haveThumb = true;
    }
    if (withType && !haveType) {
        std::int32_t type = 0;
        rc = QmvGetElfRelaEntrySymbolType(relocation, &type);
        if (rc != QMV_S_OK) return rc;
        symbolType = static_cast<std::uint8_t>(type);
        haveType = true;
    }
    // With withType set, thumbWord 1 and type 2 give 1, while type 1 gives 0. Unresolved symbols
    // give 0 before this line is reached.
    t = (thumbWord & 1) && (!withType || (symbolType & 2)) ? 1 : 0;
    return QMV_S_OK;
}

std::uint64_t InternalMrexRelaEntry::read(const std::uint8_t* at, unsigned size) const
{
    std::uint64_t value = 0;
    for (unsigned i = 0; i < size; ++i) {
        // Builds the value from the most significant byte down: bytes 12 34 read as 0x1234
        // big-endian and 0x3412 little-endian.
        const unsigned index = bigEndian ? i : size - 1 - i;
        value = value << 8 | at[index];
    }
    return value;
}

void InternalMrexRelaEntry::write(std::uint8_t* at, unsigned size, std::uint64_t value) const
{
    for (unsigned i = 0; i < size; ++i) {
        // Mirrors read; bits of value above size bytes are dropped.
        const unsigned index = bigEndian ? size - 1 - i : i;
        at[index] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::int32_t InternalMrexRelaEntry::apply(std::uint64_t p, std::uint64_t link, std::uint8_t* bytes,
                                          std::uint32_t count, UnresolvedSymbols& names)
{
    std::uint64_t offset = 0;
    std::int32_t rc = QmvGetElfRelaEntryOffset(relocation, &offset);
    if (rc != QMV_S_OK) return rc;
    // offset is the field's link address; link 0x1000 and offset 0x1008 put the field at position
    // 8.
    if (offset < link || offset - link >= count) return QMV_S_OK;  // the field lies outside the fetched bytes
    const auto position = static_cast<std::uint32_t>(offset - link);
    // With MREX_OPT_UNDEF_SYMBOL set, an unresolved field is only recorded by position and name,
    // and its bytes stay as stored. Without the option, the handler still runs with S = 0.
    if (unresolved && (loader->options.load() & MREX_OPT_UNDEF_SYMBOL)) {
        rc = fetch_name();
        if (rc == QMV_S_OK) names.emplace_back(position, name);
        return rc;
    }
    std::int32_t relocationType = 0;
    rc = QmvGetElfRelaEntryType(relocation, &relocationType);
    if (rc != QMV_S_OK) return rc;
    type = static_cast<std::uint32_t>(relocationType);
    RelocationHandler handler = loader->relocations->handler(type);
    if (handler == nullptr) return QMV_S_OK;
    return handler(*this, p, link, position, bytes, count);
}

}  // namespace internal
}  // namespace ryn
