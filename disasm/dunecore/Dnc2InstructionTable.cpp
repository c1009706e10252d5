// Transcribed from the DNC2 instruction rows whose columns are all known; generated with the field table.
// Columns: name, syntax, bit length, kind, flags, id, group, mnemonic, modifiers, operand pairs,
// predicate field, predicate suffix field, match value, match mask.
#include "disasm/dunecore/Dnc2Tables.h"

namespace DNCDisasmLib {

// Within one (bit length, pair) bucket a word takes the last matching row, so a later row wins
// over an earlier, broader one. In the 32-bit and 48-bit rows the mask holds each earlier unit's
// stop bit at 0, and the 48-bit rows also hold the last unit's stop bit at 1. The NOP row's mask
// leaves bit 14 free, so both 0xBF82 and 0xFF82 match it. The 64-bit row's mask includes bit 46
// with value 0. This agrees with dnc2_split_words, which splits any 64-bit word with bit 46 set
// into pair halves before matching.
const InstructionRecord kDnc2InstructionTable[] = {
    {"NOP", "NOP", 16, 1, 0x0, 0, "NOP", "NOP", "", "", {}, "", "", 0xBF82ULL, 0xBFFFULL},
    {"ABS_2T_Da_Dn", "ABS.2T Da,Dn", 32, 6, 0x1, 1, "ABS.nT", "ABS", "", "", {{"Da", "Da_imp_bits__35_35_x_30_30_x_29_29_x_28_28_x_27_27_x_26_26_"}, {"Dn", "Dn_imp_bits__33_33_x_20_20_x_19_19_x_18_18_x_17_17_x_16_16_"}}, "PR_imp_bits__32_32_x_13_13_x_12_12_", "", 0x8A4ULL, 0x80000FFFULL},
    {"ABSA_Ra_Rn", "ABSA Ra,Rn", 32, 3, 0x0, 3, "ABSA", "ABSA", "", "", {{"Ra", "Ra_imp_bits__25_25_x_21_21_x_24_24_x_23_23_x_22_22_"}, {"Rn", "Rn_imp_bits__20_20_x_19_19_x_18_18_x_17_17_x_16_16_"}}, "PR_imp_bits__32_32_x_13_13_x_12_12_", "", 0x862AULL, 0x80008FFFULL},
    {"BRA_RelAdd19", "BRAnb RelAdd19_t2", 32, 2, 0x4, 166, "BRA", "BRA", "", "", {{"RelAdd19_t2", "RelAdd19_t2_imp_bits__9_9_x_8_8_x_7_7_x_6_6_x_30_30_x_29_29_x_28_28_x_27_27_x_26_26_x_25_25_x_24_24_x_23_23_x_22_22_x_21_21_x_20_20_x_19_19_x_18_18_x_17_17_x_16_16_"}, {"nb", "nb_imp_bits__11_11_"}}, "PR_imp_bits__10_10_x_13_13_x_12_12_", "", 0x8034ULL, 0x8000803FULL},
    {"JMP_AbsAdd31", "JMPnb AbsAdd31_t2", 48, 2, 0x4, 693, "JMP", "JMP", "", "", {{"AbsAdd31_t2", "AbsAdd31_t2_imp_bits__46_46_x_45_45_x_44_44_x_43_43_x_42_42_x_41_41_x_40_40_x_39_39_x_38_38_x_37_37_x_36_36_x_35_35_x_34_34_x_33_33_x_32_32_x_30_30_x_29_29_x_28_28_x_27_27_x_26_26_x_25_25_x_24_24_x_23_23_x_22_22_x_21_21_x_20_20_x_19_19_x_18_18_x_17_17_x_16_16_x_9_9_"}, {"nb", "nb_imp_bits__11_11_"}}, "PR_imp_bits__10_10_x_13_13_x_12_12_", "", 0x8035ULL, 0x8000800081FFULL},
    {"LPSKIP_n2_RelAdd19_URRelAdd4", "LPSKIP.n2 RelAdd19_t3,URRelAdd4_t3", 48, 2, 0x8, 703, "LPSKIP", "LPSKIP", "n2", "", {{"RelAdd19_t3", "RelAdd19_t3_imp_bits__41_41_x_40_40_x_39_39_x_38_38_x_30_30_x_29_29_x_28_28_x_27_27_x_26_26_x_25_25_x_24_24_x_23_23_x_22_22_x_21_21_x_20_20_x_19_19_x_18_18_x_17_17_x_16_16_"}, {"URRelAdd4_t3", "URRelAdd4_t3_imp_bits__35_35_x_34_34_x_33_33_x_32_32_"}, {"n2", "n2_imp_bits__13_13_x_12_12_"}}, "", "", 0x81B5ULL, 0x8000800087FFULL},
    {"FFT_R3_IP2_8T_Da_Db_Dc_Dd_De_Df_Dg_Dh_Du_Dv_Dw_Dx", "FFT.R3.IP2.8T Dab,Dc,Dd,Def,Dg,Dh,Duv,Dwx", 64, 7, 0x0, 2981, "FFT.nT", "FFT", "R3", "IP2", {{"Dab", "Dab_imp_bits__70_70_x_62_62_x_61_61_x_60_60_x_59_59_x_58_58_"}, {"Dc", "Dc_imp_bits__69_69_x_57_57_x_56_56_x_55_55_x_54_54_x_53_53_"}, {"Dd", "Dd_imp_bits__68_68_x_52_52_x_51_51_x_50_50_x_49_49_x_48_48_"}, {"Def", "Def_imp_bits__67_67_x_30_30_x_29_29_x_28_28_x_27_27_x_26_26_"}, {"Dg", "Dg_imp_bits__66_66_x_25_25_x_24_24_x_23_23_x_22_22_x_21_21_"}, {"Dh", "Dh_imp_bits__65_65_x_20_20_x_19_19_x_18_18_x_17_17_x_16_16_"}, {"Duv", "Duv_imp_bits__45_45_x_44_44_x_43_43_x_42_42_x_41_41_x_40_40_"}, {"Dwx", "Dwx_imp_bits__39_39_x_38_38_x_37_37_x_36_36_x_35_35_x_34_34_"}}, "PR_imp_bits__64_64_x_13_13_x_12_12_", "", 0x8B01ULL, 0x8000C00080008BFFULL},
};
// The count follows from the array, so adding a row needs no other edit.
const std::size_t kDnc2InstructionRowCount = sizeof kDnc2InstructionTable / sizeof kDnc2InstructionTable[0];

}  // namespace DNCDisasmLib
