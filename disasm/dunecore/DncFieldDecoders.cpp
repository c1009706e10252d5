/*
 * Turns operand bit fields into addressing modes and register numbers through fixed tables. The
 * four addressing-mode decoders check their own range and record error 3 through bad_field. The
 * register maps go through look_up, which gives 0 for a field past the end of a table, and the
 * versioned maps pick the Late table from architecture 3 on.
 */
#include "disasm/dunecore/DncFieldDecoders.h"

namespace DNCDisasmLib {
namespace {

constexpr std::int16_t kCreg8Early[8] = {153, 156, 150, 147, 0, 142, 0, 135};
constexpr std::int16_t kCreg8Late[8] = {153, 156, 169, 168, 0, 142, 0, 135};
constexpr std::int16_t kCreg16Early[16] = {153, 156, 150, 147, 0, 142, 0, 135, 125, 129, 126, 130, 127, 131, 128, 132};
constexpr std::int16_t kCreg16Late[16] = {153, 156, 169, 168, 0, 142, 0, 135, 125, 129, 126, 130, 127, 131, 128, 132};
constexpr std::int16_t kSregEvenEarly[32] = {9, 1, 0, 57, 11, 3, 150, 59, 13, 5, 0, 61, 15, 7, 0, 63, 73, 121, 125, 57, 75, 123, 126, 59, 77, 138, 127, 61, 79, 140, 128, 63};
constexpr std::int16_t kSregEvenLate[32] = {9, 1, 169, 57, 11, 3, 0, 59, 13, 5, 0, 61, 15, 7, 168, 63, 73, 121, 125, 57, 75, 123, 126, 59, 77, 138, 127, 61, 79, 140, 128, 63};
constexpr std::int16_t kSregOddEarly[32] = {10, 2, 156, 58, 12, 4, 147, 60, 14, 6, 142, 62, 16, 8, 135, 64, 74, 122, 129, 0, 76, 124, 130, 0, 78, 139, 131, 0, 80, 141, 132, 0};
constexpr std::int16_t kSregOddLate[32] = {10, 2, 156, 58, 12, 4, 0, 60, 14, 6, 142, 62, 16, 8, 135, 64, 74, 122, 129, 0, 76, 124, 130, 0, 78, 139, 131, 0, 80, 141, 132, 0};
constexpr std::int16_t kSpairLo[32] = {9, 1, 169, 0, 11, 3, 0, 0, 13, 5, 0, 0, 15, 7, 168, 0, 73, 121, 125, 0, 75, 123, 126, 164, 77, 138, 127, 0, 79, 140, 128, 0};
constexpr std::int16_t kSpairHi[32] = {10, 2, 156, 0, 12, 4, 0, 0, 14, 6, 0, 0, 16, 8, 135, 0, 74, 122, 129, 0, 76, 124, 130, 165, 78, 139, 131, 0, 80, 141, 132, 0};
constexpr std::int16_t kDbrnm[32] = {9, 1, 10, 2, 11, 3, 12, 4, 13, 5, 14, 6, 15, 7, 16, 8, 73, 121, 74, 122, 75, 123, 76, 124, 77, 138, 78, 139, 79, 140, 80, 141};
constexpr std::int16_t kExtOdd[32] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 58, 0, 0, 0, 60, 0, 0, 0, 62, 0, 0, 0, 64};
constexpr std::int16_t kPairLo[32] = {9, 9, 9, 9, 10, 10, 10, 10, 11, 11, 11, 11, 12, 12, 12, 12, 9, 9, 9, 9, 13, 13, 13, 13, 10, 10, 14, 14, 11, 11, 15, 15};
constexpr std::int16_t kPairHi[32] = {13, 14, 15, 16, 13, 14, 15, 16, 13, 14, 15, 16, 13, 14, 15, 16, 9, 10, 11, 12, 13, 14, 15, 16, 11, 12, 15, 16, 11, 12, 15, 16};
constexpr std::int16_t kPair2Lo[32] = {9, 9, 9, 9, 10, 10, 10, 10, 11, 11, 11, 11, 12, 12, 12, 12, 9, 10, 9, 9, 13, 14, 13, 13, 10, 10, 14, 14, 11, 12, 15, 16};
constexpr std::int16_t kNrs[16] = {121, 122, 123, 124, 0, 0, 0, 133, 73, 74, 75, 76, 77, 78, 79, 80};
constexpr std::int16_t kNrps[16] = {121, 122, 123, 124, 0, 0, 145, 133, 73, 74, 75, 76, 77, 78, 79, 80};
constexpr std::int16_t kHalfA[16] = {29, 29, 45, 45, 30, 30, 46, 46, 31, 31, 47, 47, 32, 32, 48, 48};
constexpr std::int16_t kHalfB[16] = {29, 45, 29, 45, 30, 46, 30, 46, 31, 47, 31, 47, 32, 48, 32, 48};

// N comes from the array type, so the bound check always matches the table; field 9 on an
// eight-entry map gives 0.
template <std::size_t N>
std::int32_t look_up(const std::int16_t (&map)[N], std::uint32_t field) {
  return field < N ? map[field] : 0;
}

bool late(const DncLibraryContext& context) { return context.architecture >= 3; }

// Records error 3 and returns 0, so callers can use it as the fallback branch of a conditional
// expression.
std::int32_t bad_field(DncLibraryContext& context, const char* message) {
  dnc_set_error(context, 3, message);
  return 0;
}

}  // namespace

std::int32_t MMM_type(std::int32_t field, DncLibraryContext& context) {
  // Field values 4 to 7 all give mode 5.
  static const std::int32_t modes[8] = {4, 8, 2, 7, 5, 5, 5, 5};
  return field >= 0 && field < 8 ? modes[field] : bad_field(context, "Error in MMM_type()\n");
}

std::int32_t MM_type(std::int32_t field, DncLibraryContext& context) {
  static const std::int32_t modes[4] = {7, 8, 4, 2};
  return field >= 0 && field < 4 ? modes[field] : bad_field(context, "Error in MM_type()\n");
}

std::int32_t decode_MMM(std::int32_t field, DncLibraryContext& context) {
  // Fields 1 to 3 give 0, fields 0 and 4 both give kDncRegisterN0, and fields 5 to 7 give the next
  // three registers.
  static const std::int32_t registers[8] = {kDncRegisterN0, 0, 0, 0, kDncRegisterN0, kDncRegisterN0 + 1,
                                            kDncRegisterN0 + 2, kDncRegisterN0 + 3};
  return field >= 0 && field < 8 ? registers[field] : bad_field(context, "Error in decode_MMM()\n");
}

std::int32_t decode_MM(std::int32_t field, DncLibraryContext& context) {
  // Field f gives kDncRegisterN0 + f, so field 2 gives 123.
  return field >= 0 && field < 4 ? kDncRegisterN0 + field : bad_field(context, "Error in decode_MMM()\n");
}

std::int32_t decode_creg8(std::uint32_t f, const DncLibraryContext& c) {
  // The Early and Late tables differ only at entries 2 and 3.
  return late(c) ? look_up(kCreg8Late, f) : look_up(kCreg8Early, f);
}
std::int32_t decode_creg16(std::uint32_t f, const DncLibraryContext& c) {
  // As in the eight-entry map, only entries 2 and 3 differ between versions.
  return late(c) ? look_up(kCreg16Late, f) : look_up(kCreg16Early, f);
}
std::int32_t decode_sreg_even(std::uint32_t f, const DncLibraryContext& c) {
  // The Late table fills entries 2 and 14 and holds 0 at entry 6, where the Early table does the
  // reverse.
  return late(c) ? look_up(kSregEvenLate, f) : look_up(kSregEvenEarly, f);
}
std::int32_t decode_sreg_odd(std::uint32_t f, const DncLibraryContext& c) {
  // Only entry 6 differs between versions, and the Late table holds 0 there.
  return late(c) ? look_up(kSregOddLate, f) : look_up(kSregOddEarly, f);
}
// The unversioned maps use one table for every architecture.
std::int32_t decode_spair_lo(std::uint32_t f) { return look_up(kSpairLo, f); }
std::int32_t decode_spair_hi(std::uint32_t f) { return look_up(kSpairHi, f); }
std::int32_t decode_dbrnm(std::uint32_t f) { return look_up(kDbrnm, f); }
std::int32_t decode_ext_odd(std::uint32_t f) { return look_up(kExtOdd, f); }
std::int32_t decode_pair_lo(std::uint32_t f) { return look_up(kPairLo, f); }
std::int32_t decode_pair_hi(std::uint32_t f) { return look_up(kPairHi, f); }
std::int32_t decode_pair2_lo(std::uint32_t f) { return look_up(kPair2Lo, f); }
// Shares the kPairHi table with decode_pair_hi.
std::int32_t decode_pair2_hi(std::uint32_t f) { return look_up(kPairHi, f); }
// decode_nrs and decode_nrps differ only at field 6, where decode_nrs gives 0.
std::int32_t decode_nrs(std::uint32_t f) { return look_up(kNrs, f); }
std::int32_t decode_nrps(std::uint32_t f) { return look_up(kNrps, f); }
// decode_half_a repeats each entry for two consecutive fields while decode_half_b alternates two
// entries, so fields 0-3 give the same four values in a different order.
std::int32_t decode_half_a(std::uint32_t f) { return look_up(kHalfA, f); }
std::int32_t decode_half_b(std::uint32_t f) { return look_up(kHalfB, f); }

}  // namespace DNCDisasmLib
