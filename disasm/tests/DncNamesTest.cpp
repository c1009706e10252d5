// Names of addresses, symbol lines, labels and comments of the Dunecore listing, from a symbol table handed to the
// library.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "disasm/dunecore/DncDecodeDriver.h"
#include "disasm/dunecore/DncListing.h"
#include "disasm/dunecore/DncNames.h"

using namespace DNCDisasmLib;

namespace {

struct Symbol {
  const char* name;
  std::uint32_t address;
  std::uint8_t info;  // type in the low four bits, binding in the high four
  std::uint32_t size;
};

DncSymbolTable make_table(const std::vector<Symbol>& symbols, std::int32_t mode = 2) {
  DncSymbolTable table;
  table.strings.assign(1, '\0');
  table.mode = mode;
  for (const Symbol& s : symbols) {
    DncSymbolItem item;
    item.name = static_cast<std::uint32_t>(table.strings.size());
    table.strings += s.name;
    table.strings += '\0';
    item.address = s.address;
    item.info = s.info;
    item.size = s.size;
    table.items.push_back(item);
  }
  return table;
}

// A stand-in demangler: "_Z3foov" reads "foo()"; other names stay as they are.
void demangle(const char* name, char* buffer, std::size_t size) {
  std::snprintf(buffer, size, "%s", std::strcmp(name, "_Z3foov") == 0 ? "foo()" : name);
}

TEST(DncNames, NameOfAnAddress) {
  const struct {
    const char* what;
    std::vector<Symbol> symbols;
    std::int32_t mode;
    bool demangling;
    const char* name;
  } cases[] = {
      {"addresses not absolute", {{"buf", 0x1000, 1, 4}}, 0, false, ""},
      {"no symbol there", {{"buf", 0x2000, 1, 4}}, 2, false, "($00001000)"},
      {"one object", {{"buf", 0x1000, 1, 4}}, 2, false, "($00001000=buf)"},
      {"a function after an untyped underscore name", {{"_x", 0x1000, 0, 0}, {"y", 0x1000, 2, 0}}, 2, false,
       "($00001000=y)"},
      {"an underscore name after an untyped plain one", {{"x", 0x1000, 0, 0}, {"_y", 0x1000, 1, 0}}, 2, false,
       "($00001000=_y)"},
      {"anything after an untyped DW name", {{"DWx", 0x1000, 0, 0}, {"b", 0x1000, 0, 0}}, 2, false,
       "($00001000=b)"},
      {"a sized item after an unsized one", {{"a", 0x1000, 1, 0}, {"b", 0x1000, 1, 4}}, 2, false,
       "($00001000=b)"},
      {"the first of two sized items", {{"a", 0x1000, 1, 4}, {"b", 0x1000, 1, 8}}, 2, false, "($00001000=a)"},
      {"section and file symbols name nothing", {{".text", 0x1000, 3, 0}, {"f.c", 0x1000, 4, 0}}, 2, false,
       "($00001000)"},
      {"readable form when demangling", {{"_Z3foov", 0x1000, 2, 8}}, 2, true, "($00001000=_Z3foov{foo()})"},
      {"no readable form when demangling changes nothing", {{"bar", 0x1000, 2, 8}}, 2, true, "($00001000=bar)"},
  };
  for (const auto& c : cases) {
    DncLibraryContext context;
    context.demangle = c.demangling ? 1 : 0;
    DncSymbolTable table = make_table(c.symbols, c.mode);
    table.demangle = demangle;
    dnc_set_symbol_table(context, table);
    EXPECT_EQ(dnc_name_address(0x1000, context), c.name) << c.what;
  }
}

TEST(DncNames, DemangledNameStyles) {
  DncLibraryContext context;
  DncSymbolTable table;
  table.demangle = demangle;
  dnc_set_symbol_table(context, table);
  EXPECT_STREQ(dnc_demangled_name("_Z3foov", 0, context), "_Z3foov");
  EXPECT_STREQ(dnc_demangled_name("_Z3foov", 1, context), "foo()");
  EXPECT_STREQ(dnc_demangled_name("__Z3foov", 2, context), "__Z3foov{foo()}");  // one "_" dropped to demangle
  const char* plain = "main";
  EXPECT_EQ(dnc_demangled_name(plain, 2, context), plain);
}

// Decodes the sets of `code` one after another from context.pc; returns the bytes walked.
std::uint32_t decode_all(const std::vector<std::uint8_t>& code, DncLibraryContext& context) {
  std::uint32_t offset = 0;
  while (offset < code.size()) {
    const std::uint32_t consumed = dunecore_decode_driver(code.data() + offset,
                                                          static_cast<std::uint32_t>(code.size() - offset), context);
    offset += consumed == 0 ? 2 : consumed;
  }
  return offset;
}

// Decodes and lists the sets of `code` at 0x1000 one after another, multi-line form, with the given symbols.
std::string list_with_symbols(const std::vector<std::uint8_t>& code, const std::vector<Symbol>& symbols,
                              bool sorted = false, bool demangling = false) {
  DncLibraryContext context;
  dnc_set_option(context, 11, demangling ? 1 : 0);
  dnc_set_option(context, 12, 5);
  dnc_set_option(context, 2, 0);
  dnc_set_option(context, 10, sorted ? 1 : 0);
  DncSymbolTable table = make_table(symbols);
  table.demangle = demangle;
  dnc_set_symbol_table(context, table);
  dnc_reset_call(context);
  context.pc = 0x1000;
  const std::uint32_t offset = decode_all(code, context);
  if (!dnc_list_sets(context, 0x1000 + offset)) return "error: " + context.error_text;
  return context.output;
}

TEST(DncNames, SymbolLinesLabelsAndComments) {
  const std::string line = "          \t";
  // "bra" back by 2 bytes, from a function "start" at 0x1000 to "loop" at 0xFFE; "after" labels the end.
  EXPECT_EQ(list_with_symbols({0x8F, 0xFF}, {{"start", 0x1000, 0x12, 2}, {"loop", 0xFFE, 0x12, 2},
                                             {"after", 0x1002, 0x11, 4}}),
            "start\ttype\tfunc\n" + line + "bra <*+-$2  ;($00000ffe=loop)\n" + "after\n");
  // With sorted symbols the items of one address keep their order.
  EXPECT_EQ(list_with_symbols({0x90, 0xC0}, {{"z", 0x1002, 0x11, 0}, {"c", 0x1000, 0x11, 0},
                                             {"a", 0x1000, 0x11, 0}, {"b", 0x1000, 0x11, 0}},
                              true),
            "c\na\nb\n" + line + "nop \nz\n");
  // Demangling adds the readable names to the symbol line and to the comment.
  EXPECT_EQ(list_with_symbols({0x8F, 0xFF}, {{"_Z3foov", 0xFFE, 0x12, 2}, {"_Z3foov", 0x1000, 0x12, 2}}, false, true),
            "_Z3foov\ttype\tfunc  ;foo()\n" + line + "bra <*+-$2  ;($00000ffe=_Z3foov{foo()})  ;_Z3foov{foo()}\n");
}

TEST(DncNames, NoSetRunsAcrossALabel) {
  const std::vector<std::uint8_t> serial = {0x20, 0x00, 0x20, 0x00, 0xD4, 0x48};  // mac, mac, isub: one set
  const struct {
    const char* what;
    std::vector<Symbol> symbols;
    std::uint32_t sets;
  } cases[] = {
      {"no label inside", {{"here", 0x1000, 0x11, 0}}, 1},
      {"a label after the first instruction", {{"inside", 0x1002, 0x11, 0}}, 2},
      {"a label inside an instruction", {{"odd", 0x1003, 0x11, 0}}, 3},
  };
  for (const auto& c : cases) {
    DncLibraryContext context;
    dnc_set_option(context, 12, 5);
    dnc_set_symbol_table(context, make_table(c.symbols));
    dnc_reset_call(context);
    context.pc = 0x1000;
    decode_all(serial, context);
    EXPECT_EQ(context.sets.size(), c.sets) << c.what;
    EXPECT_EQ(context.sets[0].position == kDncDataWordPosition, c.sets != 1) << c.what;
  }
}

}  // namespace
