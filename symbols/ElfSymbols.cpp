// Lazily loaded tables of ElfFile: static and dynamic symbols, version names, the Dunecore symbol records of
// ".qm_info", and the relocations of code and debug sections.
#include <algorithm>
#include <cstring>
#include <limits>

#include "symbols/ElfFile.h"

namespace ryn {
namespace internal {

namespace {

// Serves both as the invalid symbol index rejected by the lookups and as the symbol value recorded
// for undefined relocation targets.
constexpr std::uint64_t kAllOnes = std::numeric_limits<std::uint64_t>::max();
// Standard ELF section types for relocations with and without explicit addends, and the standard
// function symbol type.
constexpr std::uint32_t kShtRela = 4;
constexpr std::uint32_t kShtRel = 9;
constexpr std::uint8_t kSttFunc = 2;

// Usable size of a string table: cut back to just after its last NUL so that every name found in it ends inside.
std::uint64_t usable_size(const std::vector<std::uint8_t>& table)
{
    // Scans back from the end for the last NUL. For the bytes 0 'a' 'b' 0 'c' the result is 4,
    // dropping the unterminated 'c'; a table with no NUL gives 0.
    for (std::size_t n = table.size(); n > 0; --n) {
        if (table[n - 1] == 0) return n;
    }
    return 0;
}

const char* name_at(const std::vector<std::uint8_t>& table, std::uint64_t usable, std::uint64_t offset)
{
    // The offset must lie before the final NUL of the usable part. With usable 4, offsets 0 to 2
    // give a pointer, while offset 3 (the final NUL itself) and anything beyond give null.
    if (usable == 0 || offset >= usable - 1) return nullptr;
    return reinterpret_cast<const char*>(table.data() + offset);
}

std::int64_t sign_extend(std::uint64_t value, unsigned bits)
{
    // Masks the value to its low bits, then flips and subtracts the sign bit. For value 0xFFFFFF
    // and 24 bits, m is 0x800000 and (0x7FFFFF - 0x800000) gives -1. The bits argument must be
    // between 1 and 64.
    const std::uint64_t m = std::uint64_t(1) << (bits - 1);
    value &= (bits == 64) ? kAllOnes : ((std::uint64_t(1) << bits) - 1);
    return static_cast<std::int64_t>((value ^ m) - m);
}

// Marks a lazily loaded table as complete when the loader returns, whatever its result.
struct Publish {
    explicit Publish(std::atomic<bool>& f) : flag(f) {}
    // The release store pairs with the acquire loads in the loaders and code_relocations. Because
    // it runs on every return, a failed load is also marked done and is not retried.
    ~Publish() { flag.store(true, std::memory_order_release); }
    std::atomic<bool>& flag;
};

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Symbols

std::int32_t ElfFile::decode_symbol(std::uint64_t index, ElfSymbol& out, const std::uint8_t* table,
                                    std::uint64_t count) const
{
    // Checks the index against the table's entry count, so the byte offset computed below stays
    // inside the table.
    if (table == nullptr || index == kAllOnes || index >= count) return QMV_E_INVALIDARG;
    // ELF64 entries are 24 bytes and ELF32 entries are 16 bytes; the two classes order their
    // fields differently, hence the two decoders.
    const std::uint8_t* s = table + index * (elf64 ? 24 : 16);
    if (elf64) {
        out.nameOffset = u32(s);
        out.info = s[4];
        out.sectionIndex = u16(s + 6);
        out.value = u64(s + 8);
        out.size = u64(s + 16);
    } else {
        out.nameOffset = u32(s);
        out.value = u32(s + 4);
        out.size = u32(s + 8);
        out.info = s[12];
        out.sectionIndex = u16(s + 14);
    }
    out.thumb = 0;
    // On Arm, a function symbol with the low bit set is Thumb code. The bit is cleared so the
    // value is the real address: a value of 0x8001 becomes 0x8000 with thumb 1.
    if (hdr.e_machine == EM_ARM_MACHINE && (out.info & 0xF) == kSttFunc && (out.value & 1)) {
        out.thumb = 1;
        out.value &= ~std::uint64_t(1);
    }
    return 0;
}

std::int32_t ElfFile::raw_symbol(std::uint64_t index, bool dynamic, ElfSymbol& out) const
{
    // An empty table passes null, which decode_symbol rejects as an invalid argument.
    return dynamic ? decode_symbol(index, out, dynsym.empty() ? nullptr : dynsym.data(), dynsymCount)
                   : decode_symbol(index, out, symtab.empty() ? nullptr : symtab.data(), symtabCount);
}

std::uint64_t ElfFile::layout_address_of_section(std::uint16_t sectionIndex) const
{
    // Outside relocated layout this adds nothing. Otherwise it returns the section entry's
    // address, but only when that address is at or above relocLayoutBase.
    if (!relocLayout) return 0;
    const ElfSymEntry* e = sym_entry_for_index(sectionIndex);
    return (e != nullptr && e->address >= relocLayoutBase) ? e->address : 0;
}

std::int32_t ElfFile::static_symbol(std::uint64_t index, ElfSymbol& out) const
{
    const std::int32_t rc = raw_symbol(index, false, out);
    if (rc != 0) return rc;
    // Section index 0 means undefined, and such symbols get no static value.
    if (out.sectionIndex == 0) return QMV_E_INVALIDARG;
    // A value from .qm_info replaces the table value first, so the masking, the opdMap redirection
    // and the added layout address all apply to the replaced value.
    auto ov = overrideValues.find(index);
    if (ov != overrideValues.end()) out.value = ov->second;
    if (is_kspu() && kspuKindsFromAddresses) out.value = kspu_mask_address(out.value);
    auto opd = opdMap.find(out.value);
    if (opd != opdMap.end()) out.value = opd->second;
    out.value += layout_address_of_section(out.sectionIndex);
    return 0;
}

std::int32_t ElfFile::dynamic_symbol(std::uint64_t index, ElfSymbol& out) const
{
    // Dynamic symbols skip the .qm_info overrides, the masking and the layout address; only the
    // opdMap redirection applies.
    const std::int32_t rc = raw_symbol(index, true, out);
    if (rc != 0) return rc;
    if (out.sectionIndex == 0) return QMV_E_INVALIDARG;
    auto opd = opdMap.find(out.value);
    if (opd != opdMap.end()) out.value = opd->second;
    return 0;
}

const char* ElfFile::static_symbol_name(std::uint64_t index) const
{
    // The range check comes before the override lookup, so an override recorded for an index past
    // the table is never returned.
    if (index == kAllOnes || index >= symtabCount) return nullptr;
    auto ov = overrideNames.find(index);
    if (ov != overrideNames.end()) return ov->second.c_str();
    ElfSymbol sym;
    if (raw_symbol(index, false, sym) != 0) return nullptr;
    return name_at(strtab, strtabUsable, sym.nameOffset);
}

const char* ElfFile::dynamic_symbol_name(std::uint64_t index) const
{
    if (index == kAllOnes || index >= dynsymCount) return nullptr;
    // A versioned name built by read_version_names takes precedence over the plain dynstr name.
    auto v = versionedNames.find(index);
    if (v != versionedNames.end()) return v->second.c_str();
    ElfSymbol sym;
    if (raw_symbol(index, true, sym) != 0) return nullptr;
    return name_at(dynstr, dynstrUsable, sym.nameOffset);
}

std::int32_t ElfFile::load_symtab()
{
    // The fast path skips the lock once loading has finished. The recursive stream mutex plus the
    // started flag make a second caller, or a re-entrant call on the same thread, return at once.
    if (symtabDone.load(std::memory_order_acquire)) return 0;
    if (elfStream == nullptr) return QMV_E_INVALIDARG;
    std::lock_guard<std::recursive_mutex> guard(elfStream->mutex);
    if (symtabStarted) return 0;
    symtabStarted = true;
    // Created after symtabStarted is set, so every return below, successful or not, publishes the
    // table as done.
    const Publish done(symtabDone);

    const ElfSectionHeader* sh = section_by_name(".symtab");
    // An image without .symtab loads successfully with a symbol count of 0.
    if (sh == nullptr) return 0;
    std::vector<std::uint8_t> symbols;
    if (sh->sh_type == kShtNobits || !read_exact(sh->sh_offset, sh->sh_size, symbols)) return QMV_E_OUTOFMEMORY;
    const ElfSectionHeader* str = section_by_name(".strtab");
    if (str == nullptr) return QMV_E_INVALIDARG;
    std::vector<std::uint8_t> names;
    if (str->sh_type == kShtNobits || !read_exact(str->sh_offset, str->sh_size, names)) return QMV_E_OUTOFMEMORY;
    // The tables are swapped in only after both reads succeed, so a failure leaves them empty. The
    // count drops any partial trailing entry.
    symtab.swap(symbols);
    strtab.swap(names);
    strtabUsable = usable_size(strtab);
    symtabCount = symtab.size() / (elf64 ? 24 : 16);

    // The result of reading .qm_info becomes the result of load_symtab, although the symbol table
    // stays loaded either way.
    if (hdr.e_machine == EM_DUNECORE) return read_qm_info_symbols();
    return 0;
}

std::int32_t ElfFile::read_qm_info_symbols()
{
    // Records follow from the section start. Each record has a 4-byte length, counting itself and
    // the 1-byte kind, then its payload. For example, length 17 leaves a payload of 12 bytes.
    std::uint64_t remaining = seek_section(".qm_info");
    while (remaining != 0) {
        std::uint32_t length = 0;
        std::uint8_t kind = 0;
        if (!read_u32(length)) return ELF_E_FILE_CORRUPTED;
        // A zero length ends the records early and counts as success.
        if (length == 0) return 0;
        if (elfStream->read(&kind, 1) != 1) return ELF_E_FILE_CORRUPTED;
        // The length must cover its own header and fit into what is left of the section.
        if (length < 5 || length > remaining) return ELF_E_FILE_CORRUPTED;
        remaining -= length;
        std::uint64_t payload = length - 5;
        // A kind 2 record renames a symbol: index, name length, then name bytes. The name is cut
        // at its first NUL, and emplace keeps the first name recorded for an index.
        if (kind == 2) {
            std::uint32_t index = 0, n = 0;
            if (payload < 8 || !read_u32(index) || !read_u32(n) || n > payload - 8) return ELF_E_FILE_CORRUPTED;
            payload -= 8;
            std::string name(n, '\0');
            if (n != 0 && elfStream->read(&name[0], n) != n) return ELF_E_FILE_CORRUPTED;
            payload -= n;
            name.resize(std::strlen(name.c_str()));
            overrideNames.emplace(index, std::move(name));
        } else if (kind == 9) {
            std::uint32_t index = 0, unused = 0;
            const std::uint64_t need = elf64 ? 16 : 12;
            if (payload < need || !read_u32(index) || !read_u32(unused)) return ELF_E_FILE_CORRUPTED;
            std::uint64_t value = 0;
            if (elf64) {
                if (!read_u64(value)) return ELF_E_FILE_CORRUPTED;
            } else {
                std::uint32_t v32 = 0;
                if (!read_u32(v32)) return ELF_E_FILE_CORRUPTED;
                value = v32;
            }
            payload -= need;
            overrideValues.emplace(index, value);
        }
        // Skips whatever payload remains; records of unknown kinds are skipped whole this way.
        if (payload != 0 && !elfStream->skip(payload)) return ELF_E_FILE_CORRUPTED;
    }
    return 0;
}

std::int32_t ElfFile::load_dynamic()
{
    if (dynamicDone.load(std::memory_order_acquire)) return 0;
    if (elfStream == nullptr) return QMV_E_INVALIDARG;
    std::lock_guard<std::recursive_mutex> guard(elfStream->mutex);
    if (dynamicStarted) return 0;
    dynamicStarted = true;
    const Publish done(dynamicDone);

    const ElfSectionHeader* sh = section_by_name(".dynsym");
    if (sh == nullptr) return 0;
    std::vector<std::uint8_t> symbols;
    if (sh->sh_type == kShtNobits || !read_exact(sh->sh_offset, sh->sh_size, symbols)) return QMV_E_OUTOFMEMORY;
    const ElfSectionHeader* str = section_by_name(".dynstr");
    if (str == nullptr) return QMV_E_INVALIDARG;
    std::vector<std::uint8_t> names;
    if (str->sh_type == kShtNobits || !read_exact(str->sh_offset, str->sh_size, names)) return QMV_E_OUTOFMEMORY;
    dynsym.swap(symbols);
    dynstr.swap(names);
    dynstrUsable = usable_size(dynstr);
    dynsymCount = dynsym.size() / (elf64 ? 24 : 16);

    // Versioned names need both the per-symbol version table and the version definitions.
    if (section_by_name(".gnu.version") != nullptr && section_by_name(".gnu.version_d") != nullptr) {
        const std::int32_t rc = read_version_names();
        if (rc != 0) return rc;
    }
    if (section_by_name(".rela.dyn") != nullptr) return read_rela_dyn();
    return 0;
}

std::int32_t ElfFile::read_version_names()
{
    const ElfSectionHeader* vs = section_by_name(".gnu.version");
    const ElfSectionHeader* vd = section_by_name(".gnu.version_d");
    std::vector<std::uint8_t> versym, verdef;
    if (!read_exact(vs->sh_offset, vs->sh_size, versym) || !read_exact(vd->sh_offset, vd->sh_size, verdef))
        return QMV_E_OUTOFMEMORY;

    std::map<std::uint32_t, std::string> versions;
    const std::uint64_t size = verdef.size();
    // Walks the version definition chain. Each 20-byte definition holds its version index at byte
    // 4, an auxiliary-entry offset at byte 12 and a next-entry offset at byte 16, all relative to
    // the definition.
    for (std::uint64_t offset = 0; offset < size;) {
        if (size - offset < 20) return ELF_E_FILE_CORRUPTED;
        const std::uint8_t* d = verdef.data() + offset;
        const std::uint16_t ndx = u16(d + 4);
        const std::uint32_t aux = u32(d + 12);
        const std::uint32_t next = u32(d + 16);
        // The auxiliary entry must have 8 bytes inside the section; its first word is the name's
        // offset in dynstr.
        if (aux > size - offset || size - offset - aux < 8) return ELF_E_FILE_CORRUPTED;
        const char* name = name_at(dynstr, dynstrUsable, u32(d + aux));
        if (name != nullptr) versions.emplace(ndx, name);
        if (next == 0) break;
        offset += next;
    }

    // The version table has one 16-bit entry per dynamic symbol, and the loop stops at the shorter
    // of the two tables.
    for (std::uint64_t i = 0; i < dynsymCount && 2 * i + 2 <= versym.size(); ++i) {
        const std::uint16_t entry = u16(versym.data() + 2 * i);
        auto v = versions.find(entry & 0x7FFF);
        if (v == versions.end()) continue;
        ElfSymbol sym;
        if (raw_symbol(i, true, sym) != 0) continue;
        const char* name = name_at(dynstr, dynstrUsable, sym.nameOffset);
        if (name == nullptr) continue;
        // The low 15 bits select the version, and bit 15 marks a hidden version. For "foo" and
        // version "V1", entry 0x8002 gives "foo@V1" and entry 0x0002 gives "foo@@V1".
        versionedNames.emplace(i, std::string(name) + ((entry & 0x8000) ? "@" : "@@") + v->second);
    }
    return 0;
}

std::int32_t ElfFile::read_rela_dyn()
{
    const ElfSectionHeader* sh = section_by_name(".rela.dyn");
    const std::uint64_t entry = elf64 ? 24 : 12;
    // Uses the 12-byte ELF32 or 24-byte ELF64 entry with an addend, and reads only whole entries.
    const std::uint64_t count = sh->sh_size / entry;
    std::vector<std::uint8_t> block;
    if (sh->sh_type == kShtNobits || !read_exact(sh->sh_offset, count * entry, block)) return ELF_E_FILE_CORRUPTED;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint8_t* r = block.data() + i * entry;
        std::uint64_t offset, symbolIndex, addend;
        std::int32_t type;
        if (elf64) {
            offset = u64(r);
            const std::uint64_t info = u64(r + 8);
            symbolIndex = info >> 32;
            type = static_cast<std::int32_t>(info & 0xFFFFFFFF);
            addend = u64(r + 16);
        } else {
            offset = u32(r);
            const std::uint32_t info = u32(r + 4);
            symbolIndex = info >> 8;
            type = static_cast<std::int32_t>(info & 0xFF);
            // ELF32 addends are sign-extended, so 0xFFFFFFFC is stored as -4 in 64 bits.
            addend = static_cast<std::uint64_t>(sign_extend(u32(r + 8), 32));
        }
        // Entries whose symbol index is outside the dynamic table, or whose symbol has no name,
        // are skipped rather than failing the load.
        if (symbolIndex >= dynsymCount) continue;
        ElfSymbol sym;
        if (raw_symbol(symbolIndex, true, sym) != 0) return ELF_E_FILE_CORRUPTED;
        const char* name = dynamic_symbol_name(symbolIndex);
        if (name == nullptr) continue;
        ElfRelocation rel;
        rel.address = offset;
        rel.symbolName = name;
        rel.addend = addend;
        rel.type = type;
        rel.undefined = sym.sectionIndex == 0;
        // Undefined targets get the all-ones value, so a caller can tell them apart from symbols
        // at address 0.
        rel.symbolValue = rel.undefined ? kAllOnes : sym.value;
        rel.thumb = sym.thumb;
        rel.symbolInfo = sym.info;
        codeRelocations.emplace(offset, std::move(rel));
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Relocation sections

std::int32_t ElfFile::decode_relocation(const std::uint8_t* r, bool rela, const ElfSectionHeader& target,
                                        std::uint64_t& offset, std::uint64_t& symbolIndex, std::int32_t& type,
                                        std::uint64_t& addend)
{
    if (elf64) {
        offset = u64(r);
        const std::uint64_t info = u64(r + 8);
        symbolIndex = info >> 32;
        type = static_cast<std::int32_t>(info & 0xFFFFFFFF);
        if (rela) addend = u64(r + 16);
    } else {
        offset = u32(r);
        const std::uint32_t info = u32(r + 4);
        symbolIndex = info >> 8;
        type = static_cast<std::int32_t>(info & 0xFF);
        if (rela) addend = static_cast<std::uint64_t>(sign_extend(u32(r + 8), 32));
    }
    // RELA entries carry their addend; REL addends must be read from the bytes being patched.
    if (rela) return 0;

    // REL: the addend sits in the patched field. Only Arm's encodings are known.
    if (hdr.e_machine != EM_ARM_MACHINE) return QMV_E_NOTIMPL;
    const bool thumbPair = type == 10 || type == 30;
    const bool word = type == 1 || type == 28 || type == 29 || type == 2 || type == 21 || type == 43 || type == 44 ||
                      type == 3 || type == 42;
    if (!thumbPair && !word) return QMV_E_NOTIMPL;
    // The field must lie inside the target section and the file.
    if (offset > target.sh_size || target.sh_size - offset < 4 || target.sh_type == kShtNobits)
        return ELF_E_FILE_CORRUPTED;
    std::uint8_t field[4];
    if (elfStream->read_at(target.sh_offset + offset, field, 4) != 4) return ELF_E_FILE_CORRUPTED;
    if (thumbPair) {
        // Rebuilds the Thumb branch offset from its two halfwords, as S:I1:I2:imm10:imm11:0 with I
        // = NOT(J XOR S). For 0xF7FF then 0xFFFE, S, J1 and J2 are all 1, giving 0x1FFFFFC, which
        // is -4 as a 25-bit value.
        const std::uint32_t hi = u16(field), lo = u16(field + 2);
        const std::uint32_t s = (hi >> 10) & 1, imm10 = hi & 0x3FF;
        const std::uint32_t j1 = (lo >> 13) & 1, j2 = (lo >> 11) & 1, imm11 = lo & 0x7FF;
        const std::uint32_t i1 = ~(j1 ^ s) & 1, i2 = ~(j2 ^ s) & 1;
        const std::uint32_t value = s << 24 | i1 << 23 | i2 << 22 | imm10 << 12 | imm11 << 1;
        addend = static_cast<std::uint64_t>(sign_extend(value, 25));
        return 0;
    }
    const std::uint32_t w = u32(field);
    switch (type) {
    case 1:
    case 28:
    // A 24-bit word offset is scaled to bytes: 0xFFFFFE is -2, giving -8.
    case 29: addend = static_cast<std::uint64_t>(sign_extend(w & 0xFFFFFF, 24) * 4); break;
    case 2:
    // The whole word is taken unsigned.
    case 21: addend = w; break;
    case 3: addend = static_cast<std::uint64_t>(sign_extend(w, 32)); break;    // R_ARM_REL32
    case 42: addend = static_cast<std::uint64_t>(sign_extend(w & 0x7FFFFFFF, 31)); break;  // R_ARM_PREL31
    // Types 43 and 44 join bits 16 to 19 with bits 0 to 11 into a 16-bit immediate. For 0xE3012345
    // this gives 0x1345.
    default: addend = static_cast<std::uint64_t>(sign_extend(((w >> 4) & 0xF000) | (w & 0x0FFF), 16)); break;
    }
    return 0;
}

std::int32_t ElfFile::load_relocations()
{
    // The static table is loaded only for header types 1 and 3; other types keep whatever earlier
    // calls loaded.
    if (hdr.e_type == 1 || hdr.e_type == 3) load_symtab();
    load_dynamic();
    // The relocations are read once. Without static symbols the flag stays unset, so a later call
    // tries again.
    if (symtabCount == 0 || relocationsLoaded) return 0;
    relocationsLoaded = true;

    for (std::size_t i = 0; i < sectionHeaders.size(); ++i) {
        const ElfSectionHeader& rs = sectionHeaders[i];
        if ((rs.sh_type != kShtRela && rs.sh_type != kShtRel) || rs.sh_size == 0) continue;
        // sh_info names the section the relocations patch, and it must be a valid index.
        if (rs.sh_info >= sectionHeaders.size()) continue;
        const ElfSectionHeader& target = sectionHeaders[rs.sh_info];
        if (target.sh_size == 0) continue;
        bool debugTarget = false;
        std::uint64_t base = 0;
        // Of the non-allocated targets only .debug sections count. Their base is the file offset,
        // so debug relocations are keyed by file position.
        if (!(target.sh_flags & kShfAlloc)) {
            const char* name = section_name(rs.sh_info);
            if (name == nullptr || std::strncmp(name, ".debug", 6) != 0) continue;
            debugTarget = true;
            base = target.sh_offset;
        } else {
            // Allocated targets must be executable. Their base is the section address, or the
            // layout address under relocated layout.
            if (!(target.sh_flags & kShfExecinstr)) continue;
            base = target.sh_addr;
            if (relocLayout) {
                const ElfSymEntry* e = sym_entry_for_index(static_cast<std::int32_t>(rs.sh_info));
                base = e != nullptr ? e->address : target.sh_addr;
            }
        }
        const bool rela = rs.sh_type == kShtRela;
        // RELA entries are 24 or 12 bytes and REL entries 16 or 8 bytes, for ELF64 and ELF32
        // respectively.
        const std::uint64_t entry = rela ? (elf64 ? 24 : 12) : (elf64 ? 16 : 8);
        std::vector<std::uint8_t> block;
        if (!read_exact(rs.sh_offset, rs.sh_size, block)) return QMV_E_OUTOFMEMORY;
        const std::uint64_t count = rs.sh_size / entry;
        for (std::uint64_t k = 0; k < count; ++k) {
            std::uint64_t offset = 0, symbolIndex = 0, addend = 0;
            std::int32_t type = 0;
            // A failed decode skips only that entry.
            if (decode_relocation(block.data() + k * entry, rela, target, offset, symbolIndex, type, addend) != 0)
                continue;
            if (symbolIndex >= symtabCount) continue;
            if (debugTarget) {
                // Only types in absRelocTypes are kept. The symbol index is packed above the type:
                // symbol 5 with type 2 gives 0x0000000500000002.
                if (absRelocTypes.count(type) != 0)
                    debugRelocations.emplace(base + offset,
                                             std::make_pair(symbolIndex << 32 | static_cast<std::uint32_t>(type),
                                                            addend));
                continue;
            }
            ElfSymbol sym;
            if (raw_symbol(symbolIndex, false, sym) != 0) continue;
            const char* name = static_symbol_name(symbolIndex);
            if (name == nullptr) continue;
            ElfRelocation rel;
            rel.address = base + offset;
            rel.symbolName = name;
            rel.addend = addend;
            rel.type = type;
            rel.undefined = sym.sectionIndex == 0;
            // A defined symbol's value is moved by its own section's layout address, matching the
            // base added to rel.address.
            rel.symbolValue = rel.undefined ? kAllOnes : sym.value + layout_address_of_section(sym.sectionIndex);
            rel.thumb = sym.thumb;
            rel.symbolInfo = sym.info;
            codeRelocations.emplace(rel.address, std::move(rel));
        }
    }
    return 0;
}

bool ElfFile::debug_relocation(std::uint64_t filePosition, std::uint64_t& value) const
{
    // The symbol is read through static_symbol, so .qm_info overrides and layout addresses apply.
    // The Thumb bit is then restored: addend 0x10 with a Thumb function at 0x8000 gives 0x8011.
    auto it = debugRelocations.find(filePosition);
    if (it == debugRelocations.end()) return false;
    ElfSymbol sym;
    if (static_symbol(it->second.first >> 32, sym) != 0) return false;
    value = it->second.second + sym.value;
    if (hdr.e_machine == EM_ARM_MACHINE && sym.thumb && sym.type() == kSttFunc) value |= 1;
    return true;
}

std::int32_t ElfFile::code_relocations(std::uint64_t low, std::uint64_t high,
                                       std::vector<const ElfRelocation*>& out) const
{
    // Fails until load_dynamic has finished. Otherwise it appends, without clearing out, the
    // relocations whose addresses lie in [low, high), in ascending address order.
    if (!dynamicDone.load(std::memory_order_acquire)) return QMV_E_INVALIDARG;
    for (auto it = codeRelocations.lower_bound(low); it != codeRelocations.end() && it->first < high; ++it)
        out.push_back(&it->second);
    return 0;
}

}  // namespace internal
}  // namespace ryn
