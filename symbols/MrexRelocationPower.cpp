// Relocation handlers of 32-bit (ELF machine 20) and 64-bit (21) Power Architecture, with the ranges of the PowerPC
// ELF ABIs (lo <= X < hi). Types marked 32-bit compute the value modulo 2^32 and check it as a signed 32-bit number.
#include "symbols/MrexRelocation.h"
#include "symbols/MrexRelocationFields.h"

namespace ryn {
namespace internal {

namespace {

constexpr std::uint16_t kMachinePower32 = 20;
constexpr std::uint16_t kMachinePower64 = 21;
constexpr std::uint32_t kPredictBit = 0x00200000;  // the "y" bit of the BO field

// How X is formed: Absolute is S + A, PcRelative is S + A minus the address of the field itself,
// and Base is B + A, with S, B and the addend all taken from the entry.
enum class PpcValue { Absolute, PcRelative, Base };
// Where X goes: Word32 and Word64 replace a whole 4- or 8-byte field, Half16 replaces 2 bytes, and
// Branch24, Branch14 and Word30 replace only the masked bits of a 4-byte instruction word.
enum class PpcField { Word32, Word64, Half16, Branch24, Branch14, Word30 };

struct PpcRule {
    PpcValue value;
    bool arithmetic32;
    Check check;
    bool aligned;  // low 2 bits must be 0
    PpcField field;
    unsigned shift;      // value bits taken for a half16 field
    std::uint64_t bias;  // added before shifting (the "adjusted" high parts)
};

// Fills r for a relocation type and returns false when this class has no rule for it; the types
// from 38 up exist only for 64-bit. The branch ranges are [-2^25, 2^25) and [-2^15, 2^15).
bool ppc_rule(std::uint32_t type, bool is64, PpcRule& r)
{
    const Check branch24 = signed_bits(25);
    const Check branch14 = signed_bits(15);
    switch (type) {
    // On 64-bit the word must hold X as either a signed or an unsigned value, so data_bits(31)
    // admits -2^31 up to 2^32 - 1. On 32-bit there is no check.
    case 1: r = {PpcValue::Absolute, false, is64 ? data_bits(31) : kNoCheck, false, PpcField::Word32, 0, 0}; return true;
    case 2: r = {PpcValue::Absolute, !is64, branch24, true, PpcField::Branch24, 0, 0}; return true;
    case 3: r = {PpcValue::Absolute, false, data_bits(15), false, PpcField::Half16, 0, 0}; return true;
    case 4: r = {PpcValue::Absolute, false, kNoCheck, false, PpcField::Half16, 0, 0}; return true;
    case 5: r = {PpcValue::Absolute, false, kNoCheck, false, PpcField::Half16, 16, 0}; return true;
    // With shift 16 and bias 0x8000, X = 0x12348000 gives (0x12348000 + 0x8000) >> 16 = 0x1235.
    // Adding back the low half 0x8000, read as signed (-0x8000), then gives X again.
    case 6: r = {PpcValue::Absolute, false, kNoCheck, false, PpcField::Half16, 16, 0x8000}; return true;
    case 7:
    case 8:
    case 9: r = {PpcValue::Absolute, true, branch14, true, PpcField::Branch14, 0, 0}; return true;
    case 10: r = {PpcValue::PcRelative, !is64, branch24, true, PpcField::Branch24, 0, 0}; return true;
    case 11:
    case 12:
    case 13: r = {PpcValue::PcRelative, true, branch14, true, PpcField::Branch14, 0, 0}; return true;
    case 22:
        r = {PpcValue::Base, false, kNoCheck, false, is64 ? PpcField::Word64 : PpcField::Word32, 0, 0};
        return true;
    case 24: r = {PpcValue::Absolute, false, data_bits(31), false, PpcField::Word32, 0, 0}; return true;
    case 25: r = {PpcValue::Absolute, false, data_bits(15), false, PpcField::Half16, 0, 0}; return true;
    case 26: r = {PpcValue::PcRelative, false, signed_bits(31), false, PpcField::Word32, 0, 0}; return true;
    case 37: r = {PpcValue::PcRelative, true, kNoCheck, false, PpcField::Word30, 0, 0}; return true;
    default: break;
    }
    if (!is64) return false;
    switch (type) {
    case 38:
    case 43: r = {PpcValue::Absolute, false, kNoCheck, false, PpcField::Word64, 0, 0}; return true;
    case 39: r = {PpcValue::Absolute, false, kNoCheck, false, PpcField::Half16, 32, 0}; return true;
    case 40: r = {PpcValue::Absolute, false, kNoCheck, false, PpcField::Half16, 32, 0x8000}; return true;
    case 41: r = {PpcValue::Absolute, false, kNoCheck, false, PpcField::Half16, 48, 0}; return true;
    case 42: r = {PpcValue::Absolute, false, kNoCheck, false, PpcField::Half16, 48, 0x8000}; return true;
    case 44: r = {PpcValue::PcRelative, false, kNoCheck, false, PpcField::Word64, 0, 0}; return true;
    default: return false;
    }
}

unsigned ppc_field_size(PpcField field)
{
    switch (field) {
    case PpcField::Word64: return 8;
    case PpcField::Half16: return 2;
    default: return 4;
    }
}

// Rederives the rule from entry.type and computes X. It then applies the 32-bit wrap, the
// alignment check and the range check in that order, and only then writes the field. The third
// argument is unused.
std::int32_t power_handler(InternalMrexRelaEntry& entry, std::uint64_t p, std::uint64_t, std::uint32_t position,
                           std::uint8_t* bytes, std::uint32_t count)
{
    PpcRule rule;
    // An unknown type, or a field that would end past count, leaves the bytes untouched and still
    // reports success.
    if (!ppc_rule(entry.type, entry.machine() == kMachinePower64, rule)) return QMV_S_OK;
    const unsigned size = ppc_field_size(rule.field);
    // Widened to 64 bits so that position + size cannot wrap, as it would for position 0xFFFFFFFE
    // with size 4.
    if (static_cast<std::uint64_t>(position) + size > count) return QMV_S_OK;
    std::uint64_t a = 0;
    const std::int32_t rc = entry.addend(a);
    if (rc != QMV_S_OK) return rc;
    std::uint64_t x = rule.value == PpcValue::Base ? entry.b() + a : entry.s() + a;
    // P is the address of the relocated field itself.
    if (rule.value == PpcValue::PcRelative) x -= p + position;
    // For example, X = 0x180000000 keeps 0x80000000, which becomes -0x80000000, so the range check
    // that follows sees the signed 32-bit value.
    if (rule.arithmetic32) x = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(x)));
    if (rule.aligned && (x & 3) != 0) return QMV_E_INVALIDARG;
    if (!passes(rule.check, x)) return QMV_E_INVALIDARG;
    std::uint8_t* at = bytes + position;
    switch (rule.field) {
    case PpcField::Word32: entry.write(at, 4, x & 0xFFFFFFFFu); break;
    case PpcField::Word64: entry.write(at, 8, x); break;
    case PpcField::Half16: entry.write(at, 2, ((x + rule.bias) >> rule.shift) & 0xFFFF); break;
    // The mask keeps the top 6 bits and the low 2 bits of the instruction; the low 2 bits of X are
    // already known to be 0.
    case PpcField::Branch24: insert32(entry, at, 0x03FFFFFCu, static_cast<std::uint32_t>(x)); break;
    case PpcField::Branch14: {
        insert32(entry, at, 0x0000FFFCu, static_cast<std::uint32_t>(x));
        // The taken and not-taken forms set and clear the branch-prediction bit, inverted for a backward branch,
        // as the ABI and the linkers do.
        const bool taken = entry.type == 8 || entry.type == 12;
        const bool notTaken = entry.type == 9 || entry.type == 13;
        if (taken || notTaken) {
            // The direction comes from S + A - P without the 32-bit wrap, for the absolute forms
            // too. Taken sets the bit on a forward branch and clears it on a backward one;
            // not-taken does the opposite.
            const std::uint64_t distance = entry.s() + a - (p + position);
            const bool backward = static_cast<std::int64_t>(distance) < 0;
            insert32(entry, at, kPredictBit, (taken != backward) ? kPredictBit : 0);
        }
        break;
    }
    // Keeps the low 2 bits of the word and stores X above them, with the low 2 bits of X dropped.
    case PpcField::Word30: insert32(entry, at, 0xFFFFFFFCu, static_cast<std::uint32_t>(x)); break;
    }
    return QMV_S_OK;
}

}  // namespace

// Registers power_handler for each type from 1 to 44 that ppc_rule accepts for this class. Any
// other machine leaves the table unchanged.
void InternalMrexEPPCRelocation::fill(InternalMrexRelocation& table, std::uint16_t machine)
{
    if (machine != kMachinePower32 && machine != kMachinePower64) return;
    for (std::uint32_t type = 1; type <= 44; ++type) {
        PpcRule rule;
        if (ppc_rule(type, machine == kMachinePower64, rule)) table.handlers[type] = power_handler;
    }
}

}  // namespace internal
}  // namespace ryn
