/*
 * Places loop start and end marks on execution sets: in a set's flags, bit 0x40<<k starts loop k
 * and bit 0x400<<k ends it. dnc_check_loops walks the sets in order and collects in c the loops
 * opened by doen or doensh (bit 2<<k, plus 0x1 for a short loop). For each set it also marks the
 * dosetup targets through dnc_mark_loop_starts, then turns the set's lpmark bits into marks for
 * the highest open loop. A resolved loop is then removed from c. Errors are recorded with code 3;
 * index and lpmark errors stop the walk, while dosetup errors do not.
 */
#include "disasm/dunecore/DncLoops.h"

#include <cstdio>

namespace DNCDisasmLib {
namespace {

constexpr std::int32_t kMnemonicDoen = 109;
constexpr std::int32_t kMnemonicDosetup = 159;
constexpr std::int32_t kMnemonicDoensh = 164;
constexpr std::uint32_t kShortLoop = 0x1;
// These mark bits lie outside the 0x40..0x2000 range used by the start and end marks, so the two
// kinds never collide in flags.
constexpr std::uint32_t kLpmarka = 0x1, kLpmarkb = 0x2, kLpmarkm = 0x4000, kLpmarki = 0x10000;

std::int32_t mnemonic(const DncDecodedInstruction& i) { return kDncInstructionDescriptors[i.id].mnemonic; }

// The loop number of a loop instruction: the first number of its first operand (the operand opens with the
// character that joins the number to the mnemonic).
std::int32_t loop_index(const DncDecodedInstruction& i) {
  if (i.operands.empty()) return -1;
  for (const DncOperandElement& e : i.operands.front().elements)
    if (e.kind != 6) return e.value;
  // A loop instruction without a number gives -1, which its callers report as an invalid index.
  return -1;
}

// The highest loop (0-3) enabled in c, up to `limit`, or -1.
int highest_loop(std::uint32_t c, int limit = 3) {
  for (int k = limit; k >= 0; --k)
    if (c & (2u << k)) return k;
  return -1;
}

}  // namespace

void dnc_mark_loop_starts(const DncExecutionSet& set, DncLibraryContext& context) {
  for (const DncDecodedInstruction& i : set.items) {
    if (mnemonic(i) != kMnemonicDosetup) continue;
    const std::int32_t k = loop_index(i);
    if (k < 0 || k > 3) {
      dnc_set_error(context, 3, "Invalid index for dosetup instruction\n");
      continue;
    }
    // A dosetup with fewer than two operands marks nothing and records no error.
    if (i.operands.size() < 2) continue;
    const std::uint32_t target = i.operands[1].target;
    bool found = false;
    // Every set is searched, earlier ones too, and only the first non-data set at the target
    // address is marked.
    for (DncExecutionSet& other : context.sets) {
      if (other.address != target || other.position == kDncDataWordPosition) continue;
      other.flags |= 0x40u << k;
      found = true;
      break;
    }
    // Recorded without stopping, so later dosetups are still processed.
    if (!found) dnc_set_error(context, 3, "Address in dosetup doesn't have an associated instruction\n");
  }
}

void dnc_check_loops(DncLibraryContext& context) {
  std::uint32_t c = 0;
  auto& sets = context.sets;
  for (std::size_t s = 0; s < sets.size(); ++s) {
    DncExecutionSet& set = sets[s];
    if (set.position == kDncDataWordPosition) continue;
    for (const DncDecodedInstruction& i : set.items) {
      const std::int32_t m = mnemonic(i);
      if (m != kMnemonicDoen && m != kMnemonicDoensh) continue;
      const std::int32_t k = loop_index(i);
      if (k < 0 || k > 3) {
        dnc_set_error(context, 3, m == kMnemonicDoen ? "Invalid index for doen instruction\n"
                                                     : "Invalid index for doensh instruction\n");
        // Stops the whole walk, so later sets get no loop marks.
        return;
      }
      // A set's own doen or doensh counts as open before that set's marks are resolved.
      c |= 2u << k;
      if (m == kMnemonicDoensh) c |= kShortLoop;
    }
    dnc_mark_loop_starts(set, context);
    const std::uint32_t marks = set.flags;
    // Sets without lpmark bits are done here, once their dosetups have been handled.
    if ((marks & (kLpmarka | kLpmarkb | kLpmarki | kLpmarkm)) == 0) continue;
    DncExecutionSet* next = s + 1 < sets.size() ? &sets[s + 1] : nullptr;
    DncExecutionSet* after_next = s + 2 < sets.size() ? &sets[s + 2] : nullptr;
    // lpmarki is treated like lpmarkb.
    const bool b_like = (marks & (kLpmarkb | kLpmarki)) != 0;
    if (c & kShortLoop) {
      const int k = highest_loop(c);
      // lpmarkb without lpmarka: this set starts the short loop k and the next set ends it.
      if (b_like && (marks & kLpmarka) == 0) {
        if (k < 0)
          return dnc_set_error_at(context, "Cannot determine a valid doensh for lpmarkb at %08lX\n", set.address);
        if (next == nullptr) return dnc_set_error(context, 3, "Lpmarkb on last VLES\n");
        set.flags |= 0x40u << k;
        next->flags |= 0x400u << k;
      } else if (marks & kLpmarka) {
        if (k < 0)
          return dnc_set_error_at(context, "Cannot determine a valid doensh for lpmarka at %08lX\n", set.address);
        // lpmarka: the short loop starts and ends in this same set.
        set.flags |= (0x40u << k) | (0x400u << k);
        if (marks & (kLpmarkb | kLpmarki | kLpmarkm)) {
          // The outer loop is the next highest open one within 0-2; e.g. c = 0x15 (short loop,
          // loops 1 and 3 open) gives k = 3 and outer = 1.
          const int outer = highest_loop(c & ~(2u << k), 2);
          if (outer < 0)
            return dnc_set_error_at(context, "Cannot determine a valid doen for lpmarka and lpmarkb at %08lX\n",
                            set.address);
          if (after_next == nullptr) return dnc_set_error(context, 3, "Lpmarkb on last 2 VLESs\n");
          after_next->flags |= 0x400u << outer;
        }
      }
      // This runs even when neither branch above marked anything, e.g. when the marks hold only
      // lpmarkm.
      if (k >= 0) c &= ~(2u << k);
      c &= ~kShortLoop;
    } else if (marks & (kLpmarkb | kLpmarki | kLpmarkm)) {
      const int k = highest_loop(c);
      if (k < 0)
        return dnc_set_error_at(context, "Cannot determine a valid doen for lpmarkb at %08lX\n", set.address);
      if (after_next == nullptr) return dnc_set_error(context, 3, "Lpmarkb on last 2 VLESs\n");
      // The end of an ordinary loop goes on the set two places after this one.
      after_next->flags |= 0x400u << k;
      c &= ~(2u << k);
    }
  }
}

}  // namespace DNCDisasmLib
