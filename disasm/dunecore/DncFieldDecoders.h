#pragma once
#include <cstdint>

#include "disasm/dunecore/DncLibraryContext.h"

// Field decoders of the Dunecore operand handlers: the addressing-mode fields and the register maps (field value
// to register number of the register-name table). Maps marked by version choose their table by the context's
// architecture version (0-2 or 3-5). A field value beyond a map's length gives 0 ("noreg").
namespace DNCDisasmLib {

// Addressing-mode decoders: a value outside the field records error 3 and gives 0.
std::int32_t MMM_type(std::int32_t field, DncLibraryContext& context);
std::int32_t MM_type(std::int32_t field, DncLibraryContext& context);
std::int32_t decode_MMM(std::int32_t field, DncLibraryContext& context);
std::int32_t decode_MM(std::int32_t field, DncLibraryContext& context);

std::int32_t decode_creg8(std::uint32_t field, const DncLibraryContext& context);
std::int32_t decode_creg16(std::uint32_t field, const DncLibraryContext& context);
std::int32_t decode_sreg_even(std::uint32_t field, const DncLibraryContext& context);
std::int32_t decode_sreg_odd(std::uint32_t field, const DncLibraryContext& context);
std::int32_t decode_spair_lo(std::uint32_t field);
std::int32_t decode_spair_hi(std::uint32_t field);
std::int32_t decode_dbrnm(std::uint32_t field);
std::int32_t decode_ext_odd(std::uint32_t field);
std::int32_t decode_pair_lo(std::uint32_t field);
std::int32_t decode_pair_hi(std::uint32_t field);
std::int32_t decode_pair2_lo(std::uint32_t field);
std::int32_t decode_pair2_hi(std::uint32_t field);
std::int32_t decode_nrs(std::uint32_t field);
std::int32_t decode_nrps(std::uint32_t field);
std::int32_t decode_half_a(std::uint32_t field);
std::int32_t decode_half_b(std::uint32_t field);

// Register numbers of the regular register lists.
constexpr std::int32_t kDncRegisterB0 = 1;
constexpr std::int32_t kDncRegisterD0 = 9;
constexpr std::int32_t kDncRegisterD0L = 25;
constexpr std::int32_t kDncRegisterD0H = 41;
constexpr std::int32_t kDncRegisterD0E = 57;
constexpr std::int32_t kDncRegisterR0 = 73;
constexpr std::int32_t kDncRegisterN0 = 121;
constexpr std::int32_t kDncRegisterSp = 133;
constexpr std::int32_t kDncRegisterM0 = 138;

}  // namespace DNCDisasmLib
