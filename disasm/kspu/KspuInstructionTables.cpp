// Transcribed from the KSPU instruction rows whose columns are all known (format words, break marks,
// control rows, the empty scalar row); a row without a stated template has its name as template.
// Generated with the field tables. Columns as in the DNC2 table; every KSPU row has id 0.
#include "disasm/kspu/KspuTables.h"

namespace KSPUDisasmLib {

// Two static decode tables, one per KSPU mode, each an array of InstructionRecord rows with its
// row count exported beside it. Each table opens with three 64-bit format-word rows that carry
// operand lists, followed by a null row and short one- or two-bit rows that have none. In every
// row the second-to-last column sets only bits inside the mask in the last column, and that mask
// never reaches past the width in the third column; mode 1's null mask 0x1FFFFFF, for example,
// spans exactly 25 bits. In mode 1 the format words are told apart by bits 50 to 53: opXSSZ needs
// bits 52 and 53, opXSVZ needs 53 set with 52 clear, and opXABVZ needs 50 set with 51 to 53 clear.
const InstructionRecord kKspuMode1InstructionTable[] = {
    {"opXABVZ", "opXABVZ", 64, 22, 0x0, 0, "", "", "", "", {{"opX", "opX_imp_bits__55_55_x_54_54_"}, {"opB", "opB_imp_bits__49_49_x_33_20_"}, {"opA", "opA_imp_bits__48_34_"}, {"opVs2", "opVs2_imp_bits__19_19_"}, {"opVs1", "opVs1_imp_bits__18_18_"}, {"opVs0", "opVs0_imp_bits__17_17_"}, {"opVrot", "opVrot_imp_bits__16_16_"}, {"opVd", "opVd_imp_bits__8_6_"}, {"opVau", "opVau_imp_bits__5_2_"}, {"opZ", "opZ_imp_bits__1_1_x_0_0_"}, {"opVr", "opVr_imp_bits__15_9_"}}, "", "", 0x4000000000000ULL, 0x3C000000000000ULL},
    {"opXSSZ", "opXSSZ", 64, 22, 0x0, 0, "", "", "", "", {{"opX", "opX_imp_bits__55_55_x_54_54_"}, {"opS_HI", "opS_HI_imp_bits__51_27_"}, {"opS_LO", "opS_LO_imp_bits__26_2_"}, {"opZ", "opZ_imp_bits__1_1_x_0_0_"}}, "", "", 0x30000000000000ULL, 0x30000000000000ULL},
    {"opXSVZ", "opXSVZ", 64, 22, 0x0, 0, "", "", "", "", {{"opX", "opX_imp_bits__55_55_x_54_54_"}, {"opS_HI", "opS_HI_imp_bits__51_27_"}, {"opVs2", "opVs2_imp_bits__19_19_"}, {"opVs1", "opVs1_imp_bits__18_18_"}, {"opVs0", "opVs0_imp_bits__17_17_"}, {"opVrot", "opVrot_imp_bits__16_16_"}, {"opVd", "opVd_imp_bits__8_6_"}, {"opVau", "opVau_imp_bits__5_2_"}, {"opZ", "opZ_imp_bits__1_1_x_0_0_"}, {"opVr", "opVr_imp_bits__15_9_"}}, "", "", 0x20000000000000ULL, 0x30000000000000ULL},
    {"null", "null", 25, 5, 0x80, 0, "", "", "", "", {}, "", "", 0x7E0000ULL, 0x1FFFFFFULL},
    {"opX_nop", "opX_nop", 2, 18, 0x40, 0, "", "", "", "", {}, "", "", 0x0ULL, 0x3ULL},
    {"swbreak_lower", "swbreak_lower", 2, 18, 0x0, 0, "", "", "", "", {}, "", "", 0x1ULL, 0x3ULL},
    {"swbreak_upper", "swbreak_upper", 2, 18, 0x0, 0, "", "", "", "", {}, "", "", 0x2ULL, 0x3ULL},
    {"swbreak", "swbreak", 2, 18, 0x0, 0, "", "", "", "", {}, "", "", 0x3ULL, 0x3ULL},
    {"opZ_nop", "opZ_nop", 2, 19, 0x40, 0, "", "", "", "", {}, "", "", 0x0ULL, 0x3ULL},
    {"rts", "rts", 2, 19, 0x24, 0, "", "", "", "", {}, "", "", 0x1ULL, 0x3ULL},
    {"loop_begin", "loop_begin", 2, 19, 0x0, 0, "", "", "", "", {}, "", "", 0x2ULL, 0x3ULL},
};
// Taken from sizeof, so it follows the array when rows are added or removed; it is 11 here. The
// array has no end row, so any reader must use this count as its loop bound.
const std::size_t kKspuMode1InstructionRowCount = sizeof kKspuMode1InstructionTable / sizeof kKspuMode1InstructionTable[0];

// Mode 2 tests bits 61 to 63. opXBAVZ needs 61 and 62 set with 63 clear (0x6000000000000000 under
// mask 0xE000000000000000), and opXSVZ needs only 61 within the same mask. opXXSSZ checks bit 63
// alone and ignores the rest. Unlike mode 1, each operand's field name repeats the operand name.
const InstructionRecord kKspuMode2InstructionTable[] = {
    {"opXBAVZ", "opXBAVZ", 64, 22, 0x0, 0, "", "", "", "", {{"opX_LO", "opX_LO"}, {"opB", "opB"}, {"opA", "opA"}, {"opVs2", "opVs2"}, {"opVs1", "opVs1"}, {"opVs0", "opVs0"}, {"opVror", "opVror"}, {"opVrol", "opVrol"}, {"opVld", "opVld"}, {"opVwr", "opVwr"}, {"opVsau", "opVsau"}, {"opVau", "opVau"}, {"opZ", "opZ"}}, "", "", 0x6000000000000000ULL, 0xE000000000000000ULL},
    {"opXSVZ", "opXSVZ", 64, 22, 0x0, 0, "", "", "", "", {{"opX_LO", "opX_LO"}, {"opS_HI", "opS_HI"}, {"opVs2", "opVs2"}, {"opVs1", "opVs1"}, {"opVs0", "opVs0"}, {"opVror", "opVror"}, {"opVrol", "opVrol"}, {"opVld", "opVld"}, {"opVwr", "opVwr"}, {"opVsau", "opVsau"}, {"opVau", "opVau"}, {"opZ", "opZ"}}, "", "", 0x2000000000000000ULL, 0xE000000000000000ULL},
    {"opXXSSZ", "opXXSSZ", 64, 22, 0x0, 0, "", "", "", "", {{"opX_HI", "opX_HI"}, {"opX_LO", "opX_LO"}, {"opS_HI", "opS_HI"}, {"opS_LO", "opS_LO"}, {"opZ", "opZ"}}, "", "", 0x8000000000000000ULL, 0x8000000000000000ULL},
    {"null", "null", 29, 5, 0x80, 0, "", "", "", "", {}, "", "", 0x0ULL, 0x1FE1FFFFULL},
    {"opX_nop", "opX_nop", 1, 18, 0x40, 0, "", "", "", "", {}, "", "", 0x0ULL, 0x1ULL},
    {"swbreak", "swbreak", 1, 18, 0x0, 0, "", "", "", "", {}, "", "", 0x1ULL, 0x1ULL},
    {"swbreak_HI", "swbreak_HI", 1, 18, 0x0, 0, "", "", "", "", {}, "", "", 0x1ULL, 0x1ULL},
    {"swbreak_LO", "swbreak_LO", 1, 18, 0x0, 0, "", "", "", "", {}, "", "", 0x1ULL, 0x1ULL},
    {"opZ_nop", "opZ_nop", 2, 19, 0x40, 0, "", "", "", "", {}, "", "", 0x0ULL, 0x3ULL},
    {"rts", "rts", 2, 19, 0x24, 0, "", "", "", "", {}, "", "", 0x1ULL, 0x3ULL},
    {"loop_begin", "loop_begin", 2, 19, 0x0, 0, "", "", "", "", {}, "", "", 0x2ULL, 0x3ULL},
    {"loop_break", "loop_break", 2, 19, 0x0, 0, "", "", "", "", {}, "", "", 0x3ULL, 0x3ULL},
};
// This count is 12; like the mode 1 count, it is the only bound on this array.
const std::size_t kKspuMode2InstructionRowCount = sizeof kKspuMode2InstructionTable / sizeof kKspuMode2InstructionTable[0];

}  // namespace KSPUDisasmLib
