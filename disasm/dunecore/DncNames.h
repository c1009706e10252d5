#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "disasm/dunecore/DncLibraryContext.h"

// Names of addresses and the symbol lines of the listing, from a symbol table that the library's user hands over.
namespace DNCDisasmLib {

// Takes the table; with option 10 on, its items are ordered by address (items of one address keep their order).
void dnc_set_symbol_table(DncLibraryContext& context, DncSymbolTable table);
// The name text of an address: none ("") unless the table's addresses are absolute (mode 2); "($%08lx=name)" (with
// "{readable}" when demangling changes the name) for the best symbol item there, else "($%08lx)". *out_item
// receives the item chosen, or -1.
std::string dnc_name_address(std::uint32_t address, DncLibraryContext& context, std::int32_t* out_item = nullptr);
// The demangler for names whose symbol table brings none; the symbol services install the system's own. Without
// either, names stay as they are.
using DncDemangler = void (*)(const char* name, char* buffer, std::size_t size);
void dnc_set_demangler(DncDemangler demangler);
DncDemangler dnc_demangler();
// Style 0: the name; 1: its readable form; 2: "name{readable}". A name that demangling leaves unchanged comes back
// as given. The text lives in the context until the next call.
const char* dnc_demangled_name(const char* name, int style, DncLibraryContext& context);
// Names the operands that refer to an address (through the naming hook when one is installed) and, for
// instructions outside the prefix slots 2, 3, 4 and 6, collects those names into the instruction's comment.
void dnc_resolve_names(DncExecutionSet& set, DncLibraryContext& context);
// Attaches the symbol items at the set's address (option 8).
void dnc_attach_symbols(DncExecutionSet& set, DncLibraryContext& context);
// The symbol lines of items: name, "\ttype\tfunc" for a function, the readable name as a comment; one line each.
void dnc_symbol_lines(const std::vector<std::int32_t>& items, DncLibraryContext& context);
// The items that label an address (of the current section, neither section nor file symbols, local ones only
// when allowed); empty without a symbol table or with option 8 off. The labels after the last set
// (`end_of_listing`) keep local functions too: there only local symbols that are no function are left out.
std::vector<std::int32_t> dnc_labels_at(std::uint32_t address, const DncLibraryContext& context,
                                        bool end_of_listing = false);
// The instruction's comment in the multi-line listing: "  ;" and its text, and "  ;name{readable}" for each
// named symbol that demangling changes.
void dnc_comment_text(const DncDecodedInstruction& instruction, DncLibraryContext& context, std::string& out);

}  // namespace DNCDisasmLib
