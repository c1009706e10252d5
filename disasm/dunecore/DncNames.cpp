/*
 * Turns the symbol table that the library's user hands over into listing text: names for the
 * addresses that operands refer to, the label items at a set's address, and the symbol lines and
 * comments printed around instructions. Every lookup reads the table stored by
 * dnc_set_symbol_table, and for_items_at binary-searches it only when sorted_symbols is on.
 * dnc_resolve_names fills each operand's symbol and the instruction's comment and comment_symbols,
 * which dnc_comment_text reads later. Demangled text lives in the context's demangle_buffer and
 * demangle_pair, so a returned pointer holds only until the next dnc_demangled_name call on that
 * context.
 */
#include "disasm/dunecore/DncNames.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "disasm/dunecore/DncListing.h"

namespace DNCDisasmLib {
namespace {

// The buffer is zero-filled to this size before each demangler call and then cut at its first zero
// byte.
constexpr std::size_t kDemangleBufferSize = 8000;

// The low four bits are the item type: 2 marks a function, and 3 and 4 are never used as names or
// labels.
int type_of(const DncSymbolItem& item) { return item.info & 0xF; }
// Global only when every bit above the type equals exactly 1.
bool global(const DncSymbolItem& item) { return (item.info >> 4) == 1; }

const char* name_of(const DncSymbolItem& item, const DncSymbolTable& table) {
  // Offset 0 and offsets past the string table both give "", which every caller treats as an
  // unnamed item.
  if (item.name == 0 || item.name >= table.strings.size()) return "";
  return table.strings.c_str() + item.name;
}

// Indexes of the items whose address is `address`, in item order.
template <typename Visit>
void for_items_at(std::uint32_t address, const DncLibraryContext& context, Visit visit) {
  const std::vector<DncSymbolItem>& items = context.symbol_table.items;
  // lower_bound is correct only if the items are sorted by address, which dnc_set_symbol_table
  // does only while sorted_symbols is on.
  if (context.sorted_symbols) {
    const auto first = std::lower_bound(items.begin(), items.end(), address,
                                        [](const DncSymbolItem& item, std::uint32_t a) { return item.address < a; });
    for (auto it = first; it != items.end() && it->address == address; ++it)
      visit(static_cast<std::int32_t>(it - items.begin()));
    return;
  }
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].address == address) visit(static_cast<std::int32_t>(i));
}

// Whether a later item names the address better than the chosen one.
bool replaces(const DncSymbolItem& chosen, const char* chosen_name, const DncSymbolItem& later,
              const char* later_name) {
  // The rules are tried in order and the first that matches decides; when none match, the earlier
  // item stays. For example, a chosen type-0 "_x" loses to any later item of type 1 or 2, and a
  // chosen type-0 "DWx" loses to any later item at all.
  const bool chosen_underscore = chosen_name[0] == '_';
  if ((chosen_name[0] == '\0' || chosen_underscore) && type_of(chosen) == 0 &&
      (type_of(later) == 1 || type_of(later) == 2))
    return true;
  if (type_of(chosen) == 0 && !chosen_underscore &&
      (later_name[0] == '_' || std::strncmp(chosen_name, "DW", 2) == 0))
    return true;
  // Otherwise an item with a size beats one with size 0.
  return chosen.size == 0 && later.size != 0;
}

}  // namespace

void dnc_set_symbol_table(DncLibraryContext& context, DncSymbolTable table) {
  context.symbol_table = std::move(table);
  // A stable sort keeps items of one address in table order, so the sorted search visits them in
  // the same order as the linear scan.
  if (context.sorted_symbols)
    std::stable_sort(context.symbol_table.items.begin(), context.symbol_table.items.end(),
                     [](const DncSymbolItem& a, const DncSymbolItem& b) { return a.address < b.address; });
}

namespace {
// Process-wide and atomic, so one thread can install it while others read it; release/acquire
// makes the installed function visible to them.
std::atomic<DncDemangler> g_demangler{nullptr};
}  // namespace

void dnc_set_demangler(DncDemangler demangler) { g_demangler.store(demangler, std::memory_order_release); }

DncDemangler dnc_demangler() { return g_demangler.load(std::memory_order_acquire); }

const char* dnc_demangled_name(const char* name, int style, DncLibraryContext& context) {
  // A demangler that the table brings takes precedence over the process-wide one.
  const DncDemangler demangle =
      context.symbol_table.demangle != nullptr ? context.symbol_table.demangle : dnc_demangler();
  if (style == 0 || demangle == nullptr) return name;
  // A "__Z" name loses one underscore before demangling.
  const char* shortened = std::strncmp(name, "__Z", 3) == 0 ? name + 1 : name;
  context.demangle_buffer.assign(kDemangleBufferSize, '\0');
  demangle(shortened, &context.demangle_buffer[0], kDemangleBufferSize);
  context.demangle_buffer.resize(std::strlen(context.demangle_buffer.c_str()));
  // Returning the caller's own pointer when nothing changed is what lets callers test "readable !=
  // name".
  if (context.demangle_buffer == shortened) return name;
  if (style == 1) return context.demangle_buffer.c_str();
  context.demangle_pair.assign(name);
  context.demangle_pair += '{';
  context.demangle_pair += context.demangle_buffer;
  context.demangle_pair += '}';
  return context.demangle_pair.c_str();
}

std::string dnc_name_address(std::uint32_t address, DncLibraryContext& context, std::int32_t* out_item) {
  if (out_item != nullptr) *out_item = -1;
  const DncSymbolTable& table = context.symbol_table;
  // Only absolute addresses (mode 2) are named; other modes give "".
  if (table.mode != 2) return "";
  std::int32_t chosen = -1;
  if (context.symbols && !table.items.empty() && !table.strings.empty()) {
    for_items_at(address, context, [&](std::int32_t index) {
      const DncSymbolItem& item = table.items[static_cast<std::size_t>(index)];
      const char* name = name_of(item, table);
      // Section and file symbols and unnamed items never name an address; the first item left is
      // kept unless replaces prefers a later one.
      if (type_of(item) == 3 || type_of(item) == 4 || name[0] == '\0') return;
      if (chosen < 0) {
        chosen = index;
        return;
      }
      const DncSymbolItem& current = table.items[static_cast<std::size_t>(chosen)];
      if (replaces(current, name_of(current, table), item, name)) chosen = index;
    });
  }
  // Large enough for "($" + 8 hex digits + "=" and the terminator; e.g. address 0x1234 gives
  // "($00001234)" or "($00001234=main)".
  char head[24];
  if (chosen < 0) {
    std::snprintf(head, sizeof head, "($%08lx)", static_cast<unsigned long>(address));
    return head;
  }
  if (out_item != nullptr) *out_item = chosen;
  const char* name = name_of(table.items[static_cast<std::size_t>(chosen)], table);
  std::snprintf(head, sizeof head, "($%08lx=", static_cast<unsigned long>(address));
  std::string text = head;
  text += name;
  if (context.demangle) {
    const char* readable = dnc_demangled_name(name, 1, context);
    if (readable != name) {
      text += '{';
      text += readable;
      text += '}';
    }
  }
  text += ')';
  return text;
}

void dnc_resolve_names(DncExecutionSet& set, DncLibraryContext& context) {
  for (DncDecodedInstruction& instruction : set.items) {
    // Operands in slots 2, 3, 4 and 6 still receive a symbol but add nothing to the comment.
    const bool commented = instruction.slot != 2 && instruction.slot != 3 && instruction.slot != 4 &&
                           instruction.slot != 6;
    for (DncOperand& operand : instruction.operands) {
      if (!operand.names_address) continue;
      std::int32_t item = -1;
      // With a naming hook, item stays -1, so no comment_symbols entry is made and
      // dnc_comment_text adds no demangled pair for that name.
      operand.symbol = context.naming_hook != nullptr ? context.naming_hook(operand.named_address, context)
                                                      : dnc_name_address(operand.named_address, context, &item);
      if (!commented || operand.symbol.empty()) continue;
      if (!instruction.comment.empty()) instruction.comment += ' ';
      instruction.comment += operand.symbol;
      if (item >= 0) instruction.comment_symbols.push_back(item);
    }
  }
}

std::vector<std::int32_t> dnc_labels_at(std::uint32_t address, const DncLibraryContext& context,
                                        bool end_of_listing) {
  std::vector<std::int32_t> labels;
  const DncSymbolTable& table = context.symbol_table;
  if (!context.symbols || table.items.empty()) return labels;
  // Outside mode 2 the table holds addresses relative to load_offset, e.g. load_offset 0x1000 and
  // address 0x1040 give key 0x40; smaller addresses wrap around as unsigned values.
  const std::uint32_t key = table.mode == 2 ? address : address - table.load_offset;
  for_items_at(key, context, [&](std::int32_t index) {
    const DncSymbolItem& item = table.items[static_cast<std::size_t>(index)];
    if (item.section != table.section || type_of(item) == 3 || type_of(item) == 4) return;
    // Non-global items are kept when local symbols are allowed, for every item outside mode 2, or,
    // after the last set, for functions.
    if (context.local_symbols || global(item) || table.mode != 2 || (end_of_listing && type_of(item) == 2))
      labels.push_back(index);
  });
  return labels;
}

void dnc_attach_symbols(DncExecutionSet& set, DncLibraryContext& context) {
  set.symbols = dnc_labels_at(set.address, context);
}

// The indexes are used without a bounds check, so they must come from this table, such as those
// dnc_labels_at returns; all lines go out in one dnc_out call.
void dnc_symbol_lines(const std::vector<std::int32_t>& items, DncLibraryContext& context) {
  const DncSymbolTable& table = context.symbol_table;
  std::string text;
  for (std::int32_t index : items) {
    const DncSymbolItem& item = table.items[static_cast<std::size_t>(index)];
    const char* name = name_of(item, table);
    text += name;
    if (type_of(item) == 2) text += "\ttype\tfunc";
    if (context.demangle) {
      const char* readable = dnc_demangled_name(name, 1, context);
      if (readable != name) {
        text += "  ;";
        text += readable;
      }
    }
    text += '\n';
  }
  dnc_out(text, context);
}

void dnc_comment_text(const DncDecodedInstruction& instruction, DncLibraryContext& context, std::string& out) {
  const DncSymbolTable& table = context.symbol_table;
  // Without a string table even a comment from the naming hook is not printed.
  if (table.strings.empty()) return;
  if (!instruction.comment.empty()) {
    out += "  ;";
    out += instruction.comment;
  }
  if (!context.demangle) return;
  for (std::int32_t index : instruction.comment_symbols) {
    const char* name = name_of(table.items[static_cast<std::size_t>(index)], table);
    const char* pair = dnc_demangled_name(name, 2, context);
    if (pair == name) continue;
    out += "  ;";
    out += pair;
  }
}

}  // namespace DNCDisasmLib
