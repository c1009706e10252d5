// Names of addresses, symbol lines, labels and comments of the Dunecore listing, from a symbol table handed to the
// library.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "disasm/dunecore/DncDecodeDriver.h"
#include "disasm/dunecore/DncHandlers.h"
#include "disasm/dunecore/DncListing.h"
#include "disasm/dunecore/DncNames.h"
#include "disasm/tests/DncEncodingPatterns.h"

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
                              bool sorted = false, bool demangling = false, bool local_symbols = true) {
  DncLibraryContext context;
  dnc_set_option(context, 15, local_symbols ? 1 : 0);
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

// A 16-bit absolute operand names its address as a 32-bit one does: every form that takes one.
TEST(DncNames, ShortAbsoluteOperandsCarryTheirName) {
  for (std::int32_t id : {183, 184, 185, 186, 187, 188, 189, 190, 264, 584}) {
    const dnc_test::DncEncoding& e = dnc_test::kDncEncodings[id];
    DncDecodedInstruction i;
    i.id = id;
    i.address = 0x1000;
    for (int k = 0; k < e.length; ++k) i.bytes[k] = e.bytes[k].value;
    // The 16-bit field B1[7:5], B2[4:0], B3 holds 0x2102.
    i.bytes[1] = static_cast<std::uint8_t>((i.bytes[1] & 0x1F) | 0x20);
    i.bytes[2] = static_cast<std::uint8_t>((i.bytes[2] & 0xE0) | 0x01);
    i.bytes[3] = 0x02;
    DncLibraryContext context;
    context.architecture = 5;
    dnc_set_symbol_table(context, make_table({{"target16", 0x2102, 0x11, 4}}));
    dnc_run_handler(i, context);
    ASSERT_EQ(dnc_error(context), 0) << id;
    DncExecutionSet set;
    set.items.push_back(i);
    dnc_resolve_names(set, context);
    const DncDecodedInstruction& named = set.items[0];
    std::string symbols;
    for (const DncOperand& o : named.operands)
      if (o.flags & 0x2) symbols += o.symbol;
    EXPECT_EQ(symbols, "($00002102=target16)") << id;
    EXPECT_EQ(named.comment, "($00002102=target16)") << id;
  }
}

// Labels after the last set: in mode 2 with local symbols off, a local function stays and a local object goes.
TEST(DncNames, LabelsAfterTheLastSetKeepLocalFunctions) {
  EXPECT_EQ(list_with_symbols({0x90, 0xC0}, {{"local_fn", 0x1002, 0x02, 0}, {"local_obj", 0x1002, 0x01, 0},
                                             {"global_obj", 0x1002, 0x11, 0}},
                              false, false, false),
            "          \tnop \nlocal_fn\ttype\tfunc\nglobal_obj\n");
}

// Without a demangler of its own, a symbol table uses the one installed for the library.
TEST(DncNames, InstalledDemanglerServesTablesWithoutOne) {
  const DncDemangler before = dnc_demangler();
  dnc_set_demangler(demangle);
  DncLibraryContext context;
  context.demangle = 1;
  dnc_set_symbol_table(context, make_table({{"_Z3foov", 0x1000, 0x12, 4}}));
  EXPECT_EQ(dnc_name_address(0x1000, context), "($00001000=_Z3foov{foo()})");
  dnc_set_demangler(before);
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
