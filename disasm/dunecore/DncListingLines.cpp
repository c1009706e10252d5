#include <cstdio>

#include "disasm/dunecore/DncListing.h"

// The optional lines around a listed set (address, bytes, loop starts and ends) and the reordered listing.
namespace DNCDisasmLib {
namespace {

constexpr const char* kLineStart = "          \t";

}  // namespace

// Loop start (marks 0x40 << k) or end (0x400 << k) lines of a set.
void dnc_loop_lines(const DncExecutionSet& set, std::uint32_t first_mark, const char* word,
                    DncLibraryContext& context) {
  std::string& text = context.loop_line;
  text.clear();
  for (int k = 0; k < 4; ++k) {
    if ((set.flags & (first_mark << k)) == 0) continue;
    if (context.compact_listing) {
      text += ' ';
    } else {
      text += kLineStart;
      if (context.in_brackets) text += "  ";
    }
    text += word;
    text += static_cast<char>('0' + k);
    text += context.compact_listing ? ' ' : '\n';
  }
  dnc_out(text, context);
}

void dnc_address_line(std::uint32_t address, DncLibraryContext& context) {
  char text[24];
  std::snprintf(text, sizeof text, ";%08lx:\n", static_cast<unsigned long>(address));
  dnc_out(text, context);
}

void dnc_byte_line(const DncExecutionSet& set, DncLibraryContext& context) {
  std::string& text = context.loop_line;
  text.assign("\t ");
  char word[8];
  for (const DncDecodedInstruction& i : set.items) {
    const std::int32_t length = kDncInstructionDescriptors[i.id].length;
    if (length % 2 != 0) {
      for (std::int32_t k = 0; k < length; ++k) {
        std::snprintf(word, sizeof word, "%02X ", i.bytes[k]);
        text += word;
      }
    } else {
      for (std::int32_t k = 0; k + 1 < length; k += 2) {
        std::snprintf(word, sizeof word, "%02X%02X ", i.bytes[k], i.bytes[k + 1]);
        text += word;
      }
    }
  }
  text += '\n';
  dnc_out(text, context);
}

void dnc_reorder_set(DncExecutionSet& set, std::uint32_t order) {
  const auto prefix = [](const DncDecodedInstruction& i) { return i.slot >= 2 && i.slot <= 6; };
  const auto unit_rank = [](const DncDecodedInstruction& i) {
    if (i.slot == 1 || (i.slot >= 10 && i.slot <= 13)) return 0;
    if (i.slot >= 7 && i.slot <= 9) return 1;
    return 2;
  };
  const auto group = [](const DncDecodedInstruction& i) {
    if (i.conditions.empty()) return 2;
    return i.conditions.front() == 1 ? 0 : i.conditions.front() == 2 ? 1 : 2;
  };
  std::int32_t next = 0;
  std::size_t opening = 0;
  for (; opening < set.items.size() && prefix(set.items[opening]); ++opening)
    set.items[opening].listing_position = next++;
  // Three groups by first condition; with order 1 each ordered by unit within. Prefix words inside the set stay
  // with the last group, so that every instruction is listed.
  for (int g = 0; g < 3; ++g) {
    for (int rank = 0; rank < 3; ++rank) {
      for (std::size_t x = opening; x < set.items.size(); ++x) {
        DncDecodedInstruction& i = set.items[x];
        if (group(i) != g || (order == 1 && unit_rank(i) != rank)) continue;
        i.listing_position = next++;
      }
      if (order != 1) break;
    }
  }
}

}  // namespace DNCDisasmLib
