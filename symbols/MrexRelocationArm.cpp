// Relocation handlers of Arm (ELF machine 40) and AArch64 (183). Values are computed in 64-bit arithmetic and
// checked against the ranges of the Arm ELF ABI supplements (lo <= X < hi); a value outside fails the fetch with
// E_INVALIDARG and leaves the bytes unchanged.
#include "symbols/MrexRelocation.h"

namespace ryn {
namespace internal {

namespace {

constexpr std::uint16_t kMachineArm = 40;
constexpr std::uint16_t kMachineAArch64 = 183;

// A range test on a value read as signed; a check with on false passes every value.
struct Check {
    bool on;
    std::int64_t lo;
    std::int64_t hi;  // exclusive
};
constexpr Check kNoCheck{false, 0, 0};
// signed_bits(n) allows -2^n <= X < 2^n and unsigned_bits(n) allows 0 <= X < 2^n. For example,
// signed_bits(25) admits a 26-bit signed byte offset, which fits a 24-bit word field.
constexpr Check signed_bits(unsigned n) { return {true, -(std::int64_t(1) << n), std::int64_t(1) << n}; }
constexpr Check unsigned_bits(unsigned n) { return {true, 0, std::int64_t(1) << n}; }
// Either a signed n-bit or an unsigned n+1-bit value, as for the data fields of width n+1.
constexpr Check data_bits(unsigned n) { return {true, -(std::int64_t(1) << n), std::int64_t(1) << (n + 1)}; }

bool passes(const Check& check, std::uint64_t value)
{
    // Reading as signed turns a wrapped difference negative: sa 0x1000 with p 0x2000 gives -4096,
    // not a huge value.
    const auto v = static_cast<std::int64_t>(value);
    return !check.on || (v >= check.lo && v < check.hi);
}

// Inserts `bits` under `mask` into the 32-bit word at the position.
void insert32(InternalMrexRelaEntry& entry, std::uint8_t* at, std::uint32_t mask, std::uint32_t bits)
{
    // Reads in the image's byte order, so the bits outside the mask, such as the opcode and
    // registers, are kept.
    const auto word = static_cast<std::uint32_t>(entry.read(at, 4));
    entry.write(at, 4, (word & ~mask) | (bits & mask));
}

// ---- AArch64

enum class A64Field { Data64, Data32, Data16, Imm16, SignedMove, Imm19, Adr, Imm12, Imm14, Imm26 };

// Describes how one AArch64 type computes its value. pcRelative subtracts P, check bounds the
// result before any byte changes, and field picks the bits written.
struct A64Rule {
    bool pcRelative;
    Check check;
    A64Field field;
    unsigned shift;  // value bits taken from here (chunk * 16 for moves)
};

// Maps a relocation type to its rule and returns false for types left as stored. The fill loop
// registers exactly the types accepted here, so the two stay in step.
bool a64_rule(std::uint32_t type, A64Rule& rule)
{
    switch (type) {
    case 257: rule = {false, kNoCheck, A64Field::Data64, 0}; return true;
    case 258: rule = {false, data_bits(31), A64Field::Data32, 0}; return true;
    case 259: rule = {false, data_bits(15), A64Field::Data16, 0}; return true;
    case 260: rule = {true, kNoCheck, A64Field::Data64, 0}; return true;
    case 261: rule = {true, data_bits(31), A64Field::Data32, 0}; return true;
    case 262: rule = {true, data_bits(15), A64Field::Data16, 0}; return true;
    case 263: rule = {false, unsigned_bits(16), A64Field::Imm16, 0}; return true;
    case 264: rule = {false, kNoCheck, A64Field::Imm16, 0}; return true;
    case 265: rule = {false, unsigned_bits(32), A64Field::Imm16, 16}; return true;
    case 266: rule = {false, kNoCheck, A64Field::Imm16, 16}; return true;
    case 267: rule = {false, unsigned_bits(48), A64Field::Imm16, 32}; return true;
    case 268: rule = {false, kNoCheck, A64Field::Imm16, 32}; return true;
    case 269: rule = {false, kNoCheck, A64Field::Imm16, 48}; return true;
    case 270: rule = {false, signed_bits(16), A64Field::SignedMove, 0}; return true;
    case 271: rule = {false, signed_bits(32), A64Field::SignedMove, 16}; return true;
    case 272: rule = {false, signed_bits(48), A64Field::SignedMove, 32}; return true;
    case 273: rule = {true, signed_bits(20), A64Field::Imm19, 2}; return true;
    case 274: rule = {true, signed_bits(20), A64Field::Adr, 0}; return true;
    case 275: rule = {true, signed_bits(32), A64Field::Adr, 12}; return true;
    case 276: rule = {true, kNoCheck, A64Field::Adr, 0}; return true;  // value already in pages
    case 277:
    case 278: rule = {false, kNoCheck, A64Field::Imm12, 0}; return true;
    case 279: rule = {true, signed_bits(15), A64Field::Imm14, 2}; return true;
    case 280: rule = {true, signed_bits(20), A64Field::Imm19, 2}; return true;
    case 282:
    case 283: rule = {true, signed_bits(27), A64Field::Imm26, 2}; return true;
    case 284: rule = {false, kNoCheck, A64Field::Imm12, 1}; return true;
    case 285: rule = {false, kNoCheck, A64Field::Imm12, 2}; return true;
    case 286: rule = {false, kNoCheck, A64Field::Imm12, 3}; return true;
    case 299: rule = {false, kNoCheck, A64Field::Imm12, 4}; return true;
    case 287: rule = {true, signed_bits(16), A64Field::SignedMove, 0}; return true;
    case 288: rule = {true, kNoCheck, A64Field::Imm16, 0}; return true;
    case 289: rule = {true, signed_bits(32), A64Field::SignedMove, 16}; return true;
    case 290: rule = {true, kNoCheck, A64Field::Imm16, 16}; return true;
    case 291: rule = {true, signed_bits(48), A64Field::SignedMove, 32}; return true;
    case 292: rule = {true, kNoCheck, A64Field::Imm16, 32}; return true;
    case 293: rule = {true, kNoCheck, A64Field::SignedMove, 48}; return true;
    default: return false;
    }
}

// Bytes the field spans: 8 or 2 for two of the data kinds, and 4 for the 32-bit data kind and
// every instruction word.
unsigned a64_field_size(A64Field field)
{
    switch (field) {
    case A64Field::Data64: return 8;
    case A64Field::Data16: return 2;
    default: return 4;
    }
}

std::int32_t aarch64_handler(InternalMrexRelaEntry& entry, std::uint64_t p, std::uint64_t, std::uint32_t position,
                             std::uint8_t* bytes, std::uint32_t count)
{
    A64Rule rule;
    if (!a64_rule(entry.type, rule)) return QMV_S_OK;
    const unsigned size = a64_field_size(rule.field);
    // A field running past the fetched bytes is left as stored, and the fetch still succeeds.
    if (static_cast<std::uint64_t>(position) + size > count) return QMV_S_OK;
    std::uint64_t a = 0;
    const std::int32_t rc = entry.addend(a);
    if (rc != QMV_S_OK) return rc;
    const std::uint64_t sa = entry.s() + a;
    std::uint64_t x = rule.pcRelative ? sa - p : sa;
    // For 275, the value is the byte distance from P's 4 KB page, later shifted by 12: sa 0x12345
    // and p 0x10010 give 0x2345, which is 2 pages. For 276, the page difference is taken directly.
    if (entry.type == 275) x = sa - (p & ~std::uint64_t(0xFFF));
    if (entry.type == 276) x = (sa >> 12) - (p >> 12);
    if (!passes(rule.check, x)) return QMV_E_INVALIDARG;
    std::uint8_t* at = bytes + position;
    switch (rule.field) {
    case A64Field::Data64: entry.write(at, 8, x); break;
    case A64Field::Data32: entry.write(at, 4, x & 0xFFFFFFFFu); break;
    case A64Field::Data16: entry.write(at, 2, x & 0xFFFFu); break;
    case A64Field::Imm16: insert32(entry, at, 0xFFFFu << 5, static_cast<std::uint32_t>((x >> rule.shift) & 0xFFFF) << 5); break;
    case A64Field::SignedMove: {
        const bool negative = static_cast<std::int64_t>(x) < 0;
        // A negative value stores its complement with opc 0 (MOVN); a non-negative one stores the
        // chunk with opc 2 (MOVZ). For x = -5, the field gets 4 with MOVN, which yields ~4 = -5.
        const std::uint64_t chunk = ((negative ? ~x : x) >> rule.shift) & 0xFFFF;
        const std::uint32_t opc = negative ? 0u : 2u << 29;
        insert32(entry, at, (3u << 29) | (0xFFFFu << 5), opc | static_cast<std::uint32_t>(chunk) << 5);
        break;
    }
    // Stores the word offset: x 0x100 stores 0x40.
    case A64Field::Imm19: insert32(entry, at, 0x7FFFFu << 5, static_cast<std::uint32_t>((x >> 2) & 0x7FFFF) << 5); break;
    case A64Field::Adr: {
        // The 21-bit value splits into its low 2 bits at bits 29-30 and its upper 19 bits at 5-23;
        // v 7 gives 3 and 1.
        const std::uint64_t v = (x >> rule.shift) & 0x1FFFFF;
        insert32(entry, at, (3u << 29) | (0x7FFFFu << 5),
                 static_cast<std::uint32_t>((v & 3) << 29 | ((v >> 2) & 0x7FFFF) << 5));
        break;
    }
    case A64Field::Imm12:
        // Takes the low 12 bits scaled down by the access size's shift: x 0x1238 with shift 3
        // stores 0x47 at bits 10-21.
        insert32(entry, at, 0xFFFu << 10, static_cast<std::uint32_t>(((x & 0xFFF) >> rule.shift) & 0xFFF) << 10);
        break;
    case A64Field::Imm14: insert32(entry, at, 0x3FFFu << 5, static_cast<std::uint32_t>((x >> 2) & 0x3FFF) << 5); break;
    case A64Field::Imm26: insert32(entry, at, 0x3FFFFFFu, static_cast<std::uint32_t>((x >> 2) & 0x3FFFFFF)); break;
    }
    return QMV_S_OK;
}

// ---- Arm

std::int32_t arm_handler(InternalMrexRelaEntry& entry, std::uint64_t p, std::uint64_t, std::uint32_t position,
                         std::uint8_t* bytes, std::uint32_t count)
{
    // Type 0 writes nothing. Every other field here is one 4-byte word or two halfwords, and it is
    // skipped when it runs past the fetched bytes.
    if (entry.type == 0) return QMV_S_OK;
    if (static_cast<std::uint64_t>(position) + 4 > count) return QMV_S_OK;
    std::uint64_t a = 0;
    std::int32_t rc = entry.addend(a);
    if (rc != QMV_S_OK) return rc;
    const std::uint64_t sa = entry.s() + a;
    std::uint64_t t = 0;
    // Only 43 asks for the Thumb bit without the type check; sa | t sets bit 0 for a Thumb target.
    rc = entry.thumb(entry.type != 43, t);
    if (rc != QMV_S_OK) return rc;
    std::uint8_t* at = bytes + position;
    switch (entry.type) {
    case 1:
    case 28:
    case 29: {
        // Stores a 24-bit word offset in bits 0-23: sa 0x8100, p 0x8000 and t 0 give 0x40.
        const std::uint64_t x = (sa | t) - p;
        if (!passes(signed_bits(25), x)) return QMV_E_INVALIDARG;
        insert32(entry, at, 0xFFFFFFu, static_cast<std::uint32_t>((x >> 2) & 0xFFFFFF));
        return QMV_S_OK;
    }
    case 2: entry.write(at, 4, (sa | t) & 0xFFFFFFFFu); return QMV_S_OK;
    case 3: entry.write(at, 4, ((sa | t) - p) & 0xFFFFFFFFu); return QMV_S_OK;
    case 10:
    case 30: {
        const std::uint64_t x = (sa | t) - p;
        if (!passes(signed_bits(24), x)) return QMV_E_INVALIDARG;
        // Splits a 25-bit signed offset over two halfwords: S and imm10 go in the first; J1 =
        // NOT(bit 23) XOR S, J2 is formed the same way from bit 22, and both go in the second with
        // imm11. For example, x 0x1000 gives S 0, J1 1, J2 1, imm10 1 and imm11 0.
        const std::uint32_t s = (x >> 24) & 1;
        const std::uint32_t j1 = (~((x >> 23) & 1) ^ s) & 1;
        const std::uint32_t j2 = (~((x >> 22) & 1) ^ s) & 1;
        const auto first = static_cast<std::uint32_t>(entry.read(at, 2));
        const auto second = static_cast<std::uint32_t>(entry.read(at + 2, 2));
        // The masks keep the first halfword's top 5 bits and the second halfword's bits 15, 14 and
        // 12.
        entry.write(at, 2, (first & 0xF800u) | s << 10 | ((x >> 12) & 0x3FF));
        entry.write(at + 2, 2, (second & 0xD000u) | j1 << 13 | j2 << 11 | ((x >> 1) & 0x7FF));
        return QMV_S_OK;
    }
    case 42: {
        const std::uint64_t x = (sa | t) - p;
        // A 31-bit place-relative field; bit 31 of the word is kept.
        if (!passes(signed_bits(30), x)) return QMV_E_INVALIDARG;
        insert32(entry, at, 0x7FFFFFFFu, static_cast<std::uint32_t>(x));
        return QMV_S_OK;
    }
    case 43:
    case 44: {
        // Type 43 takes the low half of sa | t and type 44 the high half of sa, both unchecked.
        // The 16 bits split into imm4 at bits 16-19 and imm12 at bits 0-11, so 0x1234 becomes
        // 0x10234.
        const std::uint64_t x = entry.type == 43 ? (sa | t) : sa >> 16;
        insert32(entry, at, 0x000F0FFFu, static_cast<std::uint32_t>((x & 0xF000) << 4 | (x & 0xFFF)));
        return QMV_S_OK;
    }
    default: return QMV_S_OK;
    }
}

}  // namespace

void InternalMrexARMRelocation::fill(InternalMrexRelocation& table, std::uint16_t machine)
{
    if (machine == kMachineArm) {
        // Registers the Arm types that arm_handler's switch names, plus 0, on which the handler
        // returns early.
        for (std::uint32_t type : {0u, 1u, 2u, 3u, 10u, 28u, 29u, 30u, 42u, 43u, 44u}) table.handlers[type] = arm_handler;
    } else if (machine == kMachineAArch64) {
        // Walks the AArch64 numbers and registers each one that a64_rule accepts, skipping gaps
        // such as 281.
        for (std::uint32_t type = 257; type <= 299; ++type) {
            A64Rule rule;
            if (a64_rule(type, rule)) table.handlers[type] = aarch64_handler;
        }
    }
}

// Power relocations join with the Power disassembler plug-in; until then Power machines are not selected.
void InternalMrexEPPCRelocation::fill(InternalMrexRelocation&, std::uint16_t) {}

}  // namespace internal
}  // namespace ryn
