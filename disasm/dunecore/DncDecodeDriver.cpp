/*
 * Groups instructions into execution sets. The driver narrows one instruction at a time from the
 * window, and dnc_set_boundary decides whether it is refused, joins the set or closes it. Accepted
 * instructions queue in context.pending. The announced length, mode bits, grouping mode and unit
 * counters persist in the context between instructions and are cleared when a set completes. A
 * complete set advances the program counter and then gets prefixes, names, symbols and statistics
 * in that order; an incomplete one becomes a two-byte data word.
 */
#include "disasm/dunecore/DncDecodeDriver.h"

#include <cstdio>
#include <cstring>

#include "disasm/dunecore/DncNames.h"
#include "disasm/dunecore/DncNarrowing.h"
#include "disasm/dunecore/DncPrefixes.h"

namespace DNCDisasmLib {
namespace {

// Rotates a six-bit value right, with bit 0 moving to bit 5: 0b000001 rotated once gives 0b100000.
std::uint32_t rotate_right_6(std::uint32_t bits, int places) {
  for (int i = 0; i < places; ++i) bits = ((bits & 1u) << 5) | (bits >> 1);
  return bits;
}

bool serial_member(const DncInstructionDescriptor& d, std::uint8_t b0) {
  return (d.encoding_class == 1 || d.encoding_class == 11) && (b0 & 0xC0) == 0;
}

// Bits 1-3 of the first byte give the set length in bytes: b0 = 0x06 gives 3 * 2 + 2 = 8, and the
// range is 2 to 16.
std::int32_t announced_length(std::uint8_t b0) { return ((b0 >> 1) & 7) * 2 + 2; }

bool add_data_word(const std::uint8_t* bytes, std::uint32_t length, DncLibraryContext& context) {
  DncExecutionSet& word = context.sets.emplace_back();
  word.position = kDncDataWordPosition;
  word.address = context.pc;
  for (std::uint32_t i = 0; i < 2 && i < length; ++i) word.bytes[i] = bytes[i];
  context.pc += 2;
  return true;
}

// Advances the program counter over one assembled instruction; with progress lines on, writes the counter to the
// standard error stream every 100 bytes or so.
void advance_pc(std::uint32_t length, DncLibraryContext& context) {
  context.pc += length;
  if (context.progress && context.pc > context.progress_mark + 100) {
    context.progress_mark = context.pc;
    std::fprintf(stderr, "Program Counter = %08lX\n", static_cast<unsigned long>(context.pc));
  }
}

// Counts an assembled set's prefix words, unit instructions and mnemonics (option 5).
void count_set(const DncExecutionSet& set, DncLibraryContext& context) {
  if (!context.statistics_counts) dnc_clear_statistics(context);
  DncStatistics& counts = *context.statistics_counts;
  int data_units = 0, address_units = 0;
  for (const DncDecodedInstruction& i : set.items) {
    if (i.slot >= 2 && i.slot <= 5) ++counts.prefix_words[i.slot - 2];
    if (i.slot == 1 || (i.slot >= 10 && i.slot <= 13)) ++data_units;
    if (i.slot >= 7 && i.slot <= 9) ++address_units;
    if (i.slot < 2 || i.slot > 6) ++counts.mnemonics[kDncInstructionDescriptors[i.id].mnemonic];
  }
  // The limits are checked after the loop, so a rejected set has already added its prefix words
  // and mnemonics but none of the per-set totals.
  if (data_units > 4) return dnc_set_error(context, 5, "Invalid DALU count\n");
  if (address_units > 2) return dnc_set_error(context, 5, "Invalid AGU count\n");
  counts.data_unit_instructions += data_units;
  counts.address_unit_instructions += address_units;
  ++counts.sets_by_data_units[data_units];
  ++counts.sets_by_address_units[address_units];
  ++counts.sets_by_units[data_units][address_units];
}

bool labelled(std::uint32_t address, const DncLibraryContext& context) {
  return !context.symbol_table.items.empty() && !dnc_labels_at(address, context).empty();
}

// Whether an address after `start` and before start + length carries a label.
bool labelled_within(std::uint32_t start, std::uint32_t length, const DncLibraryContext& context) {
  // The start itself is not checked: start 0x100 with length 4 looks at 0x101 to 0x103.
  for (std::uint32_t a = start + 1; a < start + length; ++a)
    if (labelled(a, context)) return true;
  return false;
}

}  // namespace

void dnc_clear_statistics(DncLibraryContext& context) {
  context.statistics_counts = std::make_unique<DncStatistics>();
}

int dnc_mode_bit(const DncLibraryContext& context) {
  const std::int32_t a = context.set_bytes;
  // a / 2 is the word index and (a / 12) * 6 the first word of its group of six, so bit = 5 -
  // (word mod 6); set_bytes 4 gives bit 3, and set_bytes 12 gives bit 5 again.
  const std::int32_t bit = (a / 12) * 6 - a / 2 + 5;
  return static_cast<int>(context.mode_bits >> bit & 1u);
}

int dnc_prefix_length(const DncDecodedInstruction& instruction, DncLibraryContext& context) {
  const DncInstructionDescriptor& d = kDncInstructionDescriptors[instruction.id];
  const std::uint8_t b0 = instruction.bytes[0], b1 = instruction.bytes[1], b3 = instruction.bytes[3];
  // Kind 5 takes the low six bits of byte 1, rotated once in mode 2, twice in mode 4 and otherwise
  // not at all; kind 6 takes byte 3 rotated once.
  if (d.kind == 5)
    context.mode_bits = rotate_right_6(b1 & 0x3Fu, context.set_mode == 2 ? 1 : context.set_mode == 4 ? 2 : 0);
  else if (d.kind == 6)
    context.mode_bits = rotate_right_6(b3 & 0x3Fu, 1);
  // A kind 2 word whose length field and low five bits of byte 1 are both zero falls through to
  // the checks below.
  const bool register_prefix = d.kind == 2 && ((b0 & 0x0E) != 0 || (b1 & 0x1F) != 0);
  if (register_prefix) {
    context.set_length = announced_length(b0);
    return 2;
  }
  if (context.architecture >= 3) {
    if (d.kind == 3 || d.kind == 4 || d.kind == 6) {
      // From version 3 on, a zero length field lets the set run to the 18-byte maximum.
      context.set_length = (b0 & 0x0E) != 0 ? announced_length(b0) : static_cast<std::int32_t>(kDncMaxSetBytes);
      return d.kind;
    }
    if (d.kind == 5 && serial_member(d, b0)) {
      context.set_length = -1;
      return 5;
    }
  } else if (d.kind == 3 || d.kind == 4) {
    context.set_length = announced_length(b0);
    return d.kind;
  }
  if (serial_member(d, b0)) {
    context.set_length = -1;
    return d.kind;
  }
  return 0;
}

int dnc_set_boundary(const DncDecodedInstruction& instruction, DncLibraryContext& context) {
  const DncInstructionDescriptor& d = kDncInstructionDescriptors[instruction.id];
  int mode = context.set_mode;
  const int k = dnc_prefix_length(instruction, context);
  if (k != 0) mode = k;
  // A prefix word that arrives after pending instructions returns 0 before set_bytes or set_mode
  // change.
  if ((k == 2 || k == 3 || k == 4 || k == 6) && !context.pending.empty()) return 0;
  int result;
  // Announced-length grouping: instructions of 2, 4 and 2 bytes against a length of 8 complete the
  // set on the third instruction.
  if (mode == 2 || mode == 4 || ((mode == 3 || mode == 6) && d.kind != 5)) {
    context.set_bytes += d.length;
    result = context.set_bytes >= context.set_length ? 1 : 0;
  } else if (mode == 3 || mode == 6) {
    result = -1;
  } else if (mode == 5 || context.set_length == -1) {
    if (serial_member(d, instruction.bytes[0])) {
      context.set_bytes += d.length;
      result = context.set_length == -1 ? 0 : 1;
    } else {
      result = 1;
    }
  } else {
    result = d.kind == 5 ? -1 : 1;
  }
  // The driver raises these counters only after an instruction is accepted, so this refuses a
  // fifth data-unit or third address-unit instruction in any mode.
  if ((d.kind == kDncKindDataUnit && context.data_unit_count >= 4) ||
      (d.kind == kDncKindAddressUnit && context.address_unit_count >= 2))
    result = -1;
  if (result == 1) {
    context.set_length = 0;
    context.set_bytes = 0;
    context.mode_bits = 0;
    mode = 0;
  }
  context.set_mode = mode;
  return result;
}

std::uint32_t dunecore_decode_driver(const std::uint8_t* bytes, std::uint32_t length, DncLibraryContext& context) {
  if (context.statistics) dnc_clear_statistics(context);
  const DncNarrower& narrower = DncNarrower::for_version(static_cast<int>(context.architecture));
  std::uint32_t position = 0;
  bool complete = false;
  while (!complete) {
    // The mode bit is read before the instruction is added, so it belongs to the word at the
    // current set_bytes.
    const int mode_bit = context.architecture >= 3 ? dnc_mode_bit(context) : 0;
    const DncNarrowResult found = narrower.narrow(bytes + position, length - position, mode_bit);
    if (found.id < 0 || position + static_cast<std::uint32_t>(found.length) > kDncMaxSetBytes) break;
    // With a symbol table, neither an instruction nor a set runs across a labelled address.
    if (labelled_within(context.pc + position, static_cast<std::uint32_t>(found.length), context)) break;
    DncDecodedInstruction instruction;
    instruction.id = found.id;
    instruction.address = context.pc;
    std::memcpy(instruction.bytes, bytes + position, static_cast<std::size_t>(found.length));
    const int boundary = dnc_set_boundary(instruction, context);
    if (boundary < 0 || context.pending.size() >= kDncMaxSetInstructions) break;
    const std::int32_t kind = kDncInstructionDescriptors[found.id].kind;
    if (kind == kDncKindDataUnit) ++context.data_unit_count;
    if (kind == kDncKindAddressUnit) ++context.address_unit_count;
    context.pending.push_back(std::move(instruction));
    position += static_cast<std::uint32_t>(found.length);
    complete = boundary == 1;
    if (!complete && labelled(context.pc + position, context)) break;
  }
  // Whatever was queued is drained, and the first two bytes of the window become a data word, so
  // the caller moves on by 2.
  if (!complete) {
    dnc_drain_pending(context);
    add_data_word(bytes, length, context);
    return 2;
  }
  context.data_unit_count = 0;
  context.address_unit_count = 0;
  DncExecutionSet& set = context.sets.emplace_back();
  set.address = context.pc;
  set.items = std::move(context.pending);
  for (std::size_t i = 0; i < set.items.size(); ++i) {
    set.items[i].position = static_cast<std::int32_t>(i);
    advance_pc(static_cast<std::uint32_t>(kDncInstructionDescriptors[set.items[i].id].length), context);
  }
  dnc_apply_prefixes(set, context);
  // Names and symbols are resolved only when prefix application recorded no error.
  if (dnc_error(context) == 0) {
    dnc_resolve_names(set, context);
    if (context.symbols) dnc_attach_symbols(set, context);
  }
  if (context.statistics && dnc_error(context) == 0) count_set(set, context);
  return dnc_error(context) != 0 ? 0 : position;
}

}  // namespace DNCDisasmLib
