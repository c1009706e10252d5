#pragma once
// A DNC2 instruction table for tests: the shipped rows, rows whose columns the shipped table leaves out (special
// formatters, fillers, calls and returns) and rows that show a word's extension bits. Its field table is the
// shipped one plus four rows that read the seven extension bits of a 16-, 32-, 48- or 64-bit word.
#include <deque>
#include <string>
#include <vector>

#include "disasm/dunecore/Dnc2Decoder.h"
#include "disasm/tests/DspTestTables.h"

namespace dsp_test {

inline DNCDisasmLib::InstructionRecord dncRow(const char* name, const char* syntax, std::uint32_t bits, std::uint32_t kind,
                                std::uint32_t flags, std::uint32_t id, const char* group,
                                const std::vector<std::pair<const char*, std::string>>& operands,
                                const std::string& predicate, std::uint64_t value, std::uint64_t mask) {
  // Field names live as long as the program: the rows keep pointers to them.
  static std::deque<std::string>* names = new std::deque<std::string>();
  DNCDisasmLib::InstructionRecord row{};
  row.name = name;
  row.syntax = syntax;
  row.bit_length = bits;
  row.kind = kind;
  row.flags = flags;
  row.id = id;
  row.group = group;
  row.mnemonic = row.modifier1 = row.modifier2 = "";
  for (std::size_t i = 0; i < operands.size(); ++i) {
    names->push_back(operands[i].second);
    row.operands[i] = {operands[i].first, names->back().c_str()};
  }
  names->push_back(predicate);
  row.predicate_field = names->back().c_str();
  row.predicate_suffix_field = "";
  row.match_value = value;
  row.match_mask = mask;
  return row;
}

inline std::string dncField(const std::string& base, const std::vector<std::uint32_t>& positions = {}) {
  const FieldDescriptor* row =
      findRow(DNCDisasmLib::kDnc2FieldTable, DNCDisasmLib::kDnc2FieldRowCount, base, positions);
  return row ? row->name : "<missing " + base + ">";
}

// Extension-bit field of a word of `bits` bits: positions bits+6 down to bits.
inline std::string extField(std::uint32_t bits) { return "EXT" + std::to_string(bits); }

inline const std::vector<FieldDescriptor>& dnc2TestFields() {
  static const std::vector<FieldDescriptor> rows = [] {
    std::vector<FieldDescriptor> out(DNCDisasmLib::kDnc2FieldTable,
                                     DNCDisasmLib::kDnc2FieldTable + DNCDisasmLib::kDnc2FieldRowCount);
    static const char* const names[] = {"EXT16", "EXT32", "EXT48", "EXT64"};
    for (std::uint32_t i = 0; i < 4; ++i) {
      FieldDescriptor d{};
      d.kind = vexaov::disasm::fields::kFieldImmediate;
      d.name = names[i];
      d.prefix = "";
      d.relocation_name = "";
      d.bit_count = 7;
      for (std::uint32_t b = 0; b < 7; ++b) d.bit_positions[b] = 16 * (i + 1) + 6 - b;
      out.push_back(d);
    }
    return out;
  }();
  return rows;
}

// Low-unit codes of the extension rows: the word's last unit is 0x8000 | code (0xC000 | code when it ends the set).
enum ExtCode : std::uint16_t {
  kCodeData32 = 0x01,
  kCodeData64 = 0x02,
  kCodeWide = 0x03,
  kCodeAddress = 0x04,
  kCodeSecondAddress = 0x05,
  kCodeControl = 0x06,
  kCodeLink = 0x07,
  kCodeFiller = 0x08,
};

inline std::vector<DNCDisasmLib::InstructionRecord> dnc2TestRows() {
  std::vector<DNCDisasmLib::InstructionRecord> rows(DNCDisasmLib::kDnc2InstructionTable,
                                      DNCDisasmLib::kDnc2InstructionTable + DNCDisasmLib::kDnc2InstructionRowCount);
  const auto ext = [&rows](const char* name, const char* syntax, std::uint32_t bits, std::uint32_t kind,
                           std::uint16_t code) {
    rows.push_back(dncRow(name, syntax, bits, kind, 0, 9000 + code, "EXT", {{"E", extField(bits)}}, "",
                          0x8000u | code, 0x80FFu));
  };
  ext("DU32", "DU32 E", 32, 6, kCodeData32);
  ext("DU64", "DU64 E", 64, 6, kCodeData64);
  ext("WIDE", "WIDE E", 64, 7, kCodeWide);
  ext("AU", "AU E", 32, 3, kCodeAddress);
  ext("AU2", "AU2 E", 32, 5, kCodeSecondAddress);
  ext("CTL", "CTL E", 32, 2, kCodeControl);
  ext("LNK", "LNK E", 32, 4, kCodeLink);
  ext("FILL", "FILL E", 16, 1, kCodeFiller);

  // Lower half of a data pair: "NOP.DALU" when the 32 bits are 0x0000C000.
  rows.push_back(dncRow("NOP_DALU", "NOP.DALU", 32, 6, 1, 2015, "NOP", {}, "", 0xC000, 0xFFFFFFFF));
  // Bit-field extract on the upper half of a pair; four-register move.
  const std::vector<std::pair<const char*, std::string>> bitField = {
      {"reserved", dncField("reserved", {34})},          {"Da", dncField("Da", cat({35}, range(30, 26)))},
      {"Dn", dncField("Dn", cat({33}, range(20, 16)))}, {"byte_sel4", dncField("byte_sel4")},
      {"ebit3", dncField("ebit3")},                      {"CG", dncField("CG")},
      {"SG", dncField("SG")},                            {"sbit3", dncField("sbit3")}};
  rows.push_back(dncRow("EXTRACT_U_X__width6__offset6_Da_Dn", "EXTRACT_U_X__width6__offset6_Da_Dn reserved Da Dn",
                        32, 6, 3, 408, "EXTRACT", bitField, "", 0x11, 0x8000801F));
  rows.push_back(dncRow("EXTRACT_X__width6__offset6_Da_Dn", "EXTRACT_X", 32, 6, 3, 412, "EXTRACT", bitField, "",
                        0x12, 0x8000801F));
  rows.push_back(dncRow("INSERT_X__width6__offset6_Da_Dn", "INSERT_X", 32, 6, 3, 607, "INSERT", bitField, "", 0x13,
                        0x8000801F));
  rows.push_back(dncRow("MOVE_4X_Da_Db_Dc_Dd_Dm_Dn_Do_Dp", "MOVE_4X_Da_Db_Dc_Dd_Dm_Dn_Do_Dp", 32, 6, 2, 1673,
                        "MOVE.4X",
                        {{"reserved", dncField("reserved", {34})},
                         {"DabcdDDDD", dncField("DabcdDDDD")},
                         {"DmSel", dncField("DmSel")},
                         {"DnSel", dncField("DnSel")},
                         {"Dmnop", dncField("Dmnop")},
                         {"SG", dncField("SG")},
                         {"DoSel", dncField("DoSel")},
                         {"DpSel", dncField("DpSel")}},
                        "", 0x8000, 0x8000807F));
  // A special-text row with an id the formatter does not know.
  rows.push_back(dncRow("ODD_SPECIAL", "ODD", 32, 6, 2, 77, "ODD", {}, "", 0x8009, 0x8000807F));
  // Load with a signed offset, 48 bits: "(Rn+s16_t7)" and a template that spells "+-" itself.
  rows.push_back(dncRow("LD_W", "LD.W (Rn+s16_t7)", 48, 3, 0x10, 5000, "LD.nW->D",
                        {{"Rn", dncField("Rn", range(20, 16))}, {"s16_t7", dncField("s16_t7")}}, "", 0x8123,
                        0x800080008FFF));
  rows.push_back(dncRow("LD_SP", "LD (sp+-u9),Da", 32, 3, 0x10, 5001, "LD", {{"u9", dncField("u9")},
                         {"Da", dncField("Da", range(21, 16))}}, "", 0x8025, 0x8000803F));
  // Flow rows the shipped table leaves out: a call, a return, a register jump, a loop start, a break, a skip.
  rows.push_back(dncRow("JSR_AbsAdd31", "JSRnb AbsAdd31_t2", 48, 4, 0x14, 5010, "JSR",
                        {{"AbsAdd31_t2", dncField("AbsAdd31_t2")}, {"nb", dncField("nb")}},
                        dncField("PR", cat({10}, range(13, 12))), 0x8036, 0x8000800081FF));
  rows.push_back(dncRow("RTS", "RTS", 32, 4, 0x34, 5011, "RTS", {}, "", 0x8037, 0x8000803F));
  rows.push_back(dncRow("JMPRF_u32", "JMPRF s32", 64, 2, 0x4, 5012, "JMPRF", {{"s32", dncField("s32")}}, "",
                        0x8038, 0x800080008000803Full));
  rows.push_back(dncRow("DOEN_n", "DOEN u5", 32, 2, 0x8, 5013, "DOEN", {{"u5", dncField("u5")}}, "", 0x8039,
                        0x8000803F));
  rows.push_back(dncRow("BREAK_RelAdd19", "BREAK RelAdd19_t2", 32, 2, 0x8, 5014, "BREAK",
                        {{"RelAdd19_t2", dncField("RelAdd19_t2")}, {"nb", dncField("nb")}}, "", 0x803A,
                        0x8000803F));
  return rows;
}

// The test table and its field map, built once.
inline const DNCDisasmLib::Dnc2Table& dnc2TestTable() {
  static const std::vector<DNCDisasmLib::InstructionRecord> rows = dnc2TestRows();
  static const std::vector<FieldDescriptor>& fields = dnc2TestFields();
  static const DNCDisasmLib::Dnc2Table table(rows.data(), rows.size(), fields.data(), fields.size());
  return table;
}

}  // namespace dsp_test
