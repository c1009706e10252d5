// Generated from the KSPU (both generations) operand field list by a transcription script that checks the row counts by kind;
// tabled entries are expanded from the list's value rules. Do not edit by hand.
// Columns: kind, name, prefix, shift, bit count, bit positions (most significant first), entry count, entries,
// relocation name, type, width, signed.

#include "disasm/kspu/KspuTables.h"

namespace KSPUDisasmLib {

namespace {

const FieldEntry kMode1Entries69[] = {{0, "reserved"}, {1, "reserved"}, {2, "a2"}, {3, "a3"}};
const FieldEntry kMode1Entries70[] = {{0, "a0"}, {1, "a1"}, {2, "a2"}, {3, "a3"}};
const FieldEntry kMode1Entries71[] = {{0, "a0"}, {1, "a1"}, {2, "a2"}, {3, "a3"}};
const FieldEntry kMode1Entries72[] = {{0, "a0"}, {1, "a1"}, {2, "a2"}, {3, "a3"}};
const FieldEntry kMode1Entries73[] = {{0, "a0"}, {1, "a1"}, {2, "a2"}, {3, "a3"}};
const FieldEntry kMode1Entries74[] = {{0, "a0"}, {1, "a1"}, {2, "a2"}, {3, "a3"}};
const FieldEntry kMode1Entries75[] = {{0, "+"}, {1, "-"}};
const FieldEntry kMode1Entries76[] = {{0, "+"}, {1, "-"}};
const FieldEntry kMode1Entries77[] = {{0, "a0"}, {1, "a1"}, {2, "a2"}, {3, "a3"}};
const FieldEntry kMode1Entries78[] = {{0, "a0"}, {1, "a1"}, {2, "a2"}, {3, "a3"}};
const FieldEntry kMode1Entries79[] = {{0, ""}, {1, "as0,"}, {1, "as0"}};
const FieldEntry kMode1Entries80[] = {{0, ""}, {1, "as1,"}, {1, "as1"}};
const FieldEntry kMode1Entries81[] = {{0, ""}, {1, "as2,"}, {1, "as2"}};
const FieldEntry kMode1Entries82[] = {{0, ""}, {1, "as3,"}, {1, "as3"}};
const FieldEntry kMode1Entries83[] = {{0, ""}, {1, "as4,"}, {1, "as4"}};
const FieldEntry kMode1Entries84[] = {{0, ""}, {1, "as5,"}, {1, "as5"}};
const FieldEntry kMode1Entries85[] = {{0, ""}, {1, "as6,"}, {1, "as6"}};
const FieldEntry kMode1Entries86[] = {{0, ""}, {1, "as7,"}, {1, "as7"}};
const FieldEntry kMode1Entries87[] = {{0, ""}, {1, "as8,"}, {1, "as8"}};
const FieldEntry kMode1Entries88[] = {{0, ""}, {1, "as9,"}, {1, "as9"}};
const FieldEntry kMode1Entries89[] = {{0, ""}, {1, "as10,"}, {1, "as10"}};
const FieldEntry kMode1Entries90[] = {{0, ""}, {1, "as11,"}, {1, "as11"}};
const FieldEntry kMode1Entries91[] = {{0, ""}, {1, "as12,"}, {1, "as12"}};
const FieldEntry kMode1Entries92[] = {{0, ""}, {1, "as13,"}, {1, "as13"}};
const FieldEntry kMode1Entries93[] = {{0, ""}, {1, "as14,"}, {1, "as14"}};
const FieldEntry kMode1Entries94[] = {{0, ""}, {1, "as15,"}, {1, "as15"}};
const FieldEntry kMode1Entries95[] = {{0, "as0"}, {1, "as1"}, {2, "as2"}, {3, "as3"}, {4, "as4"}, {5, "as5"}, {6, "as6"}, {7, "as7"}, {8, "as8"}, {9, "as9"}, {10, "as10"}, {11, "as11"}, {12, "as12"}, {13, "as13"}, {14, "as14"}, {15, "as15"}};
const FieldEntry kMode1Entries96[] = {{0, "as0"}, {1, "as1"}, {2, "as2"}, {3, "as3"}, {4, "as4"}, {5, "as5"}, {6, "as6"}, {7, "as7"}, {8, "as8"}, {9, "as9"}, {10, "as10"}, {11, "as11"}, {12, "as12"}, {13, "as13"}, {14, "as14"}, {15, "as15"}};
const FieldEntry kMode1Entries97[] = {{0, "as0"}, {1, "as1"}, {2, "as2"}, {3, "as3"}, {4, "as4"}, {5, "as5"}, {6, "as6"}, {7, "as7"}, {8, "as8"}, {9, "as9"}, {10, "as10"}, {11, "as11"}, {12, "as12"}, {13, "as13"}, {14, "as14"}, {15, "as15"}};
const FieldEntry kMode1Entries98[] = {{0, "as0"}, {1, "as1"}, {2, "as2"}, {3, "as3"}, {4, "as4"}, {5, "as5"}, {6, "as6"}, {7, "as7"}, {8, "as8"}, {9, "as9"}, {10, "as10"}, {11, "as11"}, {12, "as12"}, {13, "as13"}, {14, "as14"}, {15, "as15"}};
const FieldEntry kMode1Entries99[] = {{0, "as0"}, {1, "as1"}, {2, "as2"}, {3, "as3"}, {4, "as4"}, {5, "as5"}, {6, "as6"}, {7, "as7"}, {8, "as8"}, {9, "as9"}, {10, "as10"}, {11, "as11"}, {12, "as12"}, {13, "as13"}, {14, "as14"}, {15, "as15"}};
const FieldEntry kMode1Entries100[] = {{0, "reserved"}, {1, "reserved"}, {2, "single"}, {3, "double"}};
const FieldEntry kMode1Entries101[] = {{0, ""}, {1, ".br"}};
const FieldEntry kMode1Entries102[] = {{0, "dl_sc_x"}, {1, "dl_sc_y"}, {2, "ul_sc_x"}, {3, "ul_sc_y"}, {4, "ul_sc_short"}, {5, "ovsf_num"}, {6, "gold_x1"}, {7, "gold_x2"}, {8, "ovsf_dl_sc_y"}, {9, "ovsf_dl_sc_y_bak"}, {10, "dl_sc_x_bak"}, {11, "reserved"}, {12, "reserved"}, {13, "reserved"}, {14, "reserved"}, {15, "reserved"}};
const FieldEntry kMode1Entries103[] = {{0, ".al"}, {1, ".lo"}, {2, ".vs"}, {3, ".hi"}, {4, ".eq"}, {5, ".ge"}, {6, ".gt"}, {7, ".pl"}, {8, ".mi"}, {9, ".le"}, {10, ".lt"}, {11, ".ne"}, {12, ".ls"}, {13, ".vc"}, {14, ".hs"}, {15, ".nv"}};
const FieldEntry kMode1Entries104[] = {{0, "cmp_all"}, {1, "_INVALID_CMP_MODE_"}};
const FieldEntry kMode1Entries105[] = {{0, ""}, {1, "g0,"}, {1, "g0"}};
const FieldEntry kMode1Entries106[] = {{0, ""}, {1, "g1,"}, {1, "g1"}};
const FieldEntry kMode1Entries107[] = {{0, ""}, {1, "g2,"}, {1, "g2"}};
const FieldEntry kMode1Entries108[] = {{0, ""}, {1, "g3,"}, {1, "g3"}};
const FieldEntry kMode1Entries109[] = {{0, ""}, {1, "g4,"}, {1, "g4"}};
const FieldEntry kMode1Entries110[] = {{0, ""}, {1, "g5,"}, {1, "g5"}};
const FieldEntry kMode1Entries111[] = {{0, ""}, {1, "g6,"}, {1, "g6"}};
const FieldEntry kMode1Entries112[] = {{0, ""}, {1, "g7,"}, {1, "g7"}};
const FieldEntry kMode1Entries113[] = {{0, ""}, {1, "g8,"}, {1, "g8"}};
const FieldEntry kMode1Entries114[] = {{0, ""}, {1, "g9,"}, {1, "g9"}};
const FieldEntry kMode1Entries115[] = {{0, ""}, {1, "g10,"}, {1, "g10"}};
const FieldEntry kMode1Entries116[] = {{0, ""}, {1, "g11,"}, {1, "g11"}};
const FieldEntry kMode1Entries117[] = {{0, "g0"}, {1, "g1"}, {2, "g2"}, {3, "g3"}, {4, "g4"}, {5, "g5"}, {6, "g6"}, {7, "g7"}};
const FieldEntry kMode1Entries118[] = {{0, "g8"}, {1, "g9"}, {2, "g10"}, {3, "g11"}};
const FieldEntry kMode1Entries119[] = {{0, "g0"}, {1, "g1"}, {2, "g2"}, {3, "g3"}, {4, "g4"}, {5, "g5"}, {6, "g6"}, {7, "g7"}, {8, "g8"}, {9, "g9"}, {10, "g10"}, {11, "g11"}, {12, "reserved"}, {13, "reserved"}, {14, "reserved"}, {15, "reserved"}};
const FieldEntry kMode1Entries120[] = {{0, "g0"}, {1, "g1"}, {2, "g2"}, {3, "g3"}, {4, "g4"}, {5, "g5"}, {6, "g6"}, {7, "g7"}, {8, "g8"}, {9, "g9"}, {10, "g10"}, {11, "g11"}, {12, "reserved"}, {13, "reserved"}, {14, "reserved"}, {15, "reserved"}};
const FieldEntry kMode1Entries121[] = {{0, "g0"}, {1, "g1"}, {2, "g2"}, {3, "g3"}, {4, "g4"}, {5, "g5"}, {6, "g6"}, {7, "g7"}, {8, "g8"}, {9, "g9"}, {10, "g10"}, {11, "g11"}, {12, "reserved"}, {13, "reserved"}, {14, "reserved"}, {15, "reserved"}};
const FieldEntry kMode1Entries122[] = {{0, "g0"}, {1, "g1"}, {2, "g2"}, {3, "g3"}, {4, "g4"}, {5, "g5"}, {6, "g6"}, {7, "g7"}};
const FieldEntry kMode1Entries123[] = {{0, "g8"}, {1, "g9"}, {2, "g10"}, {3, "g11"}};
const FieldEntry kMode1Entries124[] = {{0, "g0"}, {1, "g1"}, {2, "g2"}, {3, "g3"}, {4, "g4"}, {5, "g5"}, {6, "g6"}, {7, "g7"}, {8, "g8"}, {9, "g9"}, {10, "g10"}, {11, "g11"}, {12, "reserved"}, {13, "reserved"}, {14, "reserved"}, {15, "reserved"}};
const FieldEntry kMode1Entries125[] = {{0, "g0"}, {1, "g1"}, {2, "g2"}, {3, "g3"}, {4, "g4"}, {5, "g5"}, {6, "g6"}, {7, "g7"}};
const FieldEntry kMode1Entries126[] = {{0, "g0"}, {1, "g1"}, {2, "g2"}, {3, "g3"}, {4, "g4"}, {5, "g5"}, {6, "g6"}, {7, "g7"}};
const FieldEntry kMode1Entries127[] = {{0, "g8"}, {1, "g9"}, {2, "g10"}, {3, "g11"}};
const FieldEntry kMode1Entries128[] = {{0, "g8"}, {1, "g9"}, {2, "g10"}, {3, "g11"}};
const FieldEntry kMode1Entries129[] = {{0, ""}, {1, ".sr"}};
const FieldEntry kMode1Entries130[] = {{0, "g0"}, {1, "g1"}, {2, "g2"}, {3, "g3"}, {4, "g4"}, {5, "g5"}, {6, "g6"}, {7, "g7"}, {8, "g8"}, {9, "g9"}, {10, "g10"}, {11, "g11"}, {12, "reserved"}, {13, "reserved"}, {14, "reserved"}, {15, "reserved"}};
const FieldEntry kMode1Entries131[] = {{0, "g0"}, {1, "g1"}, {2, "g2"}, {3, "g3"}, {4, "g4"}, {5, "g5"}, {6, "g6"}, {7, "g7"}, {8, "g8"}, {9, "g9"}, {10, "g10"}, {11, "g11"}, {12, "reserved"}, {13, "reserved"}, {14, "reserved"}, {15, "reserved"}};
const FieldEntry kMode1Entries132[] = {{0, "g0"}, {1, "g1"}, {2, "g2"}, {3, "g3"}, {4, "g4"}, {5, "g5"}, {6, "g6"}, {7, "g7"}, {8, "g8"}, {9, "g9"}, {10, "g10"}, {11, "g11"}, {12, "reserved"}, {13, "reserved"}, {14, "reserved"}, {15, "reserved"}};
const FieldEntry kMode1Entries133[] = {{0, "g0"}, {1, "g1"}, {2, "g2"}, {3, "g3"}, {4, "g4"}, {5, "g5"}, {6, "g6"}, {7, "g7"}, {8, "g8"}, {9, "g9"}, {10, "g10"}, {11, "g11"}, {12, "reserved"}, {13, "reserved"}, {14, "reserved"}, {15, "reserved"}};
const FieldEntry kMode1Entries134[] = {{0, ".au_ap"}, {1, ".au_an"}, {2, ".au_nap"}, {3, ".au_nan"}};
const FieldEntry kMode1Entries135[] = {{0, ".al"}, {1, ".lo"}, {2, ".vs"}, {3, ".hi"}, {4, ".eq"}, {5, ".ge"}, {6, ".gt"}, {7, ".pl"}, {8, ".mi"}, {9, ".le"}, {10, ".lt"}, {11, ".ne"}, {12, ".ls"}, {13, ".vc"}, {14, ".hs"}, {15, ".nv"}};
const FieldEntry kMode1Entries136[] = {{0, ""}, {1, "reserved"}, {2, "reserved"}, {3, "reserved"}, {4, ".llr4"}, {5, ".llr4half"}, {6, ".llr8"}, {7, ".llr8half"}};
const FieldEntry kMode1Entries137[] = {{0, "max"}, {1, "min"}};
const FieldEntry kMode1Entries138[] = {{0, "normal"}, {1, "singles"}, {2, "radix2"}, {3, "reserved"}};
const FieldEntry kMode1Entries139[] = {{0, "R0"}, {1, "R1"}, {2, "R2"}, {3, "R3"}, {4, "R4"}, {5, "R5"}, {6, "R6"}, {7, "R7"}};
const FieldEntry kMode1Entries140[] = {{0, "_ROT_MODE_0_"}, {1, "_ROT_MODE_1_"}, {2, "_ROT_MODE_2_"}, {3, "_ROT_MODE_3_"}, {4, "_ROT_MODE_4_"}, {5, "_ROT_MODE_5_"}, {6, "_ROT_MODE_6_"}, {7, "_ROT_MODE_7_"}, {8, "R0r1"}, {9, "R0r2"}, {10, "R0r4"}, {11, "R0r8"}, {12, "R0l1"}, {13, "R0rND1"}, {14, "R0rND4"}, {15, "R0rND2"}, {16, "R1r1"}, {17, "R1r2"}, {18, "R1r4"}, {19, "R1r8"}, {20, "R1l1"}, {21, "R1rND1"}, {22, "R1rND4"}, {23, "R1rND2"}, {24, "R0R1r1"}, {25, "R0R1r2"}, {26, "R0R1r4"}, {27, "R0R1r8"}, {28, "R0R1l1"}, {29, "R0R1rND1"}, {30, "R0R1rND4"}, {31, "R0R1rND2"}, {32, "_ROT_MODE_32_"}, {33, "_ROT_MODE_33_"}, {34, "_ROT_MODE_34_"}, {35, "_ROT_MODE_35_"}, {36, "_ROT_MODE_36_"}, {37, "_ROT_MODE_37_"}, {38, "_ROT_MODE_38_"}, {39, "_ROT_MODE_39_"}, {40, "R2r1"}, {41, "R2r2"}, {42, "R2r4"}, {43, "R2r8"}, {44, "R2l1"}, {45, "R2rND1"}, {46, "R2rND4"}, {47, "R2rND2"}, {48, "R3r1"}, {49, "R3r2"}, {50, "R3r4"}, {51, "R3r8"}, {52, "R3l1"}, {53, "R3rND1"}, {54, "R3rND4"}, {55, "R3rND2"}, {56, "R2R3r1"}, {57, "R2R3r2"}, {58, "R2R3r4"}, {59, "R2R3r8"}, {60, "R2R3l1"}, {61, "R2R3rND1"}, {62, "R2R3rND4"}, {63, "R2R3rND2"}};
const FieldEntry kMode1Entries141[] = {{0, ""}, {1, "S0conj"}};
const FieldEntry kMode1Entries142[] = {{0, "S0nop"}, {1, "S0normal"}, {2, "S0singles"}, {3, "S0coef1"}, {4, "S0coef2"}, {5, "S0straight"}, {6, "S0fft4"}, {7, "S0fft5"}, {8, "S0fftn"}, {9, "S0fft3"}, {10, "S0fft2"}, {11, "S0fft1"}, {12, "S0abs"}, {13, "reserved"}, {14, "S0pad0"}, {15, "S0pad1"}};
const FieldEntry kMode1Entries143[] = {{0, "half_fixed"}, {1, "half"}, {2, "single"}, {3, "double"}};
const FieldEntry kMode1Entries144[] = {{0, ""}, {1, "S0chs"}};
const FieldEntry kMode1Entries145[] = {{0, "S1nop"}, {1, "S1normal"}, {2, "S1udfc"}, {3, "S1cgu_udfc"}, {4, "S1straight"}, {5, "S1udfr"}, {6, "S1cgu_normal"}, {7, "S1ones"}, {8, "S1r2c"}, {9, "S1r2c_conj"}, {10, "S1conj"}, {11, "S1nco"}, {12, "S1r2c_im0"}, {13, "S1cgu_r2c_im0"}, {14, "S1r2c_re0"}, {15, "S1reverse"}};
const FieldEntry kMode1Entries146[] = {{0, "half_fixed"}, {1, "half"}, {2, "single"}, {3, "double"}};
const FieldEntry kMode1Entries147[] = {{0, "S2nop"}, {1, "S2normal"}, {2, "S2fft4"}, {3, "S2fft5"}, {4, "S2fftn"}, {5, "S2fft3"}, {6, "S2fft2"}, {7, "S2fft1"}};
const FieldEntry kMode1Entries148[] = {{0, "half_fixed"}, {1, "half"}, {2, "single"}, {3, "double"}};
const FieldEntry kMode1Entries149[] = {{0, "signed"}, {1, "unsigned"}};
const FieldEntry kMode1Entries150[] = {{0, ""}, {1, ".s"}};
const FieldEntry kMode1Entries151[] = {{0, ""}, {1, ".s"}};
const FieldEntry kMode1Entries152[] = {{0, "half_fixed"}, {1, "half"}, {2, "single"}, {3, "double"}};

}  // namespace

const FieldDescriptor kKspuMode1FieldTable[] = {
    {1, "BIT48_imp_bits__48_48_", "", 0, 1, {48}, 0, nullptr, "", 0, 0, 0},
    {1, "CGU_MODE_OVSF_CONJ_imp_bits__41_41_x_40_40_x_44_42_", "", 0, 5, {41, 40, 44, 43, 42}, 0, nullptr, "", 0, 0, 0},
    {1, "CREG_ADDR_FIELD_imp_bits__11_4_", "", 0, 8, {11, 10, 9, 8, 7, 6, 5, 4}, 0, nullptr, "", 0, 0, 0},
    {1, "FFT_SIZE_imp_bits__5_3_", "", 0, 3, {5, 4, 3}, 0, nullptr, "", 0, 0, 0},
    {1, "H_QUADRANT_imp_bits__1_1_x_0_0_", "", 0, 2, {1, 0}, 0, nullptr, "", 0, 0, 0},
    {1, "IM10s_imp_bits__13_4_", "", 0, 10, {13, 12, 11, 10, 9, 8, 7, 6, 5, 4}, 0, nullptr, "", 0, 0, 1},
    {1, "IM10s_imp_bits__9_0_", "", 0, 10, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, 0, nullptr, "", 0, 0, 1},
    {1, "IM12_imp_bits__11_0_", "", 0, 12, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, 0, nullptr, "", 0, 0, 0},
    {1, "IM16_imp_bits__17_2_", "", 0, 16, {17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}, 0, nullptr, "", 0, 0, 0},
    {1, "IM16_imp_bits__19_4_", "", 0, 16, {19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4}, 0, nullptr, "", 0, 0, 0},
    {1, "IM16s2_imp_bits__35_20_", "", 0, 16, {35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20}, 0, nullptr, "", 0, 0, 1},
    {1, "IM16s_imp_bits__17_2_", "", 0, 16, {17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}, 0, nullptr, "", 0, 0, 1},
    {1, "IM17R13_imp_bits__36_20_", "", 0, 17, {36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20}, 0, nullptr, "R_KSPU_LAB_17", 13, 17, 0},
    {1, "IM17R14_imp_bits__16_0_", "", 0, 17, {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, 0, nullptr, "R_KSPU_SP_LO_17", 14, 17, 0},
    {1, "IM17R15_imp_bits__16_0_", "", 0, 17, {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, 0, nullptr, "R_KSPU_SP_HI_17", 15, 17, 0},
    {1, "IM17R4_imp_bits__20_4_", "", 0, 17, {20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4}, 0, nullptr, "R_KSPU_HW_LO_17", 4, 17, 0},
    {1, "IM17R5_imp_bits__20_4_", "", 0, 17, {20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4}, 0, nullptr, "R_KSPU_HW_HI_17", 5, 17, 0},
    {1, "IM17R9_imp_bits__35_19_", "", 0, 17, {35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19}, 0, nullptr, "R_KSPU_DMEM_17", 9, 17, 0},
    {1, "IM17sR13_imp_bits__36_20_", "", 0, 17, {36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20}, 0, nullptr, "R_KSPU_LAB_17", 13, 17, 1},
    {1, "IM22_imp_bits__44_23_", "", 0, 22, {44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23}, 0, nullptr, "", 0, 0, 0},
    {1, "IM32_imp_bits__33_2_", "", 0, 32, {33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}, 0, nullptr, "", 0, 0, 0},
    {1, "IM32sR11_imp_bits__33_2_", "", 0, 32, {33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}, 0, nullptr, "R_KSPU_LAB_32", 11, 32, 1},
    {1, "IM32sR18_imp_bits__33_2_", "", 0, 32, {33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}, 0, nullptr, "R_OCRAM_LAB_32", 18, 32, 1},
    {1, "IM32s_imp_bits__33_2_", "", 0, 32, {33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}, 0, nullptr, "", 0, 0, 1},
    {1, "IM3_imp_bits__4_2_", "", 0, 3, {4, 3, 2}, 0, nullptr, "", 0, 0, 0},
    {1, "IM4_imp_bits__23_20_", "", 0, 4, {23, 22, 21, 20}, 0, nullptr, "", 0, 0, 0},
    {1, "IM4_imp_bits__3_0_", "", 0, 4, {3, 2, 1, 0}, 0, nullptr, "", 0, 0, 0},
    {1, "IM4_imp_bits__7_4_", "", 0, 4, {7, 6, 5, 4}, 0, nullptr, "", 0, 0, 0},
    {1, "IM5_imp_bits__12_8_", "", 0, 5, {12, 11, 10, 9, 8}, 0, nullptr, "", 0, 0, 0},
    {1, "IM8s_imp_bits__11_4_", "", 0, 8, {11, 10, 9, 8, 7, 6, 5, 4}, 0, nullptr, "", 0, 0, 1},
    {1, "IM8s_imp_bits__7_0_", "", 0, 8, {7, 6, 5, 4, 3, 2, 1, 0}, 0, nullptr, "", 0, 0, 1},
    {1, "IM8s_imp_bits__9_2_", "", 0, 8, {9, 8, 7, 6, 5, 4, 3, 2}, 0, nullptr, "", 0, 0, 1},
    {1, "IM9_2_imp_bits__34_26_", "", 0, 9, {34, 33, 32, 31, 30, 29, 28, 27, 26}, 0, nullptr, "", 0, 0, 0},
    {1, "IM9_3_imp_bits__24_16_", "", 0, 9, {24, 23, 22, 21, 20, 19, 18, 17, 16}, 0, nullptr, "", 0, 0, 0},
    {1, "IM9_4_imp_bits__14_6_", "", 0, 9, {14, 13, 12, 11, 10, 9, 8, 7, 6}, 0, nullptr, "", 0, 0, 0},
    {1, "IM9_imp_bits__11_3_", "", 0, 9, {11, 10, 9, 8, 7, 6, 5, 4, 3}, 0, nullptr, "", 0, 0, 0},
    {1, "IM9_imp_bits__44_36_", "", 0, 9, {44, 43, 42, 41, 40, 39, 38, 37, 36}, 0, nullptr, "", 0, 0, 0},
    {1, "IM9_imp_bits__8_0_", "", 0, 9, {8, 7, 6, 5, 4, 3, 2, 1, 0}, 0, nullptr, "", 0, 0, 0},
    {1, "IPAGE_imp_bits__5_5_x_4_4_", "", 0, 2, {5, 4}, 0, nullptr, "", 0, 0, 0},
    {1, "IPAGE_imp_bits__8_8_x_7_7_", "", 0, 2, {8, 7}, 0, nullptr, "", 0, 0, 0},
    {1, "IP_REG_imp_bits__46_38_", "", 0, 9, {46, 45, 44, 43, 42, 41, 40, 39, 38}, 0, nullptr, "", 0, 0, 0},
    {1, "ITER_CNT_imp_bits__29_20_", "", 0, 10, {29, 28, 27, 26, 25, 24, 23, 22, 21, 20}, 0, nullptr, "", 0, 0, 0},
    {1, "ITER_CNT_imp_bits__9_0_", "", 0, 10, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, 0, nullptr, "", 0, 0, 0},
    {1, "Is16_imp_bits__19_4_", "", 0, 16, {19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4}, 0, nullptr, "", 0, 0, 1},
    {1, "Iu16_imp_bits__19_4_", "", 0, 16, {19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4}, 0, nullptr, "", 0, 0, 0},
    {1, "LI17R8_imp_bits__36_20_", "", 0, 17, {36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20}, 0, nullptr, "R_KSPU_PMEM_17", 8, 17, 0},
    {1, "LINE1b_imp_bits__16_16_", "", 0, 1, {16}, 0, nullptr, "", 0, 0, 0},
    {1, "LINE1b_imp_bits__42_42_", "", 0, 1, {42}, 0, nullptr, "", 0, 0, 0},
    {1, "LINE1b_imp_bits__8_8_", "", 0, 1, {8}, 0, nullptr, "", 0, 0, 0},
    {1, "LOOP_SIZE_R10_imp_bits__39_30_", "", 0, 10, {39, 38, 37, 36, 35, 34, 33, 32, 31, 30}, 0, nullptr, "R_KSPU_PMEM_10", 10, 10, 0},
    {1, "NCO_FREQ_imp_bits__42_30_x_19_3_", "", 0, 30, {42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3}, 0, nullptr, "", 0, 0, 0},
    {1, "NCO_K_imp_bits__29_20_", "", 0, 10, {29, 28, 27, 26, 25, 24, 23, 22, 21, 20}, 0, nullptr, "", 0, 0, 0},
    {1, "NCO_K_imp_bits__9_0_", "", 0, 10, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, 0, nullptr, "", 0, 0, 0},
    {1, "NCO_NEG_POS_imp_bits__2_2_", "", 0, 1, {2}, 0, nullptr, "", 0, 0, 0},
    {1, "RPAGE_imp_bits__1_1_x_0_0_", "", 0, 2, {1, 0}, 0, nullptr, "", 0, 0, 0},
    {1, "RPAGE_imp_bits__4_4_x_3_3_", "", 0, 2, {4, 3}, 0, nullptr, "", 0, 0, 0},
    {1, "opA_imp_bits__48_34_", "", 0, 15, {48, 47, 46, 45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34}, 0, nullptr, "", 0, 0, 0},
    {1, "opB_imp_bits__49_49_x_33_20_", "", 0, 15, {49, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20}, 0, nullptr, "", 0, 0, 0},
    {1, "opS_HI_imp_bits__51_27_", "", 0, 25, {51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27}, 0, nullptr, "", 0, 0, 0},
    {1, "opS_LO_imp_bits__26_2_", "", 0, 25, {26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}, 0, nullptr, "", 0, 0, 0},
    {1, "opVau_imp_bits__5_2_", "", 0, 4, {5, 4, 3, 2}, 0, nullptr, "", 0, 0, 0},
    {1, "opVd_imp_bits__8_6_", "", 0, 3, {8, 7, 6}, 0, nullptr, "", 0, 0, 0},
    {1, "opVr_imp_bits__15_9_", "", 0, 7, {15, 14, 13, 12, 11, 10, 9}, 0, nullptr, "", 0, 0, 0},
    {1, "opVrot_imp_bits__16_16_", "", 0, 1, {16}, 0, nullptr, "", 0, 0, 0},
    {1, "opVs0_imp_bits__17_17_", "", 0, 1, {17}, 0, nullptr, "", 0, 0, 0},
    {1, "opVs1_imp_bits__18_18_", "", 0, 1, {18}, 0, nullptr, "", 0, 0, 0},
    {1, "opVs2_imp_bits__19_19_", "", 0, 1, {19}, 0, nullptr, "", 0, 0, 0},
    {1, "opX_imp_bits__55_55_x_54_54_", "", 0, 2, {55, 54}, 0, nullptr, "", 0, 0, 0},
    {1, "opZ_imp_bits__1_1_x_0_0_", "", 0, 2, {1, 0}, 0, nullptr, "", 0, 0, 0},
    {2, "AA_2to3_imp_bits__44_44_x_43_43_", "", 0, 2, {44, 43}, 4, kMode1Entries69, "", 0, 0, 0},
    {2, "AA_imp_bits__10_10_x_9_9_", "", 0, 2, {10, 9}, 4, kMode1Entries70, "", 0, 0, 0},
    {2, "AA_imp_bits__13_13_x_12_12_", "", 0, 2, {13, 12}, 4, kMode1Entries71, "", 0, 0, 0},
    {2, "AA_imp_bits__44_44_x_43_43_", "", 0, 2, {44, 43}, 4, kMode1Entries72, "", 0, 0, 0},
    {2, "AA_imp_bits__5_5_x_4_4_", "", 0, 2, {5, 4}, 4, kMode1Entries73, "", 0, 0, 0},
    {2, "AA_imp_bits__7_7_x_6_6_", "", 0, 2, {7, 6}, 4, kMode1Entries74, "", 0, 0, 0},
    {2, "AAsubAM_imp_bits__16_16_", "", 0, 1, {16}, 2, kMode1Entries75, "", 0, 0, 0},
    {2, "AAsubAM_imp_bits__7_7_", "", 0, 1, {7}, 2, kMode1Entries76, "", 0, 0, 0},
    {2, "AM_imp_bits__1_1_x_0_0_", "", 0, 2, {1, 0}, 4, kMode1Entries77, "", 0, 0, 0},
    {2, "AM_imp_bits__5_5_x_4_4_", "", 0, 2, {5, 4}, 4, kMode1Entries78, "", 0, 0, 0},
    {2, "AS0_imp_bits__0_0_", "", 0, 1, {0}, 3, kMode1Entries79, "", 0, 0, 0},
    {2, "AS1_imp_bits__1_1_", "", 0, 1, {1}, 3, kMode1Entries80, "", 0, 0, 0},
    {2, "AS2_imp_bits__2_2_", "", 0, 1, {2}, 3, kMode1Entries81, "", 0, 0, 0},
    {2, "AS3_imp_bits__3_3_", "", 0, 1, {3}, 3, kMode1Entries82, "", 0, 0, 0},
    {2, "AS4_imp_bits__4_4_", "", 0, 1, {4}, 3, kMode1Entries83, "", 0, 0, 0},
    {2, "AS5_imp_bits__5_5_", "", 0, 1, {5}, 3, kMode1Entries84, "", 0, 0, 0},
    {2, "AS6_imp_bits__6_6_", "", 0, 1, {6}, 3, kMode1Entries85, "", 0, 0, 0},
    {2, "AS7_imp_bits__7_7_", "", 0, 1, {7}, 3, kMode1Entries86, "", 0, 0, 0},
    {2, "AS8_imp_bits__8_8_", "", 0, 1, {8}, 3, kMode1Entries87, "", 0, 0, 0},
    {2, "AS9_imp_bits__9_9_", "", 0, 1, {9}, 3, kMode1Entries88, "", 0, 0, 0},
    {2, "AS10_imp_bits__10_10_", "", 0, 1, {10}, 3, kMode1Entries89, "", 0, 0, 0},
    {2, "AS11_imp_bits__11_11_", "", 0, 1, {11}, 3, kMode1Entries90, "", 0, 0, 0},
    {2, "AS12_imp_bits__12_12_", "", 0, 1, {12}, 3, kMode1Entries91, "", 0, 0, 0},
    {2, "AS13_imp_bits__13_13_", "", 0, 1, {13}, 3, kMode1Entries92, "", 0, 0, 0},
    {2, "AS14_imp_bits__14_14_", "", 0, 1, {14}, 3, kMode1Entries93, "", 0, 0, 0},
    {2, "AS15_imp_bits__15_15_", "", 0, 1, {15}, 3, kMode1Entries94, "", 0, 0, 0},
    {2, "AS_imp_bits__23_20_", "", 0, 4, {23, 22, 21, 20}, 16, kMode1Entries95, "", 0, 0, 0},
    {2, "AS_imp_bits__3_0_", "", 0, 4, {3, 2, 1, 0}, 16, kMode1Entries96, "", 0, 0, 0},
    {2, "AS_imp_bits__40_37_", "", 0, 4, {40, 39, 38, 37}, 16, kMode1Entries97, "", 0, 0, 0},
    {2, "AS_imp_bits__41_38_", "", 0, 4, {41, 40, 39, 38}, 16, kMode1Entries98, "", 0, 0, 0},
    {2, "AS_imp_bits__6_3_", "", 0, 4, {6, 5, 4, 3}, 16, kMode1Entries99, "", 0, 0, 0},
    {2, "AU_PREC_imp_bits__1_1_x_0_0_", "", 0, 2, {1, 0}, 4, kMode1Entries100, "", 0, 0, 0},
    {2, "BR_EN_imp_bits__6_6_", "", 0, 1, {6}, 2, kMode1Entries101, "", 0, 0, 0},
    {2, "CGU_REG_imp_bits__41_38_", "", 0, 4, {41, 40, 39, 38}, 16, kMode1Entries102, "", 0, 0, 0},
    {2, "COND_imp_bits__15_12_", "", 0, 4, {15, 14, 13, 12}, 16, kMode1Entries103, "", 0, 0, 0},
    {2, "EV1b_imp_bits__43_43_", "", 0, 1, {43}, 2, kMode1Entries104, "", 0, 0, 0},
    {2, "G0_imp_bits__0_0_", "", 0, 1, {0}, 3, kMode1Entries105, "", 0, 0, 0},
    {2, "G1_imp_bits__1_1_", "", 0, 1, {1}, 3, kMode1Entries106, "", 0, 0, 0},
    {2, "G2_imp_bits__2_2_", "", 0, 1, {2}, 3, kMode1Entries107, "", 0, 0, 0},
    {2, "G3_imp_bits__3_3_", "", 0, 1, {3}, 3, kMode1Entries108, "", 0, 0, 0},
    {2, "G4_imp_bits__4_4_", "", 0, 1, {4}, 3, kMode1Entries109, "", 0, 0, 0},
    {2, "G5_imp_bits__5_5_", "", 0, 1, {5}, 3, kMode1Entries110, "", 0, 0, 0},
    {2, "G6_imp_bits__6_6_", "", 0, 1, {6}, 3, kMode1Entries111, "", 0, 0, 0},
    {2, "G7_imp_bits__7_7_", "", 0, 1, {7}, 3, kMode1Entries112, "", 0, 0, 0},
    {2, "G8_imp_bits__8_8_", "", 0, 1, {8}, 3, kMode1Entries113, "", 0, 0, 0},
    {2, "G9_imp_bits__9_9_", "", 0, 1, {9}, 3, kMode1Entries114, "", 0, 0, 0},
    {2, "G10_imp_bits__10_10_", "", 0, 1, {10}, 3, kMode1Entries115, "", 0, 0, 0},
    {2, "G11_imp_bits__11_11_", "", 0, 1, {11}, 3, kMode1Entries116, "", 0, 0, 0},
    {2, "GP1_0to7_imp_bits__6_4_", "", 0, 3, {6, 5, 4}, 8, kMode1Entries117, "", 0, 0, 0},
    {2, "GP1_8to11_imp_bits__5_5_x_4_4_", "", 0, 2, {5, 4}, 4, kMode1Entries118, "", 0, 0, 0},
    {2, "GP1_imp_bits__11_8_", "", 0, 4, {11, 10, 9, 8}, 16, kMode1Entries119, "", 0, 0, 0},
    {2, "GP1_imp_bits__33_30_", "", 0, 4, {33, 32, 31, 30}, 16, kMode1Entries120, "", 0, 0, 0},
    {2, "GP1_imp_bits__7_4_", "", 0, 4, {7, 6, 5, 4}, 16, kMode1Entries121, "", 0, 0, 0},
    {2, "GP2_0to7_imp_bits__10_8_", "", 0, 3, {10, 9, 8}, 8, kMode1Entries122, "", 0, 0, 0},
    {2, "GP2_8to11_imp_bits__9_9_x_8_8_", "", 0, 2, {9, 8}, 4, kMode1Entries123, "", 0, 0, 0},
    {2, "GP2_imp_bits__11_8_", "", 0, 4, {11, 10, 9, 8}, 16, kMode1Entries124, "", 0, 0, 0},
    {2, "GP_0to7_imp_bits__2_0_", "", 0, 3, {2, 1, 0}, 8, kMode1Entries125, "", 0, 0, 0},
    {2, "GP_0to7_imp_bits__36_34_", "", 0, 3, {36, 35, 34}, 8, kMode1Entries126, "", 0, 0, 0},
    {2, "GP_8to11_imp_bits__1_1_x_0_0_", "", 0, 2, {1, 0}, 4, kMode1Entries127, "", 0, 0, 0},
    {2, "GP_8to11_imp_bits__35_35_x_34_34_", "", 0, 2, {35, 34}, 4, kMode1Entries128, "", 0, 0, 0},
    {2, "GP_SHR_imp_bits__40_40_", "", 0, 1, {40}, 2, kMode1Entries129, "", 0, 0, 0},
    {2, "GP_imp_bits__23_20_", "", 0, 4, {23, 22, 21, 20}, 16, kMode1Entries130, "", 0, 0, 0},
    {2, "GP_imp_bits__37_34_", "", 0, 4, {37, 36, 35, 34}, 16, kMode1Entries131, "", 0, 0, 0},
    {2, "GP_imp_bits__3_0_", "", 0, 4, {3, 2, 1, 0}, 16, kMode1Entries132, "", 0, 0, 0},
    {2, "GP_imp_bits__7_4_", "", 0, 4, {7, 6, 5, 4}, 16, kMode1Entries133, "", 0, 0, 0},
    {2, "JMP_CND_AU_imp_bits__40_40_x_39_39_", "", 0, 2, {40, 39}, 4, kMode1Entries134, "", 0, 0, 0},
    {2, "JMP_CND_CC_imp_bits__42_39_", "", 0, 4, {42, 41, 40, 39}, 16, kMode1Entries135, "", 0, 0, 0},
    {2, "LLR_MODE_imp_bits__8_8_x_4_4_x_2_2_", "", 0, 3, {8, 4, 2}, 8, kMode1Entries136, "", 0, 0, 0},
    {2, "MIN1b_imp_bits__40_40_", "", 0, 1, {40}, 2, kMode1Entries137, "", 0, 0, 0},
    {2, "NCO_MODE_imp_bits__44_44_x_43_43_", "", 0, 2, {44, 43}, 4, kMode1Entries138, "", 0, 0, 0},
    {2, "RFdes_imp_bits__2_0_", "", 0, 3, {2, 1, 0}, 8, kMode1Entries139, "", 0, 0, 0},
    {2, "ROT_MODE_imp_bits__5_0_", "", 0, 6, {5, 4, 3, 2, 1, 0}, 64, kMode1Entries140, "", 0, 0, 0},
    {2, "S0_CONJ_imp_bits__0_0_", "", 0, 1, {0}, 2, kMode1Entries141, "", 0, 0, 0},
    {2, "S0_MODE_imp_bits__5_2_", "", 0, 4, {5, 4, 3, 2}, 16, kMode1Entries142, "", 0, 0, 0},
    {2, "S0_PREC_imp_bits__3_3_x_2_2_", "", 0, 2, {3, 2}, 4, kMode1Entries143, "", 0, 0, 0},
    {2, "S0_SIGN_imp_bits__1_1_", "", 0, 1, {1}, 2, kMode1Entries144, "", 0, 0, 0},
    {2, "S1_MODE_imp_bits__9_6_", "", 0, 4, {9, 8, 7, 6}, 16, kMode1Entries145, "", 0, 0, 0},
    {2, "S1_PREC_imp_bits__5_5_x_4_4_", "", 0, 2, {5, 4}, 4, kMode1Entries146, "", 0, 0, 0},
    {2, "S2_MODE_imp_bits__12_10_", "", 0, 3, {12, 11, 10}, 8, kMode1Entries147, "", 0, 0, 0},
    {2, "S2_PREC_imp_bits__7_7_x_6_6_", "", 0, 2, {7, 6}, 4, kMode1Entries148, "", 0, 0, 0},
    {2, "UNS1b_imp_bits__41_41_", "", 0, 1, {41}, 2, kMode1Entries149, "", 0, 0, 0},
    {2, "UNSIGN_SIGN_imp_bits__16_16_", "", 0, 1, {16}, 2, kMode1Entries150, "", 0, 0, 0},
    {2, "UNSIGN_SIGN_imp_bits__20_20_", "", 0, 1, {20}, 2, kMode1Entries151, "", 0, 0, 0},
    {2, "WB_PREC_imp_bits__9_9_x_8_8_", "", 0, 2, {9, 8}, 4, kMode1Entries152, "", 0, 0, 0},
};
const std::size_t kKspuMode1FieldRowCount = sizeof kKspuMode1FieldTable / sizeof kKspuMode1FieldTable[0];

namespace {

const FieldEntry kMode2Entries82[] = {{0, ""}, {1, "a0,"}, {1, "a0"}};
const FieldEntry kMode2Entries83[] = {{0, ""}, {1, "a1,"}, {1, "a1"}};
const FieldEntry kMode2Entries84[] = {{0, ""}, {1, "a2,"}, {1, "a2"}};
const FieldEntry kMode2Entries85[] = {{0, ""}, {1, "a3,"}, {1, "a3"}};
const FieldEntry kMode2Entries86[] = {{0, ""}, {1, "a4,"}, {1, "a4"}};
const FieldEntry kMode2Entries87[] = {{0, ""}, {1, "a5,"}, {1, "a5"}};
const FieldEntry kMode2Entries88[] = {{0, ""}, {1, "a6,"}, {1, "a6"}};
const FieldEntry kMode2Entries89[] = {{0, ""}, {1, "a7,"}, {1, "a7"}};
const FieldEntry kMode2Entries90[] = {{0, ""}, {1, "a8,"}, {1, "a8"}};
const FieldEntry kMode2Entries91[] = {{0, ""}, {1, "a9,"}, {1, "a9"}};
const FieldEntry kMode2Entries92[] = {{0, ""}, {1, "a10,"}, {1, "a10"}};
const FieldEntry kMode2Entries93[] = {{0, ""}, {1, "a11,"}, {1, "a11"}};
const FieldEntry kMode2Entries94[] = {{0, ""}, {1, "a12,"}, {1, "a12"}};
const FieldEntry kMode2Entries95[] = {{0, ""}, {1, "a13,"}, {1, "a13"}};
const FieldEntry kMode2Entries96[] = {{0, ""}, {1, "a14,"}, {1, "a14"}};
const FieldEntry kMode2Entries97[] = {{0, ""}, {1, "a15,"}, {1, "a15"}};
const FieldEntry kMode2Entries98[] = {{0, ""}, {1, "a16,"}, {1, "a16"}};
const FieldEntry kMode2Entries99[] = {{0, ""}, {1, "a17,"}, {1, "a17"}};
const FieldEntry kMode2Entries100[] = {{0, ""}, {1, "a18,"}, {1, "a18"}};
const FieldEntry kMode2Entries101[] = {{0, ""}, {1, "a19,"}, {1, "a19"}};
const FieldEntry kMode2Entries102[] = {{0, "+"}, {1, "-"}};
const FieldEntry kMode2Entries103[] = {{0, "g0"}, {1, "g1"}, {2, "g2"}, {3, "g3"}, {4, "g4"}, {5, "g5"}, {6, "g6"}, {7, "g7"}, {8, "g8"}, {9, "g9"}, {10, "g10"}, {11, "g11"}, {12, "a0"}, {13, "a1"}, {14, "a2"}, {15, "a3"}, {16, "a4"}, {17, "a5"}, {18, "a6"}, {19, "a7"}, {20, "a8"}, {21, "a9"}, {22, "a10"}, {23, "a11"}, {24, "a12"}, {25, "a13"}, {26, "a14"}, {27, "a15"}, {28, "a16"}, {29, "a17"}, {30, "a18"}, {31, "a19"}};
const FieldEntry kMode2Entries104[] = {{0, "g0"}, {1, "g1"}, {2, "g2"}, {3, "g3"}, {4, "g4"}, {5, "g5"}, {6, "g6"}, {7, "g7"}, {8, "g8"}, {9, "g9"}, {10, "g10"}, {11, "g11"}, {12, "a0"}, {13, "a1"}, {14, "a2"}, {15, "a3"}, {16, "a4"}, {17, "a5"}, {18, "a6"}, {19, "a7"}, {20, "a8"}, {21, "a9"}, {22, "a10"}, {23, "a11"}, {24, "a12"}, {25, "a13"}, {26, "a14"}, {27, "a15"}, {28, "a16"}, {29, "a17"}, {30, "a18"}, {31, "a19"}};
const FieldEntry kMode2Entries105[] = {{0, "g0"}, {1, "g1"}, {2, "g2"}, {3, "g3"}, {4, "g4"}, {5, "g5"}, {6, "g6"}, {7, "g7"}, {8, "g8"}, {9, "g9"}, {10, "g10"}, {11, "g11"}, {12, "a0"}, {13, "a1"}, {14, "a2"}, {15, "a3"}, {16, "a4"}, {17, "a5"}, {18, "a6"}, {19, "a7"}, {20, "a8"}, {21, "a9"}, {22, "a10"}, {23, "a11"}, {24, "a12"}, {25, "a13"}, {26, "a14"}, {27, "a15"}, {28, "a16"}, {29, "a17"}, {30, "a18"}, {31, "a19"}};
const FieldEntry kMode2Entries106[] = {{0, "g0"}, {1, "g1"}, {2, "g2"}, {3, "g3"}, {4, "g4"}, {5, "g5"}, {6, "g6"}, {7, "g7"}, {8, "g8"}, {9, "g9"}, {10, "g10"}, {11, "g11"}, {12, "a0"}, {13, "a1"}, {14, "a2"}, {15, "a3"}, {16, "a4"}, {17, "a5"}, {18, "a6"}, {19, "a7"}, {20, "a8"}, {21, "a9"}, {22, "a10"}, {23, "a11"}, {24, "a12"}, {25, "a13"}, {26, "a14"}, {27, "a15"}, {28, "a16"}, {29, "a17"}, {30, "a18"}, {31, "a19"}};
const FieldEntry kMode2Entries107[] = {{0, "g0"}, {1, "g1"}, {2, "g2"}, {3, "g3"}, {4, "g4"}, {5, "g5"}, {6, "g6"}, {7, "g7"}, {8, "g8"}, {9, "g9"}, {10, "g10"}, {11, "g11"}, {12, "a0"}, {13, "a1"}, {14, "a2"}, {15, "a3"}, {16, "a4"}, {17, "a5"}, {18, "a6"}, {19, "a7"}, {20, "a8"}, {21, "a9"}, {22, "a10"}, {23, "a11"}, {24, "a12"}, {25, "a13"}, {26, "a14"}, {27, "a15"}, {28, "a16"}, {29, "a17"}, {30, "a18"}, {31, "a19"}};
const FieldEntry kMode2Entries108[] = {{0, "g0"}, {1, "g1"}, {2, "g2"}, {3, "g3"}, {4, "g4"}, {5, "g5"}, {6, "g6"}, {7, "g7"}, {8, "g8"}, {9, "g9"}, {10, "g10"}, {11, "g11"}, {12, "a0"}, {13, "a1"}, {14, "a2"}, {15, "a3"}, {16, "a4"}, {17, "a5"}, {18, "a6"}, {19, "a7"}, {20, "a8"}, {21, "a9"}, {22, "a10"}, {23, "a11"}, {24, "a12"}, {25, "a13"}, {26, "a14"}, {27, "a15"}, {28, "a16"}, {29, "a17"}, {30, "a18"}, {31, "a19"}};
const FieldEntry kMode2Entries109[] = {{0, "g0"}, {1, "g1"}, {2, "g2"}, {3, "g3"}, {4, "g4"}, {5, "g5"}, {6, "g6"}, {7, "g7"}, {8, "g8"}, {9, "g9"}, {10, "g10"}, {11, "g11"}, {12, "a0"}, {13, "a1"}, {14, "a2"}, {15, "a3"}, {16, "a4"}, {17, "a5"}, {18, "a6"}, {19, "a7"}, {20, "a8"}, {21, "a9"}, {22, "a10"}, {23, "a11"}, {24, "a12"}, {25, "a13"}, {26, "a14"}, {27, "a15"}, {28, "a16"}, {29, "a17"}, {30, "a18"}, {31, "a19"}};
const FieldEntry kMode2Entries110[] = {{0, "g0"}, {1, "g1"}, {2, "g2"}, {3, "g3"}, {4, "g4"}, {5, "g5"}, {6, "g6"}, {7, "g7"}, {8, "g8"}, {9, "g9"}, {10, "g10"}, {11, "g11"}, {12, "a0"}, {13, "a1"}, {14, "a2"}, {15, "a3"}, {16, "a4"}, {17, "a5"}, {18, "a6"}, {19, "a7"}, {20, "a8"}, {21, "a9"}, {22, "a10"}, {23, "a11"}, {24, "a12"}, {25, "a13"}, {26, "a14"}, {27, "a15"}, {28, "a16"}, {29, "a17"}, {30, "a18"}, {31, "a19"}};
const FieldEntry kMode2Entries111[] = {{0, "reserved"}, {1, "reserved"}, {2, "reserved"}, {3, "reserved"}, {4, "reserved"}, {5, "reserved"}, {6, "reserved"}, {7, "reserved"}, {8, "reserved"}, {9, "reserved"}, {10, "reserved"}, {11, "reserved"}, {12, "a0"}, {13, "a1"}, {14, "a2"}, {15, "a3"}, {16, "a4"}, {17, "a5"}, {18, "a6"}, {19, "a7"}, {20, "a8"}, {21, "a9"}, {22, "a10"}, {23, "a11"}, {24, "a12"}, {25, "a13"}, {26, "a14"}, {27, "a15"}, {28, "a16"}, {29, "a17"}, {30, "a18"}, {31, "a19"}};
const FieldEntry kMode2Entries112[] = {{0, "reserved"}, {1, "reserved"}, {2, "reserved"}, {3, "reserved"}, {4, "reserved"}, {5, "reserved"}, {6, "reserved"}, {7, "reserved"}, {8, "reserved"}, {9, "reserved"}, {10, "reserved"}, {11, "reserved"}, {12, "a0"}, {13, "a1"}, {14, "a2"}, {15, "a3"}, {16, "a4"}, {17, "a5"}, {18, "a6"}, {19, "a7"}, {20, "a8"}, {21, "a9"}, {22, "a10"}, {23, "a11"}, {24, "a12"}, {25, "a13"}, {26, "a14"}, {27, "a15"}, {28, "a16"}, {29, "a17"}, {30, "a18"}, {31, "a19"}};
const FieldEntry kMode2Entries113[] = {{0, "reserved"}, {1, "reserved"}, {2, "reserved"}, {3, "reserved"}, {4, "reserved"}, {5, "reserved"}, {6, "reserved"}, {7, "reserved"}, {8, "reserved"}, {9, "reserved"}, {10, "reserved"}, {11, "reserved"}, {12, "a0"}, {13, "a1"}, {14, "a2"}, {15, "a3"}, {16, "a4"}, {17, "a5"}, {18, "a6"}, {19, "a7"}, {20, "a8"}, {21, "a9"}, {22, "a10"}, {23, "a11"}, {24, "a12"}, {25, "a13"}, {26, "a14"}, {27, "a15"}, {28, "a16"}, {29, "a17"}, {30, "a18"}, {31, "a19"}};
const FieldEntry kMode2Entries114[] = {{0, "reserved"}, {1, "reserved"}, {2, "reserved"}, {3, "reserved"}, {4, "reserved"}, {5, "reserved"}, {6, "reserved"}, {7, "reserved"}, {8, "reserved"}, {9, "reserved"}, {10, "reserved"}, {11, "reserved"}, {12, "a0"}, {13, "a1"}, {14, "a2"}, {15, "a3"}, {16, "a4"}, {17, "a5"}, {18, "a6"}, {19, "a7"}, {20, "a8"}, {21, "a9"}, {22, "a10"}, {23, "a11"}, {24, "a12"}, {25, "a13"}, {26, "a14"}, {27, "a15"}, {28, "a16"}, {29, "a17"}, {30, "a18"}, {31, "a19"}};
const FieldEntry kMode2Entries115[] = {{0, "g0"}, {1, "g1"}, {2, "g2"}, {3, "g3"}, {4, "g4"}, {5, "g5"}, {6, "g6"}, {7, "g7"}, {8, "g8"}, {9, "g9"}, {10, "g10"}, {11, "g11"}, {12, "a0"}, {13, "a1"}, {14, "a2"}, {15, "a3"}, {16, "a4"}, {17, "a5"}, {18, "a6"}, {19, "a7"}, {20, "a8"}, {21, "a9"}, {22, "a10"}, {23, "a11"}, {24, "a12"}, {25, "a13"}, {26, "a14"}, {27, "a15"}, {28, "a16"}, {29, "a17"}, {30, "a18"}, {31, "a19"}};
const FieldEntry kMode2Entries116[] = {{0, "g0"}, {1, "g1"}, {2, "g2"}, {3, "g3"}, {4, "g4"}, {5, "g5"}, {6, "g6"}, {7, "g7"}, {8, "g8"}, {9, "g9"}, {10, "g10"}, {11, "g11"}, {12, "a0"}, {13, "a1"}, {14, "a2"}, {15, "a3"}, {16, "a4"}, {17, "a5"}, {18, "a6"}, {19, "a7"}, {20, "a8"}, {21, "a9"}, {22, "a10"}, {23, "a11"}, {24, "a12"}, {25, "a13"}, {26, "a14"}, {27, "a15"}, {28, "a16"}, {29, "a17"}, {30, "a18"}, {31, "a19"}};
const FieldEntry kMode2Entries117[] = {{0, "g0"}, {1, "g1"}, {2, "g2"}, {3, "g3"}, {4, "g4"}, {5, "g5"}, {6, "g6"}, {7, "g7"}, {8, "g8"}, {9, "g9"}, {10, "g10"}, {11, "g11"}, {12, "a0"}, {13, "a1"}, {14, "a2"}, {15, "a3"}, {16, "a4"}, {17, "a5"}, {18, "a6"}, {19, "a7"}, {20, "a8"}, {21, "a9"}, {22, "a10"}, {23, "a11"}, {24, "a12"}, {25, "a13"}, {26, "a14"}, {27, "a15"}, {28, "a16"}, {29, "a17"}, {30, "a18"}, {31, "a19"}};
const FieldEntry kMode2Entries118[] = {{0, "g0"}, {1, "g1"}, {2, "g2"}, {3, "g3"}, {4, "g4"}, {5, "g5"}, {6, "g6"}, {7, "g7"}, {8, "g8"}, {9, "g9"}, {10, "g10"}, {11, "g11"}, {12, "a0"}, {13, "a1"}, {14, "a2"}, {15, "a3"}, {16, "a4"}, {17, "a5"}, {18, "a6"}, {19, "a7"}, {20, "a8"}, {21, "a9"}, {22, "a10"}, {23, "a11"}, {24, "a12"}, {25, "a13"}, {26, "a14"}, {27, "a15"}, {28, "a16"}, {29, "a17"}, {30, "a18"}, {31, "a19"}};
const FieldEntry kMode2Entries119[] = {{0, "g0"}, {1, "g1"}, {2, "g2"}, {3, "g3"}, {4, "g4"}, {5, "g5"}, {6, "g6"}, {7, "g7"}, {8, "g8"}, {9, "g9"}, {10, "g10"}, {11, "g11"}, {12, "a0"}, {13, "a1"}, {14, "a2"}, {15, "a3"}, {16, "a4"}, {17, "a5"}, {18, "a6"}, {19, "a7"}, {20, "a8"}, {21, "a9"}, {22, "a10"}, {23, "a11"}, {24, "a12"}, {25, "a13"}, {26, "a14"}, {27, "a15"}, {28, "a16"}, {29, "a17"}, {30, "a18"}, {31, "a19"}};
const FieldEntry kMode2Entries120[] = {{0, "reserved"}, {1, "reserved"}, {2, "reserved"}, {3, "reserved"}, {4, "reserved"}, {5, "reserved"}, {6, "reserved"}, {7, "reserved"}, {8, "reserved"}, {9, "reserved"}, {10, "reserved"}, {11, "reserved"}, {12, "a0"}, {13, "a1"}, {14, "a2"}, {15, "a3"}, {16, "a4"}, {17, "a5"}, {18, "a6"}, {19, "a7"}, {20, "a8"}, {21, "a9"}, {22, "a10"}, {23, "a11"}, {24, "a12"}, {25, "a13"}, {26, "a14"}, {27, "a15"}, {28, "a16"}, {29, "a17"}, {30, "a18"}, {31, "a19"}};
const FieldEntry kMode2Entries121[] = {{0, "reserved"}, {1, "reserved"}, {2, "reserved"}, {3, "reserved"}, {4, "reserved"}, {5, "reserved"}, {6, "reserved"}, {7, "reserved"}, {8, "reserved"}, {9, "reserved"}, {10, "reserved"}, {11, "reserved"}, {12, "a0"}, {13, "a1"}, {14, "a2"}, {15, "a3"}, {16, "a4"}, {17, "a5"}, {18, "a6"}, {19, "a7"}, {20, "a8"}, {21, "a9"}, {22, "a10"}, {23, "a11"}, {24, "a12"}, {25, "a13"}, {26, "a14"}, {27, "a15"}, {28, "a16"}, {29, "a17"}, {30, "a18"}, {31, "a19"}};
const FieldEntry kMode2Entries122[] = {{0, "reserved"}, {1, "reserved"}, {2, "reserved"}, {3, "reserved"}, {4, "reserved"}, {5, "reserved"}, {6, "reserved"}, {7, "reserved"}, {8, "reserved"}, {9, "reserved"}, {10, "reserved"}, {11, "reserved"}, {12, "a0"}, {13, "a1"}, {14, "a2"}, {15, "a3"}, {16, "a4"}, {17, "a5"}, {18, "a6"}, {19, "a7"}, {20, "a8"}, {21, "a9"}, {22, "a10"}, {23, "a11"}, {24, "a12"}, {25, "a13"}, {26, "a14"}, {27, "a15"}, {28, "a16"}, {29, "a17"}, {30, "a18"}, {31, "a19"}};
const FieldEntry kMode2Entries123[] = {{0, "reserved"}, {1, "reserved"}, {2, "reserved"}, {3, "reserved"}, {4, "reserved"}, {5, "reserved"}, {6, "reserved"}, {7, "reserved"}, {8, "reserved"}, {9, "reserved"}, {10, "reserved"}, {11, "reserved"}, {12, "a0"}, {13, "a1"}, {14, "a2"}, {15, "a3"}, {16, "a4"}, {17, "a5"}, {18, "a6"}, {19, "a7"}, {20, "a8"}, {21, "a9"}, {22, "a10"}, {23, "a11"}, {24, "a12"}, {25, "a13"}, {26, "a14"}, {27, "a15"}, {28, "a16"}, {29, "a17"}, {30, "a18"}, {31, "a19"}};
const FieldEntry kMode2Entries124[] = {{0, "reserved"}, {1, "reserved"}, {2, "reserved"}, {3, "reserved"}, {4, "reserved"}, {5, "reserved"}, {6, "reserved"}, {7, "reserved"}, {8, "reserved"}, {9, "reserved"}, {10, "reserved"}, {11, "reserved"}, {12, "a0"}, {13, "a1"}, {14, "a2"}, {15, "a3"}, {16, "a4"}, {17, "a5"}, {18, "a6"}, {19, "a7"}, {20, "a8"}, {21, "a9"}, {22, "a10"}, {23, "a11"}, {24, "a12"}, {25, "a13"}, {26, "a14"}, {27, "a15"}, {28, "a16"}, {29, "a17"}, {30, "a18"}, {31, "a19"}};
const FieldEntry kMode2Entries125[] = {{0, "a0"}, {1, "a1"}, {2, "a2"}, {3, "a3"}};
const FieldEntry kMode2Entries126[] = {{0, ""}, {1, ".br"}};
const FieldEntry kMode2Entries127[] = {{0, ""}, {1, ".laddr"}};
const FieldEntry kMode2Entries128[] = {{0, "+"}, {1, "-"}};
const FieldEntry kMode2Entries129[] = {{0, "padd"}, {1, "reserved"}, {2, "single"}, {3, "double"}};
const FieldEntry kMode2Entries130[] = {{0, "half_fixed"}, {1, "half"}, {2, "single"}, {3, "double"}};
const FieldEntry kMode2Entries131[] = {{0, "half_fixed"}, {1, "half"}, {2, "single"}, {3, "double"}};
const FieldEntry kMode2Entries132[] = {{0, "half_fixed"}, {1, "half"}, {2, "single"}, {3, "double"}};
const FieldEntry kMode2Entries133[] = {{0, "half_fixed"}, {1, "half"}, {2, "single"}, {3, "double"}};
const FieldEntry kMode2Entries134[] = {{0, "dl_sc_x"}, {1, "dl_sc_y"}, {2, "ul_sc_x"}, {3, "ul_sc_y"}, {4, "ul_sc_short"}, {5, "ovsf_num"}, {6, "gold_x1"}, {7, "gold_x2"}, {8, "ovsf_dl_sc_y"}, {9, "ovsf_dl_sc_y_bak"}, {10, "dl_sc_x_bak"}, {11, "reserved"}, {12, "reserved"}, {13, "reserved"}, {14, "reserved"}, {15, "reserved"}};
const FieldEntry kMode2Entries135[] = {{0, "all"}, {1, "even"}};
const FieldEntry kMode2Entries136[] = {{0, "_ROT_MODE_0_"}, {1, "_ROT_MODE_1_"}, {2, "_ROT_MODE_2_"}, {3, "_ROT_MODE_3_"}, {4, "R4l1"}, {5, "R4l2"}, {6, "R4l4"}, {7, "R4l8"}, {8, "R5l1"}, {9, "R5l2"}, {10, "R5l4"}, {11, "R5l8"}, {12, "R4R5l1"}, {13, "R4R5l2"}, {14, "R4R5l4"}, {15, "R4R5l8"}, {16, "_ROT_MODE_16_"}, {17, "_ROT_MODE_17_"}, {18, "_ROT_MODE_18_"}, {19, "_ROT_MODE_19_"}, {20, "R6l1"}, {21, "R6l2"}, {22, "R6l4"}, {23, "R6l8"}, {24, "R7l1"}, {25, "R7l2"}, {26, "R7l4"}, {27, "R7l8"}, {28, "R6R7l1"}, {29, "R6R7l2"}, {30, "R6R7l4"}, {31, "R6R7l8"}};
const FieldEntry kMode2Entries137[] = {{0, "max"}, {1, "min"}};
const FieldEntry kMode2Entries138[] = {{0, "nco_freq"}, {1, "nco_phase"}, {2, "reserved"}, {3, "nco_k"}};
const FieldEntry kMode2Entries139[] = {{0, "_ROT_MODE_0_"}, {1, "_ROT_MODE_1_"}, {2, "_ROT_MODE_2_"}, {3, "_ROT_MODE_3_"}, {4, "_ROT_MODE_4_"}, {5, "_ROT_MODE_5_"}, {6, "_ROT_MODE_6_"}, {7, "_ROT_MODE_7_"}, {8, "R0r1"}, {9, "R0r2"}, {10, "R0r4"}, {11, "R0r8"}, {12, "R0l1"}, {13, "R0rND1"}, {14, "R0rND4"}, {15, "R0rND2"}, {16, "R1r1"}, {17, "R1r2"}, {18, "R1r4"}, {19, "R1r8"}, {20, "R1l1"}, {21, "R1rND1"}, {22, "R1rND4"}, {23, "R1rND2"}, {24, "R0R1r1"}, {25, "R0R1r2"}, {26, "R0R1r4"}, {27, "R0R1r8"}, {28, "R0R1l1"}, {29, "R0R1rND1"}, {30, "R0R1rND4"}, {31, "R0R1rND2"}, {32, "_ROT_MODE_32_"}, {33, "_ROT_MODE_33_"}, {34, "_ROT_MODE_34_"}, {35, "_ROT_MODE_35_"}, {36, "_ROT_MODE_36_"}, {37, "_ROT_MODE_37_"}, {38, "_ROT_MODE_38_"}, {39, "_ROT_MODE_39_"}, {40, "R2r1"}, {41, "R2r2"}, {42, "R2r4"}, {43, "R2r8"}, {44, "R2l1"}, {45, "R2rND1"}, {46, "R2rND4"}, {47, "R2rND2"}, {48, "R3r1"}, {49, "R3r2"}, {50, "R3r4"}, {51, "R3r8"}, {52, "R3l1"}, {53, "R3rND1"}, {54, "R3rND4"}, {55, "R3rND2"}, {56, "R2R3r1"}, {57, "R2R3r2"}, {58, "R2R3r4"}, {59, "R2R3r8"}, {60, "R2R3l1"}, {61, "R2R3rND1"}, {62, "R2R3rND4"}, {63, "R2R3rND2"}};
const FieldEntry kMode2Entries140[] = {{0, "unsigned"}, {1, "signed"}};
const FieldEntry kMode2Entries141[] = {{0, ".al"}, {1, ".lo"}, {2, ".vs"}, {3, ".hi"}, {4, ".eq"}, {5, ".ge"}, {6, ".gt"}, {7, ".pl"}, {8, ".mi"}, {9, ".le"}, {10, ".lt"}, {11, ".ne"}, {12, ".ls"}, {13, ".vc"}, {14, ".hs"}, {15, ".nv"}};
const FieldEntry kMode2Entries142[] = {{0, ".al"}, {1, ".lo"}, {2, ".vs"}, {3, ".hi"}, {4, ".eq"}, {5, ".ge"}, {6, ".gt"}, {7, ".pl"}, {8, ".mi"}, {9, ".le"}, {10, ".lt"}, {11, ".ne"}, {12, ".ls"}, {13, ".vc"}, {14, ".hs"}, {15, ".nv"}};
const FieldEntry kMode2Entries143[] = {{0, ".al"}, {1, ".lo"}, {2, ".vs"}, {3, ".hi"}, {4, ".eq"}, {5, ".ge"}, {6, ".gt"}, {7, ".pl"}, {8, ".mi"}, {9, ".le"}, {10, ".lt"}, {11, ".ne"}, {12, ".ls"}, {13, ".vc"}, {14, ".hs"}, {15, ".nv"}};
const FieldEntry kMode2Entries144[] = {{0, ".al"}, {1, ".lo"}, {2, ".vs"}, {3, ".hi"}, {4, ".eq"}, {5, ".ge"}, {6, ".gt"}, {7, ".pl"}, {8, ".mi"}, {9, ".le"}, {10, ".lt"}, {11, ".ne"}, {12, ".ls"}, {13, ".vc"}, {14, ".hs"}, {15, ".nv"}, {16, "reserved"}, {17, "reserved"}, {18, "reserved"}, {19, "reserved"}, {20, "reserved"}, {21, "reserved"}, {22, "reserved"}, {23, "reserved"}, {24, ".au_ap"}, {25, ".au_an"}, {26, ".au_nap"}, {27, ".au_nan"}, {28, "reserved"}, {29, "reserved"}, {30, "reserved"}, {31, "reserved"}};
const FieldEntry kMode2Entries145[] = {{0, ""}, {1, "a0,"}, {1, "a0"}};
const FieldEntry kMode2Entries146[] = {{0, ""}, {1, "a1,"}, {1, "a1"}};
const FieldEntry kMode2Entries147[] = {{0, ""}, {1, "a2,"}, {1, "a2"}};
const FieldEntry kMode2Entries148[] = {{0, ""}, {1, "a3,"}, {1, "a3"}};
const FieldEntry kMode2Entries149[] = {{0, ""}, {1, "a4,"}, {1, "a4"}};
const FieldEntry kMode2Entries150[] = {{0, ""}, {1, "a5,"}, {1, "a5"}};
const FieldEntry kMode2Entries151[] = {{0, ""}, {1, "a6,"}, {1, "a6"}};
const FieldEntry kMode2Entries152[] = {{0, ""}, {1, "a7,"}, {1, "a7"}};
const FieldEntry kMode2Entries153[] = {{0, ""}, {1, "a8,"}, {1, "a8"}};
const FieldEntry kMode2Entries154[] = {{0, ""}, {1, "a9,"}, {1, "a9"}};
const FieldEntry kMode2Entries155[] = {{0, ""}, {1, "a10,"}, {1, "a10"}};
const FieldEntry kMode2Entries156[] = {{0, ""}, {1, "a11,"}, {1, "a11"}};
const FieldEntry kMode2Entries157[] = {{0, ""}, {1, "a12,"}, {1, "a12"}};
const FieldEntry kMode2Entries158[] = {{0, ""}, {1, "a13,"}, {1, "a13"}};
const FieldEntry kMode2Entries159[] = {{0, ""}, {1, "a14,"}, {1, "a14"}};
const FieldEntry kMode2Entries160[] = {{0, ""}, {1, "a15,"}, {1, "a15"}};
const FieldEntry kMode2Entries161[] = {{0, ""}, {1, "a16,"}, {1, "a16"}};
const FieldEntry kMode2Entries162[] = {{0, ""}, {1, "a17,"}, {1, "a17"}};
const FieldEntry kMode2Entries163[] = {{0, ""}, {1, "a18,"}, {1, "a18"}};
const FieldEntry kMode2Entries164[] = {{0, ""}, {1, "a19,"}, {1, "a19"}};
const FieldEntry kMode2Entries165[] = {{0, ""}, {1, "g0,"}, {1, "g0"}};
const FieldEntry kMode2Entries166[] = {{0, ""}, {1, "g1,"}, {1, "g1"}};
const FieldEntry kMode2Entries167[] = {{0, ""}, {1, "g2,"}, {1, "g2"}};
const FieldEntry kMode2Entries168[] = {{0, ""}, {1, "g3,"}, {1, "g3"}};
const FieldEntry kMode2Entries169[] = {{0, ""}, {1, "g4,"}, {1, "g4"}};
const FieldEntry kMode2Entries170[] = {{0, ""}, {1, "g5,"}, {1, "g5"}};
const FieldEntry kMode2Entries171[] = {{0, ""}, {1, "g6,"}, {1, "g6"}};
const FieldEntry kMode2Entries172[] = {{0, ""}, {1, "g7,"}, {1, "g7"}};
const FieldEntry kMode2Entries173[] = {{0, ""}, {1, "g8,"}, {1, "g8"}};
const FieldEntry kMode2Entries174[] = {{0, ""}, {1, "g9,"}, {1, "g9"}};
const FieldEntry kMode2Entries175[] = {{0, ""}, {1, "g10,"}, {1, "g10"}};
const FieldEntry kMode2Entries176[] = {{0, ""}, {1, "g11,"}, {1, "g11"}};
const FieldEntry kMode2Entries177[] = {{0, "normal"}, {1, "singles"}, {2, "radix2"}, {3, "reserved"}};
const FieldEntry kMode2Entries178[] = {{0, ""}, {1, "g0,"}, {1, "g0"}};
const FieldEntry kMode2Entries179[] = {{0, ""}, {1, "g1,"}, {1, "g1"}};
const FieldEntry kMode2Entries180[] = {{0, ""}, {1, "g2,"}, {1, "g2"}};
const FieldEntry kMode2Entries181[] = {{0, ""}, {1, "g3,"}, {1, "g3"}};
const FieldEntry kMode2Entries182[] = {{0, ""}, {1, "g4,"}, {1, "g4"}};
const FieldEntry kMode2Entries183[] = {{0, ""}, {1, "g5,"}, {1, "g5"}};
const FieldEntry kMode2Entries184[] = {{0, ""}, {1, "g6,"}, {1, "g6"}};
const FieldEntry kMode2Entries185[] = {{0, ""}, {1, "g7,"}, {1, "g7"}};
const FieldEntry kMode2Entries186[] = {{0, ""}, {1, "g8,"}, {1, "g8"}};
const FieldEntry kMode2Entries187[] = {{0, ""}, {1, "g9,"}, {1, "g9"}};
const FieldEntry kMode2Entries188[] = {{0, ""}, {1, "g10,"}, {1, "g10"}};
const FieldEntry kMode2Entries189[] = {{0, ""}, {1, "g11,"}, {1, "g11"}};
const FieldEntry kMode2Entries190[] = {{0, "g0:g1:g2:g3"}, {1, "g1:g2:g3:g4"}, {2, "g2:g3:g4:g5"}, {3, "g3:g4:g5:g6"}, {4, "g4:g5:g6:g7"}, {5, "g5:g6:g7:g8"}, {6, "g6:g7:g8:g9"}, {7, "g7:g8:g9:g10"}, {8, "g8:g9:g10:g11"}, {9, "reserved"}, {10, "reserved"}, {11, "reserved"}, {12, "reserved"}, {13, "reserved"}, {14, "reserved"}, {15, "reserved"}};
const FieldEntry kMode2Entries191[] = {{0, "g0:g1"}, {1, "g1:g2"}, {2, "g2:g3"}, {3, "g3:g4"}, {4, "g4:g5"}, {5, "g5:g6"}, {6, "g6:g7"}, {7, "g7:g8"}, {8, "g8:g9"}, {9, "g9:g10"}, {10, "g10:g11"}, {11, "reserved"}, {12, "reserved"}, {13, "reserved"}, {14, "reserved"}, {15, "reserved"}};
const FieldEntry kMode2Entries192[] = {{0, "g0"}, {1, "g1"}, {2, "g2"}, {3, "g3"}, {4, "g4"}, {5, "g5"}, {6, "g6"}, {7, "g7"}, {8, "g8"}, {9, "g9"}, {10, "g10"}, {11, "g11"}, {12, "reserved"}, {13, "reserved"}, {14, "sp"}, {15, "reserved"}};
const FieldEntry kMode2Entries193[] = {{0, "g0"}, {1, "g1"}, {2, "g2"}, {3, "g3"}, {4, "g4"}, {5, "g5"}, {6, "g6"}, {7, "g7"}, {8, "g8"}, {9, "g9"}, {10, "g10"}, {11, "g11"}, {12, "reserved"}, {13, "reserved"}, {14, "sp"}, {15, "reserved"}};
const FieldEntry kMode2Entries194[] = {{0, "g0"}, {1, "g1"}, {2, "g2"}, {3, "g3"}, {4, "g4"}, {5, "g5"}, {6, "g6"}, {7, "g7"}, {8, "g8"}, {9, "g9"}, {10, "g10"}, {11, "g11"}, {12, "reserved"}, {13, "reserved"}, {14, "reserved"}, {15, "reserved"}};
const FieldEntry kMode2Entries195[] = {{0, "g0"}, {1, "g1"}, {2, "g2"}, {3, "g3"}, {4, "g4"}, {5, "g5"}, {6, "g6"}, {7, "g7"}, {8, "g8"}, {9, "g9"}, {10, "g10"}, {11, "g11"}, {12, "reserved"}, {13, "reserved"}, {14, "reserved"}, {15, "reserved"}};
const FieldEntry kMode2Entries196[] = {{0, "g0"}, {1, "g1"}, {2, "g2"}, {3, "g3"}, {4, "g4"}, {5, "g5"}, {6, "g6"}, {7, "g7"}, {8, "g8"}, {9, "g9"}, {10, "g10"}, {11, "g11"}, {12, "reserved"}, {13, "reserved"}, {14, "reserved"}, {15, "reserved"}};
const FieldEntry kMode2Entries197[] = {{0, "g0"}, {1, "g1"}, {2, "g2"}, {3, "g3"}, {4, "g4"}, {5, "g5"}, {6, "g6"}, {7, "g7"}, {8, "g8"}, {9, "g9"}, {10, "g10"}, {11, "g11"}, {12, "reserved"}, {13, "reserved"}, {14, "reserved"}, {15, "reserved"}};
const FieldEntry kMode2Entries198[] = {{0, "g0"}, {1, "g1"}, {2, "g2"}, {3, "g3"}, {4, "g4"}, {5, "g5"}, {6, "g6"}, {7, "g7"}, {8, "g8"}, {9, "g9"}, {10, "g10"}, {11, "g11"}, {12, "reserved"}, {13, "reserved"}, {14, "reserved"}, {15, "reserved"}};
const FieldEntry kMode2Entries199[] = {{0, "g0"}, {1, "g1"}, {2, "g2"}, {3, "g3"}, {4, "g4"}, {5, "g5"}, {6, "g6"}, {7, "g7"}, {8, "g8"}, {9, "g9"}, {10, "g10"}, {11, "g11"}, {12, "reserved"}, {13, "reserved"}, {14, "reserved"}, {15, "reserved"}};
const FieldEntry kMode2Entries200[] = {{0, "g0"}, {1, "g1"}, {2, "g2"}, {3, "g3"}, {4, "g4"}, {5, "g5"}, {6, "g6"}, {7, "g7"}, {8, "g8"}, {9, "g9"}, {10, "g10"}, {11, "g11"}, {12, "reserved"}, {13, "reserved"}, {14, "reserved"}, {15, "reserved"}};
const FieldEntry kMode2Entries201[] = {{0, "g0"}, {1, "g1"}, {2, "g2"}, {3, "g3"}, {4, "g4"}, {5, "g5"}, {6, "g6"}, {7, "g7"}, {8, "g8"}, {9, "g9"}, {10, "g10"}, {11, "g11"}, {12, "reserved"}, {13, "reserved"}, {14, "reserved"}, {15, "reserved"}};
const FieldEntry kMode2Entries202[] = {{0, "g0"}, {1, "g1"}, {2, "g2"}, {3, "g3"}, {4, "g4"}, {5, "g5"}, {6, "g6"}, {7, "g7"}, {8, "g8"}, {9, "g9"}, {10, "g10"}, {11, "g11"}, {12, "reserved"}, {13, "reserved"}, {14, "sp"}, {15, "reserved"}};
const FieldEntry kMode2Entries203[] = {{0, "g0"}, {1, "g1"}, {2, "g2"}, {3, "g3"}, {4, "g4"}, {5, "g5"}, {6, "g6"}, {7, "g7"}, {8, "g8"}, {9, "g9"}, {10, "g10"}, {11, "g11"}, {12, "reserved"}, {13, "reserved"}, {14, "reserved"}, {15, "reserved"}};
const FieldEntry kMode2Entries204[] = {{0, "g0"}, {1, "g1"}, {2, "g2"}, {3, "g3"}, {4, "g4"}, {5, "g5"}, {6, "g6"}, {7, "g7"}, {8, "g8"}, {9, "g9"}, {10, "g10"}, {11, "g11"}, {12, "reserved"}, {13, "reserved"}, {14, "reserved"}, {15, "reserved"}};
const FieldEntry kMode2Entries205[] = {{0, ""}, {1, ".laddr"}};
const FieldEntry kMode2Entries206[] = {{0, ""}, {1, "reserved"}, {2, "reserved"}, {3, "reserved"}, {4, ".llr4"}, {5, ".llr4half"}, {6, ".llr8"}, {7, ".llr8half"}};
const FieldEntry kMode2Entries207[] = {{0, "R0"}, {1, "R1"}, {2, "R2"}, {3, "R3"}, {4, "R4"}, {5, "R5"}, {6, "R6"}, {7, "R7"}};
const FieldEntry kMode2Entries208[] = {{0, "R0"}, {1, "R1"}, {2, "R2"}, {3, "R3"}, {4, "R4"}, {5, "R5"}, {6, "R6"}, {7, "R7"}};
const FieldEntry kMode2Entries209[] = {{0, "R0"}, {1, "R1"}, {2, "R2"}, {3, "R3"}, {4, "R4"}, {5, "R5"}, {6, "R6"}, {7, "R7"}};
const FieldEntry kMode2Entries210[] = {{0, ""}, {1, "S0conj"}};
const FieldEntry kMode2Entries211[] = {{0, "S0nop"}, {1, "S0hlinecplx"}, {2, "S0hword"}, {3, "S0i1r1i1r1"}, {4, "S0i1i1r1r1"}, {5, "S0straight"}, {6, "S0fft4"}, {7, "S0fft5"}, {8, "S0fftn"}, {9, "S0fft3"}, {10, "S0fft2"}, {11, "S0fft1"}, {12, "S0abs"}, {13, "reserved"}, {14, "S0cplx1"}, {15, "reserved"}};
const FieldEntry kMode2Entries212[] = {{0, ""}, {1, "S0chs"}};
const FieldEntry kMode2Entries213[] = {{0, "S1nop"}, {1, "S1hlinecplx"}, {2, "S1i2i1r2r1"}, {3, "S1qline"}, {4, "S1straight"}, {5, "S1udfr"}, {6, "S1cplx1"}, {7, "S1real1"}, {8, "S1r2c"}, {9, "S1r2c_conj"}, {10, "S1real_conj"}, {11, "S1nco"}, {12, "S1r2c_im0"}, {13, "S1cplx_conj"}, {14, "S1r2c_re0"}, {15, "reserved"}, {16, "S1cgu_normal"}, {17, "reserved"}, {18, "S1cgu_i2i1r2r1"}, {19, "reserved"}, {20, "reserved"}, {21, "reserved"}, {22, "reserved"}, {23, "reserved"}, {24, "reserved"}, {25, "reserved"}, {26, "reserved"}, {27, "reserved"}, {28, "S1cgu_r2c_im0"}, {29, "reserved"}, {30, "S1cgu_r2c_re0"}, {31, "reserved"}};
const FieldEntry kMode2Entries214[] = {{0, "S2nop"}, {1, "S2hlinecplx"}, {2, "S2fft4"}, {3, "S2fft5"}, {4, "S2fftn"}, {5, "S2fft3"}, {6, "S2fft2"}, {7, "S2fft1"}};
const FieldEntry kMode2Entries215[] = {{0, ".s"}, {1, ".ucc.s"}};
const FieldEntry kMode2Entries216[] = {{0, ".z"}, {1, ".ucc.z"}};
const FieldEntry kMode2Entries217[] = {{0, ""}, {1, ".ucc"}};
const FieldEntry kMode2Entries218[] = {{0, ""}, {1, ".ucc"}};
const FieldEntry kMode2Entries219[] = {{0, ""}, {1, ".s"}};
const FieldEntry kMode2Entries220[] = {{0, ""}, {1, ".s"}};
const FieldEntry kMode2Entries221[] = {{0, "index"}, {1, "value"}};
const FieldEntry kMode2Entries222[] = {{0, ""}, {1, ".z"}};
const FieldEntry kMode2Entries223[] = {{0, ""}, {1, ".s"}};

}  // namespace

const FieldDescriptor kKspuMode2FieldTable[] = {
    {1, "A_fft_size", "", 0, 4, {3, 2, 1, 0}, 0, nullptr, "", 0, 0, 0},
    {1, "B_line", "", 0, 1, {7}, 0, nullptr, "", 0, 0, 0},
    {1, "Bl_c_reg", "", 0, 8, {11, 10, 9, 8, 7, 6, 5, 4}, 0, nullptr, "", 0, 0, 0},
    {1, "Bs_ipg", "", 0, 2, {6, 5}, 0, nullptr, "", 0, 0, 0},
    {1, "Bs_rpg", "", 0, 2, {4, 3}, 0, nullptr, "", 0, 0, 0},
    {1, "CGU_MODE_OVSF_CONJ", "", 0, 5, {10, 9, 2, 1, 0}, 0, nullptr, "", 0, 0, 0},
    {1, "CREG_ADDR_FIELD", "", 0, 8, {11, 10, 9, 8, 7, 6, 5, 4}, 0, nullptr, "", 0, 0, 0},
    {1, "C_BEGIN", "", 0, 11, {51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41}, 0, nullptr, "", 0, 0, 0},
    {1, "C_END", "", 0, 11, {37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27}, 0, nullptr, "", 0, 0, 0},
    {1, "C_INSTR_CNT", "", 0, 10, {49, 48, 47, 46, 45, 44, 43, 42, 41, 40}, 0, nullptr, "", 0, 0, 0},
    {1, "C_ITER_CNT", "", 0, 16, {39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24}, 0, nullptr, "", 0, 0, 0},
    {1, "D_IMAGis16", "", 0, 16, {33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18}, 0, nullptr, "", 0, 0, 1},
    {1, "D_REALis16", "", 0, 16, {17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}, 0, nullptr, "", 0, 0, 1},
    {1, "D_rS0is11", "", 0, 11, {52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42}, 0, nullptr, "", 0, 0, 1},
    {1, "D_rS0iu11", "", 0, 11, {52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42}, 0, nullptr, "", 0, 0, 0},
    {1, "D_rS1is11", "", 0, 11, {40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30}, 0, nullptr, "", 0, 0, 1},
    {1, "D_rS1iu11", "", 0, 11, {40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30}, 0, nullptr, "", 0, 0, 0},
    {1, "D_rS2is11", "", 0, 11, {28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18}, 0, nullptr, "", 0, 0, 1},
    {1, "D_rS2iu11", "", 0, 11, {28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18}, 0, nullptr, "", 0, 0, 0},
    {1, "D_rStis3", "", 0, 3, {4, 3, 2}, 0, nullptr, "", 0, 0, 1},
    {1, "D_rStiu3", "", 0, 3, {4, 3, 2}, 0, nullptr, "", 0, 0, 0},
    {1, "D_rVis11", "", 0, 11, {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6}, 0, nullptr, "", 0, 0, 1},
    {1, "D_rViu11", "", 0, 11, {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6}, 0, nullptr, "", 0, 0, 0},
    {1, "I16", "", 0, 16, {17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}, 0, nullptr, "", 0, 0, 0},
    {1, "IM19R13", "", 0, 19, {42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24}, 0, nullptr, "R_KSPU_LAB_19", 13, 19, 0},
    {1, "IM19R14", "", 0, 19, {18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, 0, nullptr, "R_KSPU_SP_LO_19", 14, 19, 0},
    {1, "IM19R15", "", 0, 19, {18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, 0, nullptr, "R_KSPU_SP_HI_19", 15, 19, 0},
    {1, "IM19R4", "", 0, 19, {22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4}, 0, nullptr, "R_KSPU_HW_LO_19", 4, 19, 0},
    {1, "IM19R5", "", 0, 19, {22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4}, 0, nullptr, "R_KSPU_HW_HI_19", 5, 19, 0},
    {1, "IM19R9", "", 0, 19, {52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34}, 0, nullptr, "R_KSPU_DMEM_19", 9, 19, 0},
    {1, "IM19sR13", "", 0, 19, {42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24}, 0, nullptr, "R_KSPU_LAB_19", 13, 19, 1},
    {1, "IM32R11", "", 0, 32, {33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}, 0, nullptr, "R_KSPU_LAB_32", 11, 32, 1},
    {1, "Is10", "", 0, 10, {13, 12, 11, 10, 9, 8, 7, 6, 5, 4}, 0, nullptr, "", 0, 0, 1},
    {1, "Is11_imp_bits__10_0_", "", 0, 11, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, 0, nullptr, "", 0, 0, 1},
    {1, "Is11_imp_bits__13_3_", "", 0, 11, {13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3}, 0, nullptr, "", 0, 0, 1},
    {1, "Is15", "", 0, 15, {48, 47, 46, 45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34}, 0, nullptr, "", 0, 0, 1},
    {1, "Is16_imp_bits__17_2_", "", 0, 16, {17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}, 0, nullptr, "", 0, 0, 1},
    {1, "Is16_imp_bits__19_4_", "", 0, 16, {19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4}, 0, nullptr, "", 0, 0, 1},
    {1, "Is16_imp_bits__39_24_", "", 0, 16, {39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24}, 0, nullptr, "", 0, 0, 1},
    {1, "Is16_imp_bits__49_34_", "", 0, 16, {49, 48, 47, 46, 45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34}, 0, nullptr, "", 0, 0, 1},
    {1, "Is16u", "", 0, 16, {19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4}, 0, nullptr, "", 0, 0, 1},
    {1, "Is18", "", 0, 18, {41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24}, 0, nullptr, "", 0, 0, 1},
    {1, "Is25", "", 0, 25, {48, 47, 46, 45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24}, 0, nullptr, "", 0, 0, 1},
    {1, "Is32", "", 0, 32, {33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}, 0, nullptr, "", 0, 0, 1},
    {1, "Is6", "", 0, 6, {9, 8, 7, 6, 5, 4}, 0, nullptr, "", 0, 0, 1},
    {1, "Is9_imp_bits__12_4_", "", 0, 9, {12, 11, 10, 9, 8, 7, 6, 5, 4}, 0, nullptr, "", 0, 0, 1},
    {1, "Is9_imp_bits__48_40_", "", 0, 9, {48, 47, 46, 45, 44, 43, 42, 41, 40}, 0, nullptr, "", 0, 0, 1},
    {1, "Is9_imp_bits__8_0_", "", 0, 9, {8, 7, 6, 5, 4, 3, 2, 1, 0}, 0, nullptr, "", 0, 0, 1},
    {1, "Iu11_imp_bits__10_0_", "", 0, 11, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, 0, nullptr, "", 0, 0, 0},
    {1, "Iu11_imp_bits__13_3_", "", 0, 11, {13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3}, 0, nullptr, "", 0, 0, 0},
    {1, "Iu12", "", 0, 12, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, 0, nullptr, "", 0, 0, 0},
    {1, "Iu16_imp_bits__19_4_", "", 0, 16, {19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4}, 0, nullptr, "", 0, 0, 0},
    {1, "Iu16_imp_bits__51_36_", "", 0, 16, {51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41, 40, 39, 38, 37, 36}, 0, nullptr, "", 0, 0, 0},
    {1, "Iu2X", "", 0, 2, {11, 10}, 0, nullptr, "", 0, 0, 0},
    {1, "Iu2Y", "", 0, 2, {9, 8}, 0, nullptr, "", 0, 0, 0},
    {1, "Iu2", "", 0, 2, {1, 0}, 0, nullptr, "", 0, 0, 0},
    {1, "Iu4_imp_bits__3_0_", "", 0, 4, {3, 2, 1, 0}, 0, nullptr, "", 0, 0, 0},
    {1, "Iu4_imp_bits__7_4_", "", 0, 4, {7, 6, 5, 4}, 0, nullptr, "", 0, 0, 0},
    {1, "Iu5", "", 0, 5, {12, 11, 10, 9, 8}, 0, nullptr, "", 0, 0, 0},
    {1, "Iu6", "", 0, 6, {5, 4, 3, 2, 1, 0}, 0, nullptr, "", 0, 0, 0},
    {1, "Iu8", "", 0, 8, {47, 46, 45, 44, 43, 42, 41, 40}, 0, nullptr, "", 0, 0, 0},
    {1, "Iu9_imp_bits__16_8_", "", 0, 9, {16, 15, 14, 13, 12, 11, 10, 9, 8}, 0, nullptr, "", 0, 0, 0},
    {1, "Iu9_imp_bits__49_41_", "", 0, 9, {49, 48, 47, 46, 45, 44, 43, 42, 41}, 0, nullptr, "", 0, 0, 0},
    {1, "LI25R8", "", 0, 25, {48, 47, 46, 45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24}, 0, nullptr, "R_KSPU_PMEM_25", 8, 25, 0},
    {1, "STM_MASK_32", "", 0, 32, {33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}, 0, nullptr, "", 0, 0, 0},
    {1, "imme16", "", 0, 16, {39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24}, 0, nullptr, "", 0, 0, 0},
    {1, "opA", "", 0, 19, {42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24}, 0, nullptr, "", 0, 0, 0},
    {1, "opB", "", 0, 17, {59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43}, 0, nullptr, "", 0, 0, 0},
    {1, "opS_HI", "", 0, 29, {59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31}, 0, nullptr, "", 0, 0, 0},
    {1, "opS_LO", "", 0, 29, {30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}, 0, nullptr, "", 0, 0, 0},
    {1, "opVau", "", 0, 4, {5, 4, 3, 2}, 0, nullptr, "", 0, 0, 0},
    {1, "opVld", "", 0, 7, {18, 17, 16, 15, 14, 13, 12}, 0, nullptr, "", 0, 0, 0},
    {1, "opVrol", "", 0, 1, {19}, 0, nullptr, "", 0, 0, 0},
    {1, "opVror", "", 0, 1, {20}, 0, nullptr, "", 0, 0, 0},
    {1, "opVs0", "", 0, 1, {21}, 0, nullptr, "", 0, 0, 0},
    {1, "opVs1", "", 0, 1, {22}, 0, nullptr, "", 0, 0, 0},
    {1, "opVs2", "", 0, 1, {23}, 0, nullptr, "", 0, 0, 0},
    {1, "opVsau", "", 0, 3, {8, 7, 6}, 0, nullptr, "", 0, 0, 0},
    {1, "opVwr", "", 0, 3, {11, 10, 9}, 0, nullptr, "", 0, 0, 0},
    {1, "opX_HI", "", 0, 1, {61}, 0, nullptr, "", 0, 0, 0},
    {1, "opX_LO", "", 0, 1, {60}, 0, nullptr, "", 0, 0, 0},
    {1, "opZ", "", 0, 2, {1, 0}, 0, nullptr, "", 0, 0, 0},
    {2, "A0", "", 0, 1, {12}, 3, kMode2Entries82, "", 0, 0, 0},
    {2, "A1", "", 0, 1, {13}, 3, kMode2Entries83, "", 0, 0, 0},
    {2, "A2", "", 0, 1, {14}, 3, kMode2Entries84, "", 0, 0, 0},
    {2, "A3", "", 0, 1, {15}, 3, kMode2Entries85, "", 0, 0, 0},
    {2, "A4", "", 0, 1, {0}, 3, kMode2Entries86, "", 0, 0, 0},
    {2, "A5", "", 0, 1, {1}, 3, kMode2Entries87, "", 0, 0, 0},
    {2, "A6", "", 0, 1, {2}, 3, kMode2Entries88, "", 0, 0, 0},
    {2, "A7", "", 0, 1, {3}, 3, kMode2Entries89, "", 0, 0, 0},
    {2, "A8", "", 0, 1, {4}, 3, kMode2Entries90, "", 0, 0, 0},
    {2, "A9", "", 0, 1, {5}, 3, kMode2Entries91, "", 0, 0, 0},
    {2, "A10", "", 0, 1, {6}, 3, kMode2Entries92, "", 0, 0, 0},
    {2, "A11", "", 0, 1, {7}, 3, kMode2Entries93, "", 0, 0, 0},
    {2, "A12", "", 0, 1, {8}, 3, kMode2Entries94, "", 0, 0, 0},
    {2, "A13", "", 0, 1, {9}, 3, kMode2Entries95, "", 0, 0, 0},
    {2, "A14", "", 0, 1, {10}, 3, kMode2Entries96, "", 0, 0, 0},
    {2, "A15", "", 0, 1, {11}, 3, kMode2Entries97, "", 0, 0, 0},
    {2, "A16", "", 0, 1, {12}, 3, kMode2Entries98, "", 0, 0, 0},
    {2, "A17", "", 0, 1, {13}, 3, kMode2Entries99, "", 0, 0, 0},
    {2, "A18", "", 0, 1, {14}, 3, kMode2Entries100, "", 0, 0, 0},
    {2, "A19", "", 0, 1, {15}, 3, kMode2Entries101, "", 0, 0, 0},
    {2, "AAsubAM", "", 0, 1, {20}, 2, kMode2Entries102, "", 0, 0, 0},
    {2, "AXG_imp_bits__14_10_", "", 0, 5, {14, 13, 12, 11, 10}, 32, kMode2Entries103, "", 0, 0, 0},
    {2, "AXG_imp_bits__17_13_", "", 0, 5, {17, 16, 15, 14, 13}, 32, kMode2Entries104, "", 0, 0, 0},
    {2, "AXG_imp_bits__28_24_", "", 0, 5, {28, 27, 26, 25, 24}, 32, kMode2Entries105, "", 0, 0, 0},
    {2, "AXG_imp_bits__4_0_", "", 0, 5, {4, 3, 2, 1, 0}, 32, kMode2Entries106, "", 0, 0, 0},
    {2, "AXG_imp_bits__50_46_", "", 0, 5, {50, 49, 48, 47, 46}, 32, kMode2Entries107, "", 0, 0, 0},
    {2, "AXG_imp_bits__51_47_", "", 0, 5, {51, 50, 49, 48, 47}, 32, kMode2Entries108, "", 0, 0, 0},
    {2, "AXG_imp_bits__53_49_", "", 0, 5, {53, 52, 51, 50, 49}, 32, kMode2Entries109, "", 0, 0, 0},
    {2, "AXG_imp_bits__9_5_", "", 0, 5, {9, 8, 7, 6, 5}, 32, kMode2Entries110, "", 0, 0, 0},
    {2, "AX_imp_bits__14_10_", "", 0, 5, {14, 13, 12, 11, 10}, 32, kMode2Entries111, "", 0, 0, 0},
    {2, "AX_imp_bits__49_45_", "", 0, 5, {49, 48, 47, 46, 45}, 32, kMode2Entries112, "", 0, 0, 0},
    {2, "AX_imp_bits__4_0_", "", 0, 5, {4, 3, 2, 1, 0}, 32, kMode2Entries113, "", 0, 0, 0},
    {2, "AX_imp_bits__54_50_", "", 0, 5, {54, 53, 52, 51, 50}, 32, kMode2Entries114, "", 0, 0, 0},
    {2, "AYG_imp_bits__17_13_", "", 0, 5, {17, 16, 15, 14, 13}, 32, kMode2Entries115, "", 0, 0, 0},
    {2, "AYG_imp_bits__28_24_", "", 0, 5, {28, 27, 26, 25, 24}, 32, kMode2Entries116, "", 0, 0, 0},
    {2, "AYG_imp_bits__46_42_", "", 0, 5, {46, 45, 44, 43, 42}, 32, kMode2Entries117, "", 0, 0, 0},
    {2, "AYG_imp_bits__8_4_", "", 0, 5, {8, 7, 6, 5, 4}, 32, kMode2Entries118, "", 0, 0, 0},
    {2, "AYG_imp_bits__9_5_", "", 0, 5, {9, 8, 7, 6, 5}, 32, kMode2Entries119, "", 0, 0, 0},
    {2, "AY_imp_bits__17_13_", "", 0, 5, {17, 16, 15, 14, 13}, 32, kMode2Entries120, "", 0, 0, 0},
    {2, "AY_imp_bits__54_50_", "", 0, 5, {54, 53, 52, 51, 50}, 32, kMode2Entries121, "", 0, 0, 0},
    {2, "AY_imp_bits__8_4_", "", 0, 5, {8, 7, 6, 5, 4}, 32, kMode2Entries122, "", 0, 0, 0},
    {2, "AY_imp_bits__9_5_", "", 0, 5, {9, 8, 7, 6, 5}, 32, kMode2Entries123, "", 0, 0, 0},
    {2, "AZ", "", 0, 5, {4, 3, 2, 1, 0}, 32, kMode2Entries124, "", 0, 0, 0},
    {2, "A_RANGE", "", 0, 2, {53, 52}, 4, kMode2Entries125, "", 0, 0, 0},
    {2, "A_br", "", 0, 1, {3}, 2, kMode2Entries126, "", 0, 0, 0},
    {2, "A_line", "", 0, 1, {9}, 2, kMode2Entries127, "", 0, 0, 0},
    {2, "A_sub", "", 0, 1, {4}, 2, kMode2Entries128, "", 0, 0, 0},
    {2, "Bs_AUprec", "", 0, 2, {1, 0}, 4, kMode2Entries129, "", 0, 0, 0},
    {2, "Bs_S0prec", "", 0, 2, {3, 2}, 4, kMode2Entries130, "", 0, 0, 0},
    {2, "Bs_S1prec", "", 0, 2, {5, 4}, 4, kMode2Entries131, "", 0, 0, 0},
    {2, "Bs_S2prec", "", 0, 2, {7, 6}, 4, kMode2Entries132, "", 0, 0, 0},
    {2, "Bs_Vprec", "", 0, 2, {9, 8}, 4, kMode2Entries133, "", 0, 0, 0},
    {2, "Bs_cgu_reg", "", 0, 4, {7, 6, 5, 4}, 16, kMode2Entries134, "", 0, 0, 0},
    {2, "Bs_even", "", 0, 1, {8}, 2, kMode2Entries135, "", 0, 0, 0},
    {2, "Bs_lt_mode", "", 0, 5, {10, 9, 8, 7, 6}, 32, kMode2Entries136, "", 0, 0, 0},
    {2, "Bs_min", "", 0, 1, {9}, 2, kMode2Entries137, "", 0, 0, 0},
    {2, "Bs_nco_reg", "", 0, 2, {5, 4}, 4, kMode2Entries138, "", 0, 0, 0},
    {2, "Bs_rt_mode", "", 0, 6, {5, 4, 3, 2, 1, 0}, 64, kMode2Entries139, "", 0, 0, 0},
    {2, "Bs_signed", "", 0, 1, {10}, 2, kMode2Entries140, "", 0, 0, 0},
    {2, "COND_AL", "", 0, 4, {45, 44, 43, 42}, 16, kMode2Entries141, "", 0, 0, 0},
    {2, "COND_imp_bits__19_16_", "", 0, 4, {19, 18, 17, 16}, 16, kMode2Entries142, "", 0, 0, 0},
    {2, "COND_imp_bits__45_42_", "", 0, 4, {45, 44, 43, 42}, 16, kMode2Entries143, "", 0, 0, 0},
    {2, "C_cc", "", 0, 5, {53, 52, 51, 50, 49}, 32, kMode2Entries144, "", 0, 0, 0},
    {2, "D_mask_a0", "", 0, 1, {14}, 3, kMode2Entries145, "", 0, 0, 0},
    {2, "D_mask_a1", "", 0, 1, {15}, 3, kMode2Entries146, "", 0, 0, 0},
    {2, "D_mask_a2", "", 0, 1, {16}, 3, kMode2Entries147, "", 0, 0, 0},
    {2, "D_mask_a3", "", 0, 1, {17}, 3, kMode2Entries148, "", 0, 0, 0},
    {2, "D_mask_a4", "", 0, 1, {18}, 3, kMode2Entries149, "", 0, 0, 0},
    {2, "D_mask_a5", "", 0, 1, {19}, 3, kMode2Entries150, "", 0, 0, 0},
    {2, "D_mask_a6", "", 0, 1, {20}, 3, kMode2Entries151, "", 0, 0, 0},
    {2, "D_mask_a7", "", 0, 1, {21}, 3, kMode2Entries152, "", 0, 0, 0},
    {2, "D_mask_a8", "", 0, 1, {22}, 3, kMode2Entries153, "", 0, 0, 0},
    {2, "D_mask_a9", "", 0, 1, {23}, 3, kMode2Entries154, "", 0, 0, 0},
    {2, "D_mask_a10", "", 0, 1, {24}, 3, kMode2Entries155, "", 0, 0, 0},
    {2, "D_mask_a11", "", 0, 1, {25}, 3, kMode2Entries156, "", 0, 0, 0},
    {2, "D_mask_a12", "", 0, 1, {26}, 3, kMode2Entries157, "", 0, 0, 0},
    {2, "D_mask_a13", "", 0, 1, {27}, 3, kMode2Entries158, "", 0, 0, 0},
    {2, "D_mask_a14", "", 0, 1, {28}, 3, kMode2Entries159, "", 0, 0, 0},
    {2, "D_mask_a15", "", 0, 1, {29}, 3, kMode2Entries160, "", 0, 0, 0},
    {2, "D_mask_a16", "", 0, 1, {30}, 3, kMode2Entries161, "", 0, 0, 0},
    {2, "D_mask_a17", "", 0, 1, {31}, 3, kMode2Entries162, "", 0, 0, 0},
    {2, "D_mask_a18", "", 0, 1, {32}, 3, kMode2Entries163, "", 0, 0, 0},
    {2, "D_mask_a19", "", 0, 1, {33}, 3, kMode2Entries164, "", 0, 0, 0},
    {2, "D_mask_g0", "", 0, 1, {2}, 3, kMode2Entries165, "", 0, 0, 0},
    {2, "D_mask_g1", "", 0, 1, {3}, 3, kMode2Entries166, "", 0, 0, 0},
    {2, "D_mask_g2", "", 0, 1, {4}, 3, kMode2Entries167, "", 0, 0, 0},
    {2, "D_mask_g3", "", 0, 1, {5}, 3, kMode2Entries168, "", 0, 0, 0},
    {2, "D_mask_g4", "", 0, 1, {6}, 3, kMode2Entries169, "", 0, 0, 0},
    {2, "D_mask_g5", "", 0, 1, {7}, 3, kMode2Entries170, "", 0, 0, 0},
    {2, "D_mask_g6", "", 0, 1, {8}, 3, kMode2Entries171, "", 0, 0, 0},
    {2, "D_mask_g7", "", 0, 1, {9}, 3, kMode2Entries172, "", 0, 0, 0},
    {2, "D_mask_g8", "", 0, 1, {10}, 3, kMode2Entries173, "", 0, 0, 0},
    {2, "D_mask_g9", "", 0, 1, {11}, 3, kMode2Entries174, "", 0, 0, 0},
    {2, "D_mask_g10", "", 0, 1, {12}, 3, kMode2Entries175, "", 0, 0, 0},
    {2, "D_mask_g11", "", 0, 1, {13}, 3, kMode2Entries176, "", 0, 0, 0},
    {2, "D_nco_mode", "", 0, 2, {53, 52}, 4, kMode2Entries177, "", 0, 0, 0},
    {2, "G0", "", 0, 1, {0}, 3, kMode2Entries178, "", 0, 0, 0},
    {2, "G1", "", 0, 1, {1}, 3, kMode2Entries179, "", 0, 0, 0},
    {2, "G2", "", 0, 1, {2}, 3, kMode2Entries180, "", 0, 0, 0},
    {2, "G3", "", 0, 1, {3}, 3, kMode2Entries181, "", 0, 0, 0},
    {2, "G4", "", 0, 1, {4}, 3, kMode2Entries182, "", 0, 0, 0},
    {2, "G5", "", 0, 1, {5}, 3, kMode2Entries183, "", 0, 0, 0},
    {2, "G6", "", 0, 1, {6}, 3, kMode2Entries184, "", 0, 0, 0},
    {2, "G7", "", 0, 1, {7}, 3, kMode2Entries185, "", 0, 0, 0},
    {2, "G8", "", 0, 1, {8}, 3, kMode2Entries186, "", 0, 0, 0},
    {2, "G9", "", 0, 1, {9}, 3, kMode2Entries187, "", 0, 0, 0},
    {2, "G10", "", 0, 1, {10}, 3, kMode2Entries188, "", 0, 0, 0},
    {2, "G11", "", 0, 1, {11}, 3, kMode2Entries189, "", 0, 0, 0},
    {2, "GXYZT", "", 0, 4, {3, 2, 1, 0}, 16, kMode2Entries190, "", 0, 0, 0},
    {2, "GXY", "", 0, 4, {3, 2, 1, 0}, 16, kMode2Entries191, "", 0, 0, 0},
    {2, "GX_SP_imp_bits__41_38_", "", 0, 4, {41, 40, 39, 38}, 16, kMode2Entries192, "", 0, 0, 0},
    {2, "GX_SP_imp_bits__7_4_", "", 0, 4, {7, 6, 5, 4}, 16, kMode2Entries193, "", 0, 0, 0},
    {2, "GX_imp_bits__37_34_", "", 0, 4, {37, 36, 35, 34}, 16, kMode2Entries194, "", 0, 0, 0},
    {2, "GX_imp_bits__3_0_", "", 0, 4, {3, 2, 1, 0}, 16, kMode2Entries195, "", 0, 0, 0},
    {2, "GX_imp_bits__45_42_", "", 0, 4, {45, 44, 43, 42}, 16, kMode2Entries196, "", 0, 0, 0},
    {2, "GX_imp_bits__7_4_", "", 0, 4, {7, 6, 5, 4}, 16, kMode2Entries197, "", 0, 0, 0},
    {2, "GY_imp_bits__11_8_", "", 0, 4, {11, 10, 9, 8}, 16, kMode2Entries198, "", 0, 0, 0},
    {2, "GY_imp_bits__41_38_", "", 0, 4, {41, 40, 39, 38}, 16, kMode2Entries199, "", 0, 0, 0},
    {2, "GY_imp_bits__45_42_", "", 0, 4, {45, 44, 43, 42}, 16, kMode2Entries200, "", 0, 0, 0},
    {2, "GY_imp_bits__7_4_", "", 0, 4, {7, 6, 5, 4}, 16, kMode2Entries201, "", 0, 0, 0},
    {2, "GZ_SP", "", 0, 4, {3, 2, 1, 0}, 16, kMode2Entries202, "", 0, 0, 0},
    {2, "GZ_imp_bits__3_0_", "", 0, 4, {3, 2, 1, 0}, 16, kMode2Entries203, "", 0, 0, 0},
    {2, "GZ_imp_bits__45_42_", "", 0, 4, {45, 44, 43, 42}, 16, kMode2Entries204, "", 0, 0, 0},
    {2, "LINE1b", "", 0, 1, {20}, 2, kMode2Entries205, "", 0, 0, 0},
    {2, "LLR_MODE", "", 0, 3, {2, 1, 0}, 8, kMode2Entries206, "", 0, 0, 0},
    {2, "RFdes", "", 0, 3, {2, 1, 0}, 8, kMode2Entries207, "", 0, 0, 0},
    {2, "RX", "", 0, 3, {2, 1, 0}, 8, kMode2Entries208, "", 0, 0, 0},
    {2, "RY", "", 0, 3, {5, 4, 3}, 8, kMode2Entries209, "", 0, 0, 0},
    {2, "S0_CONJ", "", 0, 1, {12}, 2, kMode2Entries210, "", 0, 0, 0},
    {2, "S0_MODE", "", 0, 4, {3, 2, 1, 0}, 16, kMode2Entries211, "", 0, 0, 0},
    {2, "S0_SIGN", "", 0, 1, {13}, 2, kMode2Entries212, "", 0, 0, 0},
    {2, "S1_MODE", "", 0, 5, {8, 7, 6, 5, 4}, 32, kMode2Entries213, "", 0, 0, 0},
    {2, "S2_MODE", "", 0, 3, {11, 10, 9}, 8, kMode2Entries214, "", 0, 0, 0},
    {2, "UCC_FIELD_S", "", 0, 1, {21}, 2, kMode2Entries215, "", 0, 0, 0},
    {2, "UCC_FIELD_Z", "", 0, 1, {21}, 2, kMode2Entries216, "", 0, 0, 0},
    {2, "UCC_FIELD_imp_bits__20_20_", "", 0, 1, {20}, 2, kMode2Entries217, "", 0, 0, 0},
    {2, "UCC_FIELD_imp_bits__49_49_", "", 0, 1, {49}, 2, kMode2Entries218, "", 0, 0, 0},
    {2, "UNSIGN_SIGN_imp_bits__20_20_", "", 0, 1, {20}, 2, kMode2Entries219, "", 0, 0, 0},
    {2, "UNSIGN_SIGN_imp_bits__23_23_", "", 0, 1, {23}, 2, kMode2Entries220, "", 0, 0, 0},
    {2, "XTRM_VALUE_INDEX", "", 0, 1, {6}, 2, kMode2Entries221, "", 0, 0, 0},
    {2, "Z", "", 0, 1, {20}, 2, kMode2Entries222, "", 0, 0, 0},
    {2, "sex", "", 0, 1, {22}, 2, kMode2Entries223, "", 0, 0, 0},
};
const std::size_t kKspuMode2FieldRowCount = sizeof kKspuMode2FieldTable / sizeof kKspuMode2FieldTable[0];

}  // namespace KSPUDisasmLib
