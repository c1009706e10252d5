#pragma once
// Row layout and lookup of the classic Power instruction tables. The rows themselves are generated
// (PowerClassicTables.cpp); every table is sorted by key and searched by binary search.
#include <cstddef>
#include <cstdint>

namespace vexaov {
namespace disasm {

// Row attribute bits: 64-bit only; supervisor and optional marks (copied into the result word); conditional select
// (copied by the floating-point family only).
constexpr std::uint64_t kPowerAttribute64Bit = 1ull << 62;
constexpr std::uint64_t kPowerAttributeCopied = 0x0006;
constexpr std::uint64_t kPowerAttributeSelect = 0x2000;

struct PowerTableRow {
  std::uint32_t key;        // extended opcode, or the primary opcode in the by-opcode table
  std::int16_t form;        // operand form, read by the family that owns the table
  const char* name;         // mnemonic
  std::uint64_t features;   // feature bits of the cores that implement the instruction
  std::uint64_t attributes;
};

// Key 0, form 23, name "?????", no features: fails every feature test.
extern const PowerTableRow kPowerRowNotFound;

struct PowerTable {
  const PowerTableRow* rows;
  std::size_t count;
  // The row with `key`, or kPowerRowNotFound.
  const PowerTableRow& find(std::uint32_t key) const;
};

enum PowerPrimary63Target : std::uint8_t { kPrimary63ToXForm, kPrimary63ToMtfsf };

struct PowerDispatchPair {
  std::uint32_t key;
  PowerPrimary63Target target;
};

// One decoder build's tables.
struct PowerTableSet {
  const PowerTableRow* byOpcode;  // 64 rows indexed by primary opcode; null name: no row
  PowerTable primary19;
  PowerTable primary31;
  PowerTable xoForm;
  PowerTable extendedStorage;
  PowerTable singlePrecision;
  PowerTable doubleAForm;
  PowerTable primary63XForm;
  const PowerDispatchPair* primary63Dispatch;
  std::size_t primary63DispatchCount;
};

const PowerTableSet& standardPowerTables();
// The extended build's ("R310i"): the standard tables with its own primary-31 table.
const PowerTableSet& extendedPowerTables();

}  // namespace disasm
}  // namespace vexaov
