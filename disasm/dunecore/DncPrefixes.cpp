/*
 * Finishes a decoded execution set once its words are known. It optionally runs each instruction's
 * operand handler, gives every instruction a slot, then applies what the first word's prefix kind
 * encodes. Slots 2 to 6 are the prefix kinds themselves, 8 and 9 the address units and 10 to 13
 * the data units. Architectures 3 and up use assign_slots_late, which can fail; earlier ones use a
 * fixed mapping by word position. The prefix then adds loop marks to the set and condition codes
 * to its words, or register extension, which dnc_extend_agu and dnc_extend_dalu perform by
 * shifting register element values by 8.
 */
#include "disasm/dunecore/DncPrefixes.h"

#include <cstdio>
#include <string_view>

#include "disasm/dunecore/DncHandlers.h"

namespace DNCDisasmLib {
namespace {

constexpr std::int32_t kRegisterD8 = 17;
constexpr std::int32_t kRegisterD15 = 24;
constexpr std::int32_t kFirstMac2Mnemonic = 351;  // "mac2aassr" to "mac2saasi"
constexpr std::int32_t kLastMac2Mnemonic = 358;
// Instruction flag set by the loop-mark word's handler; it lets a word in a prefix slot still take
// condition codes.
constexpr std::uint32_t kLoopMarkWord = 0x4;
// Set on a doen instruction by dnc_extend_agu when extension bit 1 applies on architectures 4 and
// 5.
constexpr std::uint32_t kDoenm = 0x20000;

const DncInstructionDescriptor& descriptor(const DncDecodedInstruction& i) { return kDncInstructionDescriptors[i.id]; }
// Slots 2 to 6 are exactly those both slot assigners give to prefix kinds.
bool is_prefix_slot(std::int32_t slot) { return slot >= 2 && slot <= 6; }
bool bit(std::uint8_t byte, int n) { return (byte >> n & 1u) != 0; }
// Only architectures 4 and 5 count here, while assign_slots_late already runs from architecture 3,
// so architecture 3 gets late slots but the early prefix interpretation.
bool late_version(const DncLibraryContext& c) { return c.architecture == 4 || c.architecture == 5; }

// Loop marks from bits 4 and 3 of the prefix's second byte.
std::uint32_t loop_marks(std::uint8_t b1, bool msi_form) {
  const bool b4 = bit(b1, 4), b3 = bit(b1, 3);
  // Two-bit form: for example b1 = 0x18 sets both bits and yields 3.
  if (!msi_form) return (b4 ? 0x2u : 0u) | (b3 ? 0x1u : 0u);
  // The alternate form returns exactly one of four values, so even with both bits clear the set
  // still gets a mark.
  if (b4 && b3) return 0xC000;
  if (b4) return 0x10000;
  if (b3) return 0x4000;
  return 0x8000;
}

bool has_register(const DncOperand& operand) {
  for (const DncOperandElement& e : operand.elements)
    if (e.kind == 1) return true;
  return false;
}

void move_registers(DncOperand& operand) {
  // Every register element of the operand moves, not only the first.
  for (DncOperandElement& e : operand.elements)
    if (e.kind == 1) e.value += 8;
}

// Whether an instruction takes condition codes: every non-prefix word and the loop-mark word.
bool takes_conditions(const DncDecodedInstruction& i) {
  return !is_prefix_slot(i.slot) || (i.flags & kLoopMarkWord) != 0;
}

// Slots for versions 3-5: units by word position first, then the remaining data-unit instructions in order.
bool assign_slots_late(DncExecutionSet& set) {
  bool agu_reserved[2] = {false, false};
  bool conflict = false;
  bool dalu_taken[4] = {false, false, false, false};
  DncDecodedInstruction* remembered = nullptr;
  // s is the instruction's byte offset in the set; s / 2 is its word index.
  std::int32_t s = 0;
  for (DncDecodedInstruction& i : set.items) {
    const DncInstructionDescriptor& d = descriptor(i);
    if (d.kind >= 2 && d.kind <= 6) {
      i.slot = d.kind;
    } else if (d.kind == kDncKindAddressUnit) {
      // The unit is the parity of the word index; address-unit words at byte offsets 0 and 4
      // (words 0 and 2) both map to unit 0 and raise the conflict.
      const int unit = (s / 2) & 1;
      if (agu_reserved[unit]) conflict = true;
      agu_reserved[unit] = true;
    } else if (d.kind == kDncKindDataUnit) {
      // For example s = 6 gives word 3, q = 3 and slot 13. Among q == 0 words the first takes slot
      // 10. One at offset 8 is remembered, so that a later one at offset 16 takes slot 10 and
      // sends it back to slot 0 for the second pass.
      const int q = (s / 2) % 4;
      if (q == 0) {
        if (!dalu_taken[0]) {
          i.slot = 10;
          dalu_taken[0] = true;
          if (s == 8) remembered = &i;
        } else if (s == 16) {
          i.slot = 10;
          if (remembered != nullptr) remembered->slot = 0;
        }
      } else if (!dalu_taken[q]) {
        i.slot = 10 + q;
        dalu_taken[q] = true;
      }
    }
    s += d.length;
  }
  s = 0;
  int last_given = -1;
  for (DncDecodedInstruction& i : set.items) {
    const DncInstructionDescriptor& d = descriptor(i);
    if (d.kind == kDncKindAddressUnit) {
      const int word = s / 2;
      // With a conflict, words 0 and 2 get slots 8 and 9; without one, word parity alone decides,
      // so words 0 and 1 get 8 and 9.
      i.slot = conflict ? ((word % 4 == 0 || word % 4 == 3) ? 8 : 9) : 8 + (word & 1);
    } else if (d.kind == kDncKindDataUnit && i.slot == 0) {
      // The search starts after the unit last given in this pass, so a lower free unit is skipped
      // once a higher one was given; running past unit 3 fails the whole assignment.
      int unit = last_given + 1;
      while (unit <= 3 && dalu_taken[unit]) ++unit;
      if (unit > 3) return false;
      i.slot = 10 + unit;
      dalu_taken[unit] = true;
      last_given = unit;
    }
    s += d.length;
  }
  return true;
}

// Fixed mapping with no conflict checks: a data-unit instruction at byte offset 10 is word 5 and
// gets slot 10 + 1 = 11.
void assign_slots_early(DncExecutionSet& set) {
  std::int32_t s = 0;
  for (DncDecodedInstruction& i : set.items) {
    const DncInstructionDescriptor& d = descriptor(i);
    if (d.kind >= 2 && d.kind <= 6) i.slot = d.kind;
    if (d.kind == kDncKindAddressUnit) i.slot = 8 + ((s / 2) & 1);
    if (d.kind == kDncKindDataUnit) i.slot = 10 + ((s / 2) % 4);
    s += d.length;
  }
}

// The register-extension bits of a two-word prefix for one slot, or 0.
void extend_by_slot(DncDecodedInstruction& i, const std::uint8_t* b, bool two_dalu, const DncLibraryContext& context) {
  std::uint32_t bits = 0;
  switch (i.slot) {
    // Address-unit slots take their two bits from bytes 1 and 2: slot 9 uses bit 0 of byte 2 as
    // value 2 and bit 6 of byte 1 as value 1.
    case 8: bits = (bit(b[1], 7) ? 2u : 0u) | (bit(b[1], 5) ? 1u : 0u); break;
    case 9: bits = (bit(b[2], 0) ? 2u : 0u) | (bit(b[1], 6) ? 1u : 0u); break;
    default: break;
  }
  if (i.slot == 8 || i.slot == 9) {
    if (bits != 0) dnc_extend_agu(i, bits, context);
    return;
  }
  // With two data units, slots 10 and 12 share one bit triple and slots 11 and 13 another; the
  // prefix's own slot 4 or 6 matches nothing, so bits stay 0.
  if (two_dalu) {
    if (i.slot == 10 || i.slot == 12)
      bits = (bit(b[2], 3) ? 4u : 0u) | (bit(b[2], 1) ? 2u : 0u) | (bit(b[3], 6) ? 1u : 0u);
    else if (i.slot == 11 || i.slot == 13)
      bits = (bit(b[2], 4) ? 4u : 0u) | (bit(b[2], 2) ? 2u : 0u) | (bit(b[3], 7) ? 1u : 0u);
  } else if (i.slot >= 10 && i.slot <= 13) {
    const int u = i.slot - 10;
    // For slot 12, u = 2 reads bit 3 of byte 2, then bits 6 and 2 of byte 3.
    bits = (bit(b[2], 1 + u) ? 4u : 0u) | (bit(b[3], 4 + u) ? 2u : 0u) | (bit(b[3], u) ? 1u : 0u);
  }
  if (bits != 0) dnc_extend_dalu(i, bits);
}

void apply_high_register_prefix(DncExecutionSet& set, DncLibraryContext& context) {
  const std::uint8_t b1 = set.items[0].bytes[1];
  // p1 packs bits 4, 2 and 0 of the first word's second byte; p2 uses bits 3 and 1 only to decide
  // whether anything applies.
  const std::uint32_t p1 = (bit(b1, 4) ? 4u : 0u) | (bit(b1, 2) ? 2u : 0u) | (bit(b1, 0) ? 1u : 0u);
  const std::uint32_t p2 = (bit(b1, 3) ? 4u : 0u) | (bit(b1, 1) ? 2u : 0u);
  // Item 1 gets p1. Then the first of items 2 and 3 with a nonzero slot gets p2, and the loop
  // stops there even when p2 is 0.
  for (std::size_t n = 1; n < set.items.size() && n <= 3; ++n) {
    DncDecodedInstruction& i = set.items[n];
    if (n == 1) {
      if (p1 == 0) continue;
      if (i.slot == 8 || i.slot == 9)
        dnc_extend_agu(i, (bit(b1, 4) ? 2u : 0u) | (bit(b1, 0) ? 1u : 0u), context);
      else
        dnc_extend_dalu(i, p1);
      continue;
    }
    if (i.slot == 0) continue;
    if (p2 != 0) {
      if (i.slot == 8 || i.slot == 9)
        dnc_extend_agu(i, (bit(b1, 3) ? 2u : 0u) | (bit(b1, 1) ? 1u : 0u), context);
      else if (i.slot >= 10 && i.slot <= 13)
        dnc_extend_dalu(i, (bit(b1, 3) ? 4u : 0u) | (bit(b1, 1) ? 1u : 0u));
      else
        dnc_set_error_at(context, "Invalid prefix position at Pc = %08lX\n", set.address);
    }
    break;
  }
}

}  // namespace

void dnc_extend_agu(DncDecodedInstruction& instruction, std::uint32_t bits, const DncLibraryContext& context) {
  const std::string_view mnemonic = kDncMnemonicNames[descriptor(instruction).mnemonic];
  // On architecture 5 these two mnemonics move registers 17 to 24 down by 8 rather than up.
  const bool moves_down = context.architecture == 5 && (mnemonic == "moverl.4f" || mnemonic == "moverh.4f");
  for (DncOperand& operand : instruction.operands) {
    for (DncOperandElement& e : operand.elements) {
      if (e.kind != 1) continue;
      // Bit 0 counts when bank_tag bit 1 is set and bit 1 when bank_tag bit 0 is set; bits 3 with
      // bank_tag 3 give two moves, +16 in total.
      const int moves = ((bits & 1u) && (e.bank_tag & 0x2u) ? 1 : 0) + ((bits & 2u) && (e.bank_tag & 0x1u) ? 1 : 0);
      for (int m = 0; m < moves; ++m) {
        if (moves_down && e.value >= kRegisterD8 && e.value <= kRegisterD15)
          e.value -= 8;
        else
          e.value += 8;
      }
    }
  }
  if (late_version(context) && mnemonic == "doen" && (bits & 2u)) instruction.flags |= kDoenm;
}

void dnc_extend_dalu(DncDecodedInstruction& instruction, std::uint32_t bits) {
  // Collects, in operand order, each operand that holds at least one kind-1 element.
  DncOperand* registers[kDncMaxOperands];
  std::size_t n = 0;
  for (DncOperand& operand : instruction.operands)
    if (has_register(operand)) registers[n++] = &operand;
  const auto pick = [&](std::size_t index, std::uint32_t mask) {
    if (bits & mask) move_registers(*registers[index]);
  };
  const std::int32_t mnemonic = descriptor(instruction).mnemonic;
  // The bit an operand tests depends on how many register operands there are: with two, bit 4
  // moves the first and bit 1 the second.
  if (n == 1) {
    pick(0, 1);
  } else if (n == 2) {
    pick(0, 4);
    pick(1, 1);
  } else if (n == 3) {
    pick(0, 2);
    pick(1, 4);
    pick(2, 1);
  } else if (n == 4 && mnemonic >= kFirstMac2Mnemonic && mnemonic <= kLastMac2Mnemonic) {
    std::int32_t first = 0;
    for (const DncOperandElement& e : registers[0]->elements)
      if (e.kind == 1) {
        first = e.value;
        break;
      }
    // The first register element of the first register operand decides: below 17 operands 0, 1 and
    // 3 can move, otherwise only 2 and 3.
    if (first < kRegisterD8) {
      pick(0, 2);
      pick(1, 4);
      pick(3, 1);
    } else {
      pick(2, 4);
      pick(3, 1);
    }
  }
}

void dnc_apply_ccc(DncExecutionSet& set, std::uint32_t ccc, DncLibraryContext& context) {
  // Codes 4 and 5 are valid only on architectures 4 and 5; otherwise an error is set and no word
  // gets conditions.
  if (!late_version(context) && (ccc == 4 || ccc == 5)) {
    dnc_set_error_at(context, "Error interpretting ccc field at Pc = %08lX\n", set.address);
    return;
  }
  if (ccc == 4) return;
  if (ccc == 5) ccc = 1;
  std::int32_t offset = 0;
  for (DncDecodedInstruction& i : set.items) {
    const std::int32_t length = descriptor(i).length;
    if (takes_conditions(i)) {
      // offset includes every item's length, the prefix too. From architecture 3, side A is an
      // even word index; before that it is slots 8, 10 and 12.
      const bool side_a = context.architecture >= 3 ? ((offset / 2) % 2 == 0)
                                                    : (i.slot == 8 || i.slot == 10 || i.slot == 12);
      const bool loop_word = (i.flags & kLoopMarkWord) != 0;
      switch (ccc) {
        // Codes 2 and 3 give every eligible word the same code. Codes 1, 6 and 7 split side A from
        // the rest, and a loop-mark word off side A gets both 1 and 2.
        case 1:
          if (side_a) i.conditions.push_back(1);
          else if (loop_word) i.conditions.insert(i.conditions.end(), {1, 2});
          else i.conditions.push_back(2);
          break;
        case 2: i.conditions.push_back(1); break;
        case 3: i.conditions.push_back(2); break;
        case 6:
        case 7:
          if (side_a) i.conditions.push_back(ccc == 6 ? 1 : 2);
          else if (loop_word) i.conditions.insert(i.conditions.end(), {1, 2});
          else i.conditions.push_back(3);
          break;
        default: break;
      }
    }
    offset += length;
  }
}

void dnc_apply_ccc_alt(DncExecutionSet& set, std::uint32_t ccc) {
  // Codes for even and odd word indexes.
  static const std::int32_t codes[8][2] = {{3, 1}, {2, 3}, {1, 3}, {2, 2}, {3, 1}, {2, 1}, {1, 1}, {2, 1}};
  std::int32_t offset = 0;
  for (DncDecodedInstruction& i : set.items) {
    // ccc & 7 selects the row and the word parity the column; unlike dnc_apply_ccc there is no
    // architecture check, and code 0 has a row too.
    if (takes_conditions(i)) i.conditions.push_back(codes[ccc & 7][(offset / 2) % 2]);
    offset += descriptor(i).length;
  }
}

void dnc_apply_prefixes(DncExecutionSet& set, DncLibraryContext& context, bool run_handlers) {
  if (run_handlers) {
    for (DncDecodedInstruction& i : set.items) {
      dnc_run_handler(i, context);
      // Stops at the first handler that leaves an error, before any slot is assigned.
      if (dnc_error(context) != 0) return;
    }
  }
  if (set.items.empty()) return;
  if (context.architecture >= 3) {
    // A failed late assignment returns without applying the prefix and without setting an error
    // here.
    if (!assign_slots_late(set)) return;
  } else {
    assign_slots_early(set);
  }
  const DncDecodedInstruction& first = set.items[0];
  const std::uint8_t* b = first.bytes;
  const std::uint32_t ccc = b[1] & 7u;
  const bool late = late_version(context);
  switch (descriptor(first).kind) {
    case 2:
      // Kind 2 uses the alternate loop-mark form only for codes 4 and 5 on architectures 4 and 5.
      set.flags |= loop_marks(b[1], late && (ccc == 4 || ccc == 5));
      if (ccc != 0) dnc_apply_ccc(set, ccc, context);
      break;
    case 3:
      apply_high_register_prefix(set, context);
      break;
    case 4:
    case 6: {
      const bool two_dalu = descriptor(first).kind == 6;
      // t is bit 4 of byte 0 on architectures 4 and 5 and always true earlier; for example late, t
      // false and ccc 2 give msi true.
      const bool t = late ? bit(b[0], 4) : true;
      const bool msi = t ? (late && (ccc == 4 || ccc == 5)) : !(ccc == 4 || ccc == 5);
      // The two-data-unit kind uses the two-bit loop marks on early architectures whatever msi
      // says.
      set.flags |= loop_marks(b[1], two_dalu && !late ? false : msi);
      if (two_dalu) {
        if (ccc != 0) {
          if (!late && (ccc == 4 || ccc == 5))
            dnc_set_error_at(context, "Error interpreting ccc field at Pc = %08lX\n", set.address);
          else
            dnc_apply_ccc(set, ccc, context);
        }
      } else if (ccc != 0 || !t) {
        if (late) {
          if (t) dnc_apply_ccc(set, ccc, context);
          else dnc_apply_ccc_alt(set, ccc);
        } else {
          dnc_apply_ccc(set, ccc, context);
        }
      }
      // An error from the condition step skips register extension.
      if (dnc_error(context) != 0) return;
      for (DncDecodedInstruction& i : set.items) extend_by_slot(i, b, two_dalu, context);
      break;
    }
    default:
      break;
  }
}

}  // namespace DNCDisasmLib
