// Units decoded ahead of the DIE walk: a decoded unit gives read_die's DIE at every offset it holds and nothing
// elsewhere, the workers hand out every unit in order whatever their number and window, and a database loaded on
// several threads finds what its DWARF says.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "symbols/DwarfDatabase.h"
#include "symbols/DwarfElfImage.h"
#include "symbols/DwarfUnitDies.h"
#include "symbols/ElfFile.h"
#include "symbols/tests/DwarfManyUnits.h"

using namespace ryn::internal;

namespace {

// The DWARF of the image of many units or of a committed fixture.
struct Debug {
  DwarfMemoryImage memory;
  ElfStream stream;
  std::unique_ptr<ElfFile> elf;
  std::unique_ptr<DwarfElfImage> elf_image;
  std::unique_ptr<Dwarf2DebugData> data;
  std::vector<UnitHeader> units;

  explicit Debug(const std::string& fixture) {
    DwarfImage* image = &memory;
    if (fixture.empty()) {
      dwarf_test::build_many_units(memory);
    } else {
      EXPECT_TRUE(stream.open(std::string(KT9_SOURCE_DIR) + "/symbols/tests/dwarf_fixtures/" + fixture));
      elf.reset(new ElfFile(&stream));
      std::lock_guard<std::recursive_mutex> lock(stream.mutex);
      EXPECT_EQ(0, elf->load());
      elf_image.reset(new DwarfElfImage(elf.get()));
      image = elf_image.get();
    }
    data.reset(new Dwarf2DebugData(image, 1));
    for (std::uint64_t off = 0; off + 11 <= data->info_size();) {
      std::uint64_t at = off;
      UnitHeader h;
      if (!data->read_unit_header(at, h) || h.size == 0) break;
      units.push_back(h);
      off += h.size;
    }
  }
};

std::string describe(bool ok, std::uint64_t next, const DieEntry& d) {
  std::string s = ok ? "read, next " + std::to_string(next) : "not read";
  if (!ok) return s;
  s += " offset " + std::to_string(d.offset) + " tag " + std::to_string(d.tag) + " kids " +
       std::to_string(d.has_children) + " unit " + std::to_string(d.unit->offset);
  for (int i = 0; i < d.attr_count; ++i) {
    const DieAttr& a = d.attrs[i];
    s += " [" + std::to_string(a.name) + " " + std::to_string(a.form) + " @" +
         std::to_string(a.value - d.data->section(Dwarf2DebugData::kInfo).data()) + " pos " +
         std::to_string(a.file_pos) + (a.die == &d ? "" : " other die") +
         (a.end == d.data->section(Dwarf2DebugData::kInfo).data() + d.data->info_size() ? "" : " other end") + "]";
  }
  return s;
}

// At every offset of every unit, the table either lacks the DIE or gives what read_die gives; it lacks only DIEs
// it cannot hold (over 64 KiB) and those behind bytes no DIE can be read from.
class DwarfDieTables : public ::testing::TestWithParam<const char*> {};

TEST_P(DwarfDieTables, GiveReadDiesDieAtEveryOffsetTheyHold) {
  Debug d(GetParam());
  ASSERT_FALSE(d.units.empty());
  std::size_t held = 0, read = 0;
  for (const UnitHeader& h : d.units) {
    DwarfDieTable table(*d.data, h);
    held += table.die_count();
    for (std::uint64_t off = h.offset; off < h.offset + h.size; ++off) {
      std::uint64_t direct_next = off, table_next = off;
      DieEntry direct, decoded;
      const bool direct_ok = d.data->read_die(&h, direct_next, direct);
      if (direct_ok) ++read;
      // Both ways of asking: as the walk's next DIE and as a referenced one.
      if (!table.read(&h, table_next, decoded, off % 2 == 0)) {
        EXPECT_EQ(off, table_next);
        continue;
      }
      EXPECT_EQ(describe(direct_ok, direct_next, direct), describe(true, table_next, decoded)) << "offset " << off;
    }
  }
  // Offsets inside DIEs and attribute values also read as some DIE; the table holds only real DIE starts.
  EXPECT_GT(held, 0u);
  EXPECT_GE(read, held);
}

INSTANTIATE_TEST_SUITE_P(Images, DwarfDieTables, ::testing::Values("", "host_O2_dw3_64", "host_cpp_O2_dw3",
                                                                   "arm_O2_dw3.o"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string n = *info.param ? info.param : "many_units";
                           for (char& c : n)
                             if (c == '.') c = '_';
                           return n;
                         });

TEST(DwarfDieTables, LackTheDiesTheyCannotHold) {
  Debug d("");
  ASSERT_EQ(static_cast<std::size_t>(dwarf_test::kManyUnits), d.units.size());
  // Unit 1: the DIE of over 64 KiB is read from the section, the DIE after it from the table.
  DwarfDieTable big(*d.data, d.units[1]);
  std::uint64_t big_offset = 0, after_big = 0;
  for (std::uint64_t off = d.units[1].offset; off < d.units[1].offset + d.units[1].size; ++off) {
    std::uint64_t n = off;
    DieEntry e;
    if (!d.data->read_die(&d.units[1], n, e)) continue;
    const DieAttr* name = find_attr(&e, dw::AT_name);
    const char* s = name != nullptr ? attr_string(name) : nullptr;
    if (s != nullptr && std::string(s) == "big" && e.tag == 0x34) big_offset = off;
    if (s != nullptr && std::string(s) == "after_big" && e.tag == 0x2E) after_big = off;
  }
  ASSERT_NE(0u, big_offset);
  ASSERT_NE(0u, after_big);
  std::uint64_t n = big_offset;
  DieEntry e;
  EXPECT_FALSE(big.read(&d.units[1], n, e, false));
  EXPECT_EQ(big_offset, n);
  n = after_big;
  EXPECT_TRUE(big.read(&d.units[1], n, e, false));
  EXPECT_EQ(0x2Eu, e.tag);

  // Unit 2: nothing behind the undeclared abbreviation code; the walk reads on from the section.
  DwarfDieTable stopped(*d.data, d.units[2]);
  for (std::uint64_t off = d.units[2].offset; off < d.units[2].offset + d.units[2].size; ++off) {
    std::uint64_t m = off;
    DieEntry x;
    if (!stopped.read(&d.units[2], m, x, true)) continue;
    const DieAttr* name = find_attr(&x, dw::AT_name);
    const char* s = name != nullptr ? attr_string(name) : nullptr;
    EXPECT_TRUE(s == nullptr || std::string(s) != "after_bad_code") << off;
  }

  // A header that decodes otherwise (another abbreviation table) is not served.
  UnitHeader other = d.units[0];
  other.abbrev_offset = 4;
  DwarfDieTable unit0(*d.data, d.units[0]);
  std::uint64_t o = d.units[0].offset + 11;
  EXPECT_FALSE(unit0.read(&other, o, e, false));
  EXPECT_EQ(d.units[0].offset + 11, o);
}

// Every unit's table, taken in order, equals the one decoded on this thread, for any number of workers and any
// window, including windows smaller than the number of workers.
TEST(DwarfUnitPrefetch, HandsOutEveryUnitInOrder) {
  Debug d("");
  struct Case {
    unsigned workers;
    std::size_t window;
  };
  for (const Case c : {Case{1, 1}, Case{2, 1}, Case{3, 2}, Case{8, 16}, Case{8, 3}}) {
    DwarfUnitPrefetch prefetch(*d.data, d.units, c.workers, c.window);
    for (std::size_t i = 0; i < d.units.size(); ++i) {
      std::unique_ptr<DwarfDieTable> t = prefetch.take(i);
      ASSERT_NE(nullptr, t) << c.workers << " workers, unit " << i;
      DwarfDieTable here(*d.data, d.units[i]);
      ASSERT_EQ(here.die_count(), t->die_count()) << c.workers << " workers, unit " << i;
      for (std::uint64_t off = d.units[i].offset; off < d.units[i].offset + d.units[i].size; ++off) {
        std::uint64_t a = off, b = off;
        DieEntry x, y;
        const bool ok = here.read(&d.units[i], a, x, true);
        ASSERT_EQ(ok, t->read(&d.units[i], b, y, true)) << off;
        if (ok) {
          EXPECT_EQ(describe(true, a, x), describe(true, b, y));
        }
      }
    }
  }
  // Workers stop when the walk ends early.
  DwarfUnitPrefetch early(*d.data, d.units, 4, 2);
  EXPECT_NE(nullptr, early.take(0));
}

std::string function_at(Dwarf2Database& db, std::uint64_t address) {
  const SymScope* s = db.function_scope_at(address, false);
  return s == nullptr ? "(none)" : s->name != nullptr ? s->name : "(null)";
}

// What the image's DWARF says, worked out by hand, for a serial load and loads on 2 and 8 threads.
TEST(DwarfParallelLoad, FindsWhatTheDwarfSays) {
  for (unsigned threads : {1u, 2u, 8u}) {
    DwarfMemoryImage img;
    dwarf_test::build_many_units(img);
    Dwarf2Database db(&img, 1);
    db.set_load_threads(threads);
    ASSERT_EQ(0, db.load());
    SCOPED_TRACE(std::to_string(threads) + " threads");
    EXPECT_EQ(static_cast<std::size_t>(dwarf_test::kManyUnits), db.unit_list().size());
    for (int u = 0; u < dwarf_test::kManyUnits; ++u) {
      const std::uint64_t base = dwarf_test::many_units_base(u);
      const std::string n = std::to_string(u);
      EXPECT_EQ("f" + n, function_at(db, base + 4));
      EXPECT_EQ("inl" + n, function_at(db, base + 0x18));
      std::vector<std::string> chain;
      for (const SymScope* s : db.inline_chain(base + 0x18)) chain.push_back(s->name);
      EXPECT_EQ((std::vector<std::string>{"inl" + n, "f" + n}), chain);
      EXPECT_EQ(u > 0 ? "inl" + std::to_string(u - 1) : "f0", function_at(db, base + 0x44));
      EXPECT_EQ("g" + n, function_at(db, base + 0x210));
      EXPECT_EQ(u == 1 ? "after_big" : "(AsmSection)", function_at(db, base + 0x308));
      EXPECT_EQ(u == 2 ? "after_bad_code" : "(AsmSection)", function_at(db, base + 0x408));
      const std::uint64_t v = db.variable_id_by_name(("v" + n).c_str(), nullptr);
      ASSERT_NE(kDwarfNoId, v) << n;
      EXPECT_EQ(0x80000u + 4 * static_cast<unsigned>(u), db.variable_by_id(v)->location);
    }
    EXPECT_NE(kDwarfNoId, db.variable_id_by_name("big", nullptr));
  }
}

}  // namespace
