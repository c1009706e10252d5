/*
 * Builds enlarged DNC2 and KSPU instruction tables once per process from fixed seeds, by appending
 * random rows to the shipped ones, and generates code that decodes to rows of those tables.
 * syntheticDnc2 and syntheticKspu own both the row vectors and the table objects built over their
 * data, so the rows must not change after construction. The code generators read the same rows to
 * pick instructions. keep gives each synthetic row's name a lasting pointer. Each generator seeds
 * its own engine, so the same arguments give the same bytes.
 */
#pragma once
// Instruction tables of the full sizes for speed measurements: the shipped rows plus synthetic rows in the
// instruction sets' mix of kinds and lengths (DNC2 3033 rows; KSPU 577 and 1527), with opcode masks in the style
// of the real rows, and code that decodes to those rows.
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "disasm/tests/Dnc2TestTable.h"
#include "disasm/tests/KspuTestTable.h"

namespace dsp_test {

// Rows hold names as raw pointers, so each text is copied into a deque that is never freed.
// push_back on a deque leaves earlier elements in place, so earlier pointers stay valid.
inline const char* keep(const std::string& text) {
  static std::deque<std::string>* texts = new std::deque<std::string>();
  texts->push_back(text);
  return texts->back().c_str();
}

// table is built over rows.data(), so rows must not grow afterwards.
struct SyntheticDnc2 {
  std::vector<DNCDisasmLib::InstructionRecord> rows;
  std::unique_ptr<DNCDisasmLib::Dnc2Table> table;
};

// Opcode bits of a synthetic DNC2 row: the low ten bits of the last unit, never a prefix word's five one-bits.
inline std::uint64_t dncOpcode(std::mt19937_64& random) {
  // Rejects draws whose low five bits are all set: 0x3DF is drawn again, while 0x3DE is kept.
  std::uint64_t code;
  do code = random() & 0x3FF;
  while ((code & 0x1F) == 0x1F);
  return code;
}

inline const SyntheticDnc2& syntheticDnc2() {
  // The lambda runs once, on first use; later calls share its result.
  static const SyntheticDnc2 synthetic = [] {
    SyntheticDnc2 s;
    s.rows.assign(DNCDisasmLib::kDnc2InstructionTable,
                  DNCDisasmLib::kDnc2InstructionTable + DNCDisasmLib::kDnc2InstructionRowCount);
    struct Mix {
      std::uint32_t kind, bits, count, flags;
    };
    // The instruction set's rows by kind and length, less the shipped ones.
    const Mix mix[] = {{2, 16, 3, 0x4},  {2, 32, 19, 0x4}, {2, 48, 10, 0x4},  {3, 32, 1015, 0x10}, {3, 48, 348, 0},
                       {4, 32, 10, 0x14}, {4, 48, 2, 0x14}, {5, 32, 96, 0},    {5, 48, 50, 0},       {6, 32, 1407, 1},
                       {6, 32, 4, 0},     {6, 64, 47, 0},   {7, 64, 15, 0}};
    // The seed is fixed, so the 3026 synthetic rows from the mix above are the same on every run.
    std::mt19937_64 random(3033);
    const std::string da = dncField("Da", range(21, 16));
    const std::string s9 = dncField("s9");
    const std::string pr = dncField("PR", cat({32}, range(13, 12)));
    // Synthetic IDs and names start at 10000, as SYN_10000 and up.
    std::uint32_t id = 10000;
    for (const Mix& m : mix) {
      for (std::uint32_t n = 0; n < m.count; ++n) {
        // One unit per 16 bits, so a 48-bit row has 3 units; unit 0 is the low halfword.
        const std::uint32_t units = m.bits / 16;
        std::uint64_t mask = 0, value = 0;
        // Bit 15 of every unit is matched. value leaves it clear except in unit 0, the low
        // halfword.
        for (std::uint32_t u = 0; u < units; ++u) mask |= std::uint64_t{0x8000} << (16 * u);
        value |= 0x8000;  // the last unit ends the word
        if (m.flags & 1) {
          // This overwrites value, so data-pair halves alternate: even n clear bit 15, odd n set
          // it.
          value = (n % 2) ? 0x8000 : 0;  // upper halves have bit 15 clear, lower halves set
        }
        mask |= 0x3FF;
        value |= dncOpcode(random);
        // Rows of three or more units also match the low four bits of their top unit against a
        // random value; for 48 bits these are bits 32 to 35.
        if (units >= 3) {
          const std::uint64_t extra = std::uint64_t{0xF} << (16 * (units - 1));
          mask |= extra;
          value |= random() & extra;
        }
        const bool operands = m.bits >= 32;
        // Rows of 16 bits get no operands. Kind 4 rows use BSR, kind 2 rows BRA, and the rest SYN.
        s.rows.push_back(dncRow(keep("SYN_" + std::to_string(id)), operands ? "SYN.W Da,s9" : "SYN", m.bits,
                                m.kind, m.flags, id, m.kind == 4 ? "BSR" : m.kind == 2 ? "BRA" : "SYN",
                                operands ? std::vector<std::pair<const char*, std::string>>{{"Da", da}, {"s9", s9}}
                                         : std::vector<std::pair<const char*, std::string>>{},
                                operands ? pr : "", value, mask));
        ++id;
      }
    }
    // Built only after every row is pushed, since the table is built over rows.data().
    s.table = std::make_unique<DNCDisasmLib::Dnc2Table>(s.rows.data(), s.rows.size(), DNCDisasmLib::kDnc2FieldTable,
                                                        DNCDisasmLib::kDnc2FieldRowCount);
    return s;
  }();
  return synthetic;
}

// A word that matches `row`: its value plus random bits outside the mask, with no unit ending the set early.
inline std::uint64_t dncWordFor(const DNCDisasmLib::InstructionRecord& row, std::mt19937_64& random) {
  // Every bit outside the mask is random; the row's value fills the bits inside it.
  std::uint64_t word = row.match_value | (random() & ~row.match_mask);
  // Clears bit 14 of each unit, the bit that ends a set: bits 14 and 30 of a 32-bit word.
  for (std::uint32_t u = 0; u < row.bit_length / 16; ++u) word &= ~(std::uint64_t{0x4000} << (16 * u));
  if (row.bit_length == 64) word &= ~(std::uint64_t{1} << 46);
  // Cut to the row's length. 64-bit rows skip this, because shifting a 64-bit value by 64 is
  // undefined.
  if (row.bit_length < 64) word &= (std::uint64_t{1} << row.bit_length) - 1;
  return word;
}

// Code of DNC2 sets: each set one to three instructions of the synthetic table (a data pair counts as one),
// at most 32 bytes, bit 14 of its last unit set.
inline std::vector<std::uint8_t> syntheticDnc2Code(std::size_t sets) {
  const SyntheticDnc2& s = syntheticDnc2();
  std::mt19937_64 random(58);
  // Data-pair halves are split by bit 15 of their value: set for lower halves, clear for upper
  // halves. Every other row stands alone.
  std::vector<const DNCDisasmLib::InstructionRecord*> upper, lower, single;
  for (const auto& row : s.rows) {
    if (row.flags & 1) {
      ((row.match_value & 0x8000) ? lower : upper).push_back(&row);
    } else {
      single.push_back(&row);
    }
  }
  std::vector<std::uint8_t> code;
  for (std::size_t n = 0; n < sets; ++n) {
    std::vector<std::uint16_t> units;
    // One to three instructions per set.
    const std::size_t count = 1 + random() % 3;
    for (std::size_t i = 0; i < count && units.size() <= 8; ++i) {
      if (random() % 3 == 0) {
        // The upper half is shifted up by 32 bits, so the 0x4000 set here lands on bit 46 of the
        // pair.
        const std::uint64_t high = dncWordFor(*upper[random() % upper.size()], random) | 0x4000;  // bit 46
        const std::uint64_t low = dncWordFor(*lower[random() % lower.size()], random);
        units = join(units, wordUnits((high << 32) | low, 64));
      } else {
        const auto& row = *single[random() % single.size()];
        units = join(units, wordUnits(dncWordFor(row, random), row.bit_length));
      }
    }
    // Only the last unit marks the end of the set.
    units.back() |= 0x4000;
    const std::vector<std::uint8_t> bytes = unitBytes(units);
    code.insert(code.end(), bytes.begin(), bytes.end());
  }
  return code;
}

// tables holds raw pointers to mode1 and mode2, which are built over rows1 and rows2.
struct SyntheticKspu {
  std::vector<KSPUDisasmLib::InstructionRecord> rows1, rows2;
  std::unique_ptr<KSPUDisasmLib::KSPUTableSet> mode1, mode2;
  KSPUDisasmLib::KspuTables tables;
};

inline void addKspuRows(std::vector<KSPUDisasmLib::InstructionRecord>& rows, int mode, std::mt19937_64& random) {
  struct Mix {
    std::uint32_t kind, bits, count;
  };
  // Mode 1 adds 566 rows and mode 2 adds 1515. bits is each row's width, 64 for full-width rows.
  const std::vector<Mix> mix =
      mode == 1 ? std::vector<Mix>{{1, 15, 47}, {2, 15, 59}, {3, 64, 46}, {4, 64, 36}, {5, 25, 332}, {6, 1, 2},
                                   {7, 1, 2},   {8, 1, 2},   {9, 4, 15},  {10, 1, 2},  {11, 7, 13},  {12, 3, 8},
                                   {20, 64, 1}, {21, 64, 1}}
                : std::vector<Mix>{{1, 19, 40}, {2, 17, 95}, {3, 64, 148}, {4, 64, 799}, {5, 29, 379}, {6, 1, 2},
                                   {7, 1, 2},   {8, 1, 2},   {9, 4, 14},   {9, 3, 1},    {13, 1, 2},   {14, 1, 2},
                                   {15, 7, 13}, {16, 3, 8},  {17, 3, 7},   {21, 64, 1}};
  const std::string gp = kspuField(mode, mode == 1 ? "GP" : "GX", range(3, 0));
  const std::string im = kspuField(mode, mode == 1 ? "IM16" : "Iu16", range(19, 4));
  // IDs restart for each mode; the mode number in the name keeps the names distinct.
  std::uint32_t id = 0;
  for (const Mix& m : mix) {
    for (std::uint32_t n = 0; n < m.count; ++n) {
      std::uint64_t mask, value;
      if (m.bits == 64) {
        // Full-width opcodes in the top byte, clear of the format words' patterns.
        const std::uint64_t top = mode == 1 ? ((random() & 0xC0) | (random() % 3 == 0 ? 0 : 0x08 + (random() & 7)))
                                            : ((random() % 2 ? 0x40 : 0x00) | (random() & 0x1F));
        const unsigned shift = mode == 1 ? 48 : 56;
        // The top byte is bits 48 to 55 in mode 1 and bits 56 to 63 in mode 2. random() & random()
        // keeps each of bits 20 to 23 in the mask with a chance of one in four.
        mask = (std::uint64_t{0xFF} << shift) | (random() & random() & 0xF00000);
        value = (top << shift) | (random() & mask & 0xF00000);
      } else {
        // The top opcode_bits of the width are always matched: for a 15-bit row the mask starts as
        // 0x7FC0, for a 1-bit row as 1. Sparse random bits are added next, and value stays inside
        // the mask.
        const std::uint32_t opcode_bits = std::min<std::uint32_t>(m.bits, 9);
        const std::uint64_t limit = (std::uint64_t{1} << m.bits) - 1;
        mask = (limit >> (m.bits - opcode_bits)) << (m.bits - opcode_bits);
        mask |= random() & random() & limit;
        value = random() & mask;
      }
      const bool operands = m.bits >= 16;
      rows.push_back(kspuRow(keep("syn" + std::to_string(mode) + "_" + std::to_string(id++)),
                             operands ? "synCOND GP, IM16" : "syn", m.bits, m.kind, m.kind == 4 ? 0x4 : 0,
                             operands ? std::vector<std::pair<const char*, std::string>>{{"GP", gp}, {"IM16", im}}
                                      : std::vector<std::pair<const char*, std::string>>{},
                             value, mask));
    }
  }
}

inline const SyntheticKspu& syntheticKspu() {
  static const SyntheticKspu synthetic = [] {
    SyntheticKspu s;
    // One engine serves both modes, so mode 2's rows depend on mode 1's draws, and the call order
    // must stay as it is.
    std::mt19937_64 random(577);
    s.rows1.assign(KSPUDisasmLib::kKspuMode1InstructionTable,
                   KSPUDisasmLib::kKspuMode1InstructionTable + KSPUDisasmLib::kKspuMode1InstructionRowCount);
    s.rows2.assign(KSPUDisasmLib::kKspuMode2InstructionTable,
                   KSPUDisasmLib::kKspuMode2InstructionTable + KSPUDisasmLib::kKspuMode2InstructionRowCount);
    addKspuRows(s.rows1, 1, random);
    addKspuRows(s.rows2, 2, random);
    s.mode1 = std::make_unique<KSPUDisasmLib::KSPUTableSet>(s.rows1.data(), s.rows1.size(),
                                                            KSPUDisasmLib::kKspuMode1FieldTable,
                                                            KSPUDisasmLib::kKspuMode1FieldRowCount);
    s.mode2 = std::make_unique<KSPUDisasmLib::KSPUTableSet>(s.rows2.data(), s.rows2.size(),
                                                            KSPUDisasmLib::kKspuMode2FieldTable,
                                                            KSPUDisasmLib::kKspuMode2FieldRowCount);
    s.tables = KSPUDisasmLib::KspuTables{s.mode1.get(), s.mode2.get()};
    return s;
  }();
  return synthetic;
}

// Code words for one generation: half are scalar pairs (format words with two scalar slots), a third of the rest
// full-width rows, the others random words.
inline std::vector<std::uint8_t> syntheticKspuCode(int mode, std::size_t words) {
  const SyntheticKspu& s = syntheticKspu();
  const auto& rows = mode == 1 ? s.rows1 : s.rows2;
  std::vector<const KSPUDisasmLib::InstructionRecord*> scalars, full;
  for (const auto& row : rows) {
    // Both mixes add kind 5 rows and kind 3 and 4 rows, so neither list is empty when picked from
    // below. Kind 5 rows named null are left out.
    if (row.kind == 5 && std::string(row.name) != "null") scalars.push_back(&row);
    if (row.kind == 3 || row.kind == 4) full.push_back(&row);
  }
  // Seeded by mode, so each mode's code repeats across runs.
  std::mt19937_64 random(mode);
  const auto fill = [&random](const KSPUDisasmLib::InstructionRecord& row) {
    // A full 64-bit limit is written out directly, because shifting by 64 is undefined.
    const std::uint64_t limit = row.bit_length == 64 ? ~0ull : (std::uint64_t{1} << row.bit_length) - 1;
    return (row.match_value | (random() & ~row.match_mask)) & limit;
  };
  std::vector<std::uint8_t> code;
  for (std::size_t n = 0; n < words; ++n) {
    std::uint64_t word;
    // Picks 0 to 2 make a scalar pair (half the words), 3 and 4 a full-width row, and 5 a random
    // word (one in six).
    const int pick = static_cast<int>(random() % 6);
    if (pick < 3) {
      const std::uint64_t high = fill(*scalars[random() % scalars.size()]);
      const std::uint64_t low = fill(*scalars[random() % scalars.size()]);
      word = mode == 1 ? kspuPair1(random() % 4, high, low, random() % 4)
                       : kspuPair2(random() % 2, random() % 2, high, low, random() % 4);
    } else if (pick < 5) {
      word = fill(*full[random() % full.size()]);
    } else {
      word = random();
    }
    const std::vector<std::uint8_t> bytes = wordBytes(word);
    code.insert(code.end(), bytes.begin(), bytes.end());
  }
  return code;
}

}  // namespace dsp_test
