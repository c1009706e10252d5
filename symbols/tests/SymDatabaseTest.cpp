/*
 * Drives one SymDatabase built without an image through its scope tree, id limits, source-file
 * table and the symbol-name demangler, checking each answer against values set up by hand. Scopes
 * are made with new_scope, filled in field by field and hooked into the tree by appending their
 * ids to a parent's children, so lookups follow ids rather than pointers. The id-width test shows
 * that refusing one record makes the whole load fail. The source-file test shows that paths are
 * compared after normalisation.
 */
#include <gtest/gtest.h>

#include "symbols/SymDatabase.h"
#include "symbols/SymbolIndex.h"

using namespace ryn::internal;

namespace {

TEST(SymDatabase, ScopesRangesAndLookups)
{
    // A null image still loads with status 0 and yields a root scope; symbol_index stays null
    // further down because of it.
    SymDatabase db(nullptr);
    EXPECT_EQ(db.load(), 0);
    EXPECT_TRUE(db.loaded());
    SymScope* root = db.root_scope();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->id, kRootScopeId);
    EXPECT_STREQ(root->name, "*ROOT*");
    // The root is given no address range of its own, so it contains neither end of the address
    // space.
    EXPECT_FALSE(root->contains(0));
    EXPECT_FALSE(root->contains(~0ull));

    SymScope* unit = db.new_scope(100);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(db.new_scope(100), nullptr);  // id taken: the first one stays
    EXPECT_EQ(db.scope_by_id(100), unit);
    unit->kind = SymScope::Unit;
    unit->name = "unit.c";
    unit->start = 0x100;
    unit->end = 0x220;
    // Two ranges with a gap: contains answers from the ranges, not from start..end, so 0x150 is
    // outside while 0x205 is inside, and size sums them, 0x10 + 0x20 = 0x30.
    unit->ranges.assign({{0x100, 0x110}, {0x200, 0x220}});
    root->children.append(100);
    EXPECT_FALSE(unit->contains(0x150));
    EXPECT_TRUE(unit->contains(0x205));
    EXPECT_EQ(unit->size(), 0x30u);

    SymScope* f = db.new_scope(120);
    f->kind = SymScope::Function;
    f->name = "work(int)";
    f->start = 0x200;
    f->end = 0x210;
    unit->children.append(120);
    SymScope* g = db.new_scope(130);
    g->kind = SymScope::Function;
    g->name = "later";
    g->start = 0x300;
    g->end = 0x310;
    root->children.append(130);

    // At 0x205 the unit answers for kind Other and its child 120 for kind Function; 0x150 falls in
    // the unit's gap, so no scope is found.
    EXPECT_EQ(db.scope_at_address(0x205, SymScope::Other), 100u);
    EXPECT_EQ(db.scope_at_address(0x205, SymScope::Function), 120u);
    EXPECT_EQ(db.scope_at_address(0x150, SymScope::Other), kNoId);
    // 0x250 lies in no function, so the next one starting after it, 130 at 0x300, is returned;
    // nothing starts at or after 0x400.
    EXPECT_EQ(db.scope_at_or_after_address(0x250, SymScope::Function), 130u);
    EXPECT_EQ(db.scope_at_or_after_address(0x400, SymScope::Function), kNoId);
    // Names match without the parameter list, so "work" finds "work(int)"; an unknown name gives
    // 0, not kNoId, and the empty name gives the root.
    EXPECT_EQ(db.scope_id_by_name("work", false), 120u);
    EXPECT_EQ(db.scope_id_by_name("later", false), 130u);
    EXPECT_EQ(db.scope_id_by_name("nothing", false), 0u);
    EXPECT_EQ(db.scope_id_by_name("", false), kRootScopeId);

    SymDatabase::FunctionMap functions;
    // Both functions are gathered from the whole tree, and the map's first entry has the lowest
    // start, f at 0x200.
    db.collect_functions(kRootScopeId, functions);
    ASSERT_EQ(functions.size(), 2u);
    EXPECT_EQ(functions.begin()->second, f);
    // Removing 120 leaves its id in the unit's children list, so the address lookup below must
    // step over an id with no record.
    db.remove_scope(120);
    EXPECT_EQ(db.scope_by_id(120), nullptr);
    EXPECT_EQ(db.scope_at_address(0x205, SymScope::Function), kNoId);  // a dangling child id is skipped

    std::uint64_t out = 7;
    // A first argument of 5 is rejected and out is reset from 7 to 0; 4 is accepted even on an
    // empty database.
    EXPECT_EQ(db.code_size_by_producer(5, 0, out), QMV_E_INVALIDARG);
    EXPECT_EQ(out, 0u);
    EXPECT_EQ(db.code_size_by_producer(4, 7, out), 0);
    // type_count is one past the last type index, so asking there yields kNoId.
    EXPECT_EQ(db.type_id_at(db.type_count()), kNoId);
    EXPECT_EQ(db.type_id_by_name("int"), kNoId);
    // Variables and types keep one record per id, as scopes do: a second create with the same id
    // returns null.
    ASSERT_NE(db.new_variable(5), nullptr);
    EXPECT_EQ(db.new_variable(5), nullptr);
    ASSERT_NE(db.new_type(6), nullptr);
    EXPECT_EQ(db.new_type(6), nullptr);
    EXPECT_EQ(db.symbol_index(), nullptr);  // no image
    SourceLocation where;
    const std::uint64_t address = 0x200;
    EXPECT_EQ(db.source_location_at(&address, where), QMV_E_INVALIDARG);
}

TEST(SymDatabase, AnIdBeyond32BitsFailsTheLoad)
{
    // Ids are DIE offsets; one 4 GiB or more into .debug_info cannot be held, and the image is refused rather
    // than loaded without that record.
    SymDatabase fits(nullptr);
    // 0xFFFFFFFE still fits in 32 bits, so nothing is refused and the load succeeds.
    EXPECT_NE(fits.new_scope(0xFFFFFFFEu), nullptr);
    EXPECT_NE(fits.new_variable(0xFFFFFFFEu), nullptr);
    EXPECT_EQ(fits.load(), 0);
    EXPECT_EQ(fits.refused_wide_id(), 0u);

    // Just over 4 GiB; its low 32 bits, 0x2C, must not end up holding a record.
    const std::uint64_t wide = (1ull << 32) + 0x2C;
    for (bool variable : {false, true}) {
        SymDatabase db(nullptr);
        if (variable)
            EXPECT_EQ(db.new_variable(wide), nullptr);
        else
            EXPECT_EQ(db.new_scope(wide), nullptr);
        EXPECT_EQ(db.scope_by_id(wide & 0xFFFFFFFFu), nullptr);  // no record under a cut id either
        EXPECT_EQ(db.variable_by_id(wide & 0xFFFFFFFFu), nullptr);
        // The refused id is kept in full, and load then returns kIdsTooWide and leaves the
        // database unloaded, for a scope and a variable alike.
        EXPECT_EQ(db.refused_wide_id(), wide);
        EXPECT_EQ(db.load(), kIdsTooWide);
        EXPECT_FALSE(db.loaded());
    }
}

TEST(SymDatabase, SourceFilesAreKeyedByNormalisedPath)
{
    SymDatabase db(nullptr);
    for (int i = 0; i < 5; ++i) {
        const std::string path = "/src/file" + std::to_string(i) + ".c";
        // A file added with an id gets that id back as given.
        EXPECT_EQ(db.add_source_file(nullptr, path.c_str(), 10 + i, nullptr), 10u + i);
    }
    // Given kNoId, the sixth file gets the count so far, 5, with bit 0x40000000 set; the path is
    // normalised, so "/src/x/../new.c" is stored as "/src/new.c".
    EXPECT_EQ(db.add_source_file(nullptr, "/src/x/../new.c", kNoId, nullptr), 5u | 0x40000000u);
    EXPECT_EQ(db.add_source_file(nullptr, "/src/new.c", kNoId, nullptr), kNoId);  // the path is taken
    EXPECT_EQ(db.add_source_file(nullptr, "/elsewhere.c", 10, nullptr), 10u);    // the id exists: kept as is
    // Doubled slashes are folded too, so this spelling finds the same file.
    EXPECT_EQ(db.source_file_id_by_path(SourcePath("/src//new.c")), 5u | 0x40000000u);
    EXPECT_EQ(db.source_file_count(), 6u);
    EXPECT_EQ(db.source_file_by_id(10)->path.text(), "/src/file0.c");
    // new_source_file refuses both a path and an id that are already taken.
    EXPECT_EQ(db.new_source_file("/src/file1.c", 99), nullptr);
    EXPECT_EQ(db.new_source_file("/src/other.c", 11), nullptr);
    EXPECT_EQ(db.source_file_id_by_path(SourcePath("/src/other.c")), kNoId);
}

TEST(SymDatabase, DisplayNamesOfSymbols)
{
    std::string out;
    // Mangled names are demangled; plain names and names that fail to demangle come back unchanged
    // with status 0, and empty or null input fails.
    EXPECT_EQ(DemangleSymbolName("_ZN3Foo3barEi", out), 0);
    EXPECT_EQ(out, "Foo::bar(int)");
    EXPECT_EQ(DemangleSymbolName("plain_c", out), 0);
    EXPECT_EQ(out, "plain_c");
    EXPECT_EQ(DemangleSymbolName("_Zbroken", out), 0);
    EXPECT_EQ(out, "_Zbroken");
    EXPECT_EQ(DemangleSymbolName("", out), QMV_E_INVALIDARG);
    EXPECT_EQ(DemangleSymbolName(nullptr, out), QMV_E_INVALIDARG);
}

}  // namespace
