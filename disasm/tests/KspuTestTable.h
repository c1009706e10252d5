/*
 * Builds the two generations' test table sets and the helpers that pack mode-1 and mode-2 words
 * and turn them into bytes. kspuRow makes one record, kspuField resolves a shipped field's full
 * name so appended rows point at real fields, and kspuTestFields1 extends the mode-1 fields.
 * kspuTestTables copies the shipped rows, appends the test rows and wraps both in KSPUTableSet
 * objects built once as statics. Tests build words with kspuPair1, kspuPair2 or Encoded, turn them
 * into bytes with wordBytes and decode them against these tables.
 */
#pragma once
// KSPU instruction tables for tests: the shipped rows of each generation plus scalar, full-width and special-text
// rows the shipped tables leave out. Mode 1 adds three test fields: TC (22-20: "", ".eq", ".ne"), TA (15-0) and
// TS (15-0, signed).
#include <deque>
#include <string>
#include <vector>

#include "disasm/kspu/KspuDecoder.h"
#include "disasm/tests/DspTestTables.h"

namespace dsp_test {

// Builds one record for tests; fields it does not take are zero or empty strings. Each operand
// pairs an operand name with a field name. The field name is copied into a deque that is allocated
// once and never deleted, and deque push_back keeps earlier elements in place, so every c_str
// stored in a row stays valid. The caller must pass no more operands than row.operands holds.
inline KSPUDisasmLib::InstructionRecord kspuRow(const char* name, const char* syntax, std::uint32_t bits, std::uint32_t kind,
                                 std::uint32_t flags, const std::vector<std::pair<const char*, std::string>>& operands,
                                 std::uint64_t value, std::uint64_t mask) {
  static std::deque<std::string>* names = new std::deque<std::string>();
  KSPUDisasmLib::InstructionRecord row{};
  row.name = name;
  row.syntax = syntax;
  row.bit_length = bits;
  row.kind = kind;
  row.flags = flags;
  row.group = row.mnemonic = row.modifier1 = row.modifier2 = row.predicate_field = row.predicate_suffix_field = "";
  for (std::size_t i = 0; i < operands.size(); ++i) {
    names->push_back(operands[i].second);
    row.operands[i] = {operands[i].first, names->back().c_str()};
  }
  row.match_value = value;
  row.match_mask = mask;
  return row;
}

// Looks up a field of generation 1 or 2 by base name and, if given, its bit positions, and returns
// its full name. A missing field returns "<missing base>" instead of a null name, so the row is
// still built and the gap shows in its operand.
inline std::string kspuField(int mode, const std::string& base, const std::vector<std::uint32_t>& positions = {}) {
  const FieldDescriptor* row =
      mode == 1 ? findRow(KSPUDisasmLib::kKspuMode1FieldTable, KSPUDisasmLib::kKspuMode1FieldRowCount, base, positions)
                : findRow(KSPUDisasmLib::kKspuMode2FieldTable, KSPUDisasmLib::kKspuMode2FieldRowCount, base, positions);
  return row ? row->name : "<missing " + base + ">";
}

inline const std::vector<FieldDescriptor>& kspuTestFields1() {
  // Static because the TC descriptor keeps a pointer to these entries.
  static const FieldEntry conditions[] = {{0, ""}, {1, ".eq"}, {2, ".ne"}};
  // Built once as a copy of the shipped mode-1 fields with TC, TA and TS appended, so the shipped
  // fields keep their order and the test fields come last.
  static const std::vector<FieldDescriptor> rows = [] {
    std::vector<FieldDescriptor> out(KSPUDisasmLib::kKspuMode1FieldTable,
                                     KSPUDisasmLib::kKspuMode1FieldTable + KSPUDisasmLib::kKspuMode1FieldRowCount);
    const auto add = [&out](std::int32_t kind, const char* name, std::uint32_t high, std::uint32_t low, bool sign,
                            const FieldEntry* entries, std::uint32_t entry_count) {
      FieldDescriptor d{};
      d.kind = kind;
      d.name = name;
      d.prefix = d.relocation_name = "";
      d.bit_count = high - low + 1;
      // Positions run from the high bit down: TC (22, 20) gets bit_count 3 and positions 22, 21,
      // 20.
      for (std::uint32_t b = 0; b < d.bit_count; ++b) d.bit_positions[b] = high - b;
      d.entries = entries;
      d.entry_count = entry_count;
      d.is_signed = sign;
      out.push_back(d);
    };
    add(vexaov::disasm::fields::kFieldTabled, "TC", 22, 20, false, conditions, 3);
    add(vexaov::disasm::fields::kFieldImmediate, "TA", 15, 0, false, nullptr, 0);
    add(vexaov::disasm::fields::kFieldImmediate, "TS", 15, 0, true, nullptr, 0);
    return out;
  }();
  return rows;
}

// Scalar opcodes of mode 1 (bits 24-23 of the 25-bit slot) and full-width selectors (bits 53-48 of the word).
constexpr std::uint64_t kScalarJump = 0x0800000;
// Jump sets bit 23 (01), call sets bit 24 (10) and add sets both (11). The jmp, call and add rows
// match with mask 0x1800000, leaving bits 22-0 to TC and TA.
constexpr std::uint64_t kScalarCall = 0x1000000;
constexpr std::uint64_t kScalarAdd = 0x1800000;
// Rows with opcode 00 also compare bits 19-16 (mask 0x18F0000): relative has 8 there, negative 9,
// loop 4 and list 2.
constexpr std::uint64_t kScalarRelative = 0x0080000;
constexpr std::uint64_t kScalarNegative = 0x0090000;
constexpr std::uint64_t kScalarLoop = 0x0040000;
constexpr std::uint64_t kScalarList = 0x0020000;
// The tests use this value for a scalar slot that yields no record.
constexpr std::uint64_t kScalarNull1 = 0x7E0000;

// Test rows come after the shipped ones, so a shipped row wins any tie of equal mask weight with
// them.
inline std::vector<KSPUDisasmLib::InstructionRecord> kspuTestRows1() {
  std::vector<KSPUDisasmLib::InstructionRecord> rows(KSPUDisasmLib::kKspuMode1InstructionTable,
                                      KSPUDisasmLib::kKspuMode1InstructionTable +
                                          KSPUDisasmLib::kKspuMode1InstructionRowCount);
  const auto f = [](const char* base, const std::vector<std::uint32_t>& positions = {}) {
    return kspuField(1, base, positions);
  };
  // TC sits right after the mnemonic in the syntax, so its suffix joins it: TC 1 prints jmp.eq.
  rows.push_back(kspuRow("jmp", "jmpTC TA", 25, 5, 0x4, {{"TC", "TC"}, {"TA", "TA"}}, kScalarJump, 0x1800000));
  rows.push_back(kspuRow("call", "callTC TA", 25, 5, 0x14, {{"TC", "TC"}, {"TA", "TA"}}, kScalarCall, 0x1800000));
  rows.push_back(kspuRow("add", "add g1, TA", 25, 5, 0x10, {{"TA", "TA"}}, kScalarAdd, 0x1800000));
  rows.push_back(kspuRow("jrel", "jmpTC [pc+TS]", 25, 5, 0x4, {{"TC", "TC"}, {"TS", "TS"}}, kScalarRelative,
                         0x18F0000));
  rows.push_back(kspuRow("jneg", "jmpTC TS", 25, 5, 0x4, {{"TC", "TC"}, {"TS", "TS"}}, kScalarNegative,
                         0x18F0000));
  rows.push_back(kspuRow("set_loop_I", "set.loop ITER_CNT", 25, 5, 0, {{"ITER_CNT", f("ITER_CNT", range(9, 0))}},
                         kScalarLoop, 0x18F0000));
  // The empty and trailing list items of this template are what the list-end clean-up removes,
  // giving "lst $5,$5;".
  rows.push_back(kspuRow("lst", "lst TA,,TA,", 25, 5, 0, {{"TA", "TA"}}, kScalarList, 0x18F0000));
  // Full-width rows: bits 53-48 select.
  rows.push_back(kspuRow("set_range1_rS0", "set.VRArange1 rS0, im22begin119(IM22), im22wrap119(IM22)", 64, 3, 0,
                         {{"IM22", f("IM22")}}, 0x1ull << 48, 0x3Full << 48));
  rows.push_back(kspuRow("set_range2_rNoComma", "set.VRArange2 IM22", 64, 3, 0, {{"IM22", f("IM22")}}, 0x5ull << 48,
                         0x3Full << 48));
  rows.push_back(kspuRow("set_nco", "set.nco", 64, 3, 0,
                         {{"NCO_MODE", f("NCO_MODE")}, {"NCO_K", f("NCO_K", range(29, 20))},
                          {"NCO_FREQ", f("NCO_FREQ")}, {"NCO_NEG_POS", f("NCO_NEG_POS")}},
                         0x2ull << 48, 0x3Full << 48));
  rows.push_back(kspuRow("set_xtrm", "set.xtrm", 64, 4, 0,
                         {{"UNS1b", f("UNS1b")}, {"MIN1b", f("MIN1b")}, {"EV1b", f("EV1b")},
                          {"IM4", f("IM4", range(23, 20))}, {"LINE1b", f("LINE1b", {42})}},
                         0x3ull << 48, 0x3Full << 48));
  rows.push_back(kspuRow("fullx", "fullx", 64, 3, 0, {{"opX", f("opX")}}, 0x4ull << 48, 0x3Full << 48));
  // Two rows of equal mask weight for the same word: the earlier wins.
  rows.push_back(kspuRow("tie_first", "tie_first", 64, 3, 0, {}, 0x6ull << 48, 0x3Full << 48));
  rows.push_back(kspuRow("tie_second", "tie_second", 64, 3, 0, {}, 0x6ull << 48, 0x3Full << 48));
  return rows;
}

// Mode-2 scalars are 29 bits wide and selected by bits 28-24 (mask 0x1F000000): 0x10 for sa, 0x11
// for sb.
inline std::vector<KSPUDisasmLib::InstructionRecord> kspuTestRows2() {
  std::vector<KSPUDisasmLib::InstructionRecord> rows(KSPUDisasmLib::kKspuMode2InstructionTable,
                                      KSPUDisasmLib::kKspuMode2InstructionTable +
                                          KSPUDisasmLib::kKspuMode2InstructionRowCount);
  const auto f = [](const char* base, const std::vector<std::uint32_t>& positions = {}) {
    return kspuField(2, base, positions);
  };
  rows.push_back(kspuRow("sa", "sa", 29, 5, 0, {}, 0x10000000, 0x1F000000));
  rows.push_back(kspuRow("sb", "sb", 29, 5, 0, {}, 0x11000000, 0x1F000000));
  // Full-width rows: bits 63-56 select.
  rows.push_back(kspuRow("stm_a_g", "stm", 64, 4, 0,
                         {{"Is16", f("Is16", range(49, 34))}, {"STM_MASK_32", f("STM_MASK_32")}},
                         0x40ull << 56, 0xFFull << 56));
  rows.push_back(kspuRow("set_loop_ITER_INSTR", "set.loop", 64, 4, 0,
                         {{"C_ITER_CNT", f("C_ITER_CNT")}, {"C_INSTR_CNT", f("C_INSTR_CNT")}}, 0x41ull << 56,
                         0xFFull << 56));
  rows.push_back(kspuRow("set_xtrm", "set.xtrm", 64, 4, 0,
                         {{"Bs_signed", f("Bs_signed")}, {"Bs_min", f("Bs_min")}, {"Bs_even", f("Bs_even")},
                          {"Iu6", f("Iu6")}, {"B_line", f("B_line")}, {"XTRM_VALUE_INDEX", f("XTRM_VALUE_INDEX")}},
                         0x42ull << 56, 0xFFull << 56));
  rows.push_back(kspuRow("setC_loop_ITER", "setC.loop", 64, 4, 0, {{"C_ITER_CNT", f("C_ITER_CNT")}},
                         0x43ull << 56, 0xFFull << 56));
  return rows;
}

// The row vectors are declared first, so they exist before the table sets built from them. All are
// function-local statics, initialised once even under concurrent first calls and kept to the end
// of the program.
inline const KSPUDisasmLib::KspuTables& kspuTestTables() {
  static const std::vector<KSPUDisasmLib::InstructionRecord> rows1 = kspuTestRows1();
  static const std::vector<KSPUDisasmLib::InstructionRecord> rows2 = kspuTestRows2();
  static const KSPUDisasmLib::KSPUTableSet mode1(rows1.data(), rows1.size(), kspuTestFields1().data(),
                                                 kspuTestFields1().size());
  static const KSPUDisasmLib::KSPUTableSet mode2(rows2.data(), rows2.size(), KSPUDisasmLib::kKspuMode2FieldTable,
                                                 KSPUDisasmLib::kKspuMode2FieldRowCount);
  static const KSPUDisasmLib::KspuTables tables{&mode1, &mode2};
  return tables;
}

// Mode 1 "opXSSZ" word: X (55-54), high scalar (51-27), low scalar (26-2), Z (1-0).
inline std::uint64_t kspuPair1(std::uint64_t x, std::uint64_t high, std::uint64_t low, std::uint64_t z) {
  // Bits 53-52 are always 3. Example: kspuPair1(0, 0, kScalarAdd | 5, 1) puts 0x1800005 at bit 2
  // as 0x6000014, then adds Z 1 and 3 << 52, giving 0x0030000006000015.
  Encoded e{64};
  return e.put(range(53, 52), 3).put(range(55, 54), x).put(range(51, 27), high).put(range(26, 2), low)
      .put(range(1, 0), z).word;
}

// Mode 2 "opXXSSZ" word: X_HI (61), X_LO (60), high scalar (59-31), low scalar (30-2), Z (1-0).
inline std::uint64_t kspuPair2(std::uint64_t x_hi, std::uint64_t x_lo, std::uint64_t high, std::uint64_t low,
                               std::uint64_t z) {
  // Bit 63 is always 1 here; X_HI and X_LO are single bits.
  Encoded e{64};
  return e.put({63}, 1).put({61}, x_hi).put({60}, x_lo).put(range(59, 31), high).put(range(30, 2), low)
      .put(range(1, 0), z).word;
}

inline std::vector<std::uint8_t> wordBytes(std::uint64_t word) {
  std::vector<std::uint8_t> out;
  // Lowest byte first: 0x0102 becomes 02 01 00 00 00 00 00 00.
  for (int k = 0; k < 8; ++k) out.push_back(static_cast<std::uint8_t>(word >> (8 * k)));
  return out;
}

}  // namespace dsp_test
