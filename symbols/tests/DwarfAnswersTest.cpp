// Every query answer of the DWARF database on the committed images, written out as text: functions, scopes,
// variables, source files, the source location of every function's first and middle address, the addresses of
// every line of every file, and the types. Answers given by one thread must equal those given while eight
// threads ask the same database at once (line tables are built on first use from any of them).
//
// A database loaded on several threads must give every answer and id of one loaded on one thread.
//
// With KT9_DWARF_ANSWERS_DIR set, the texts are also written there (one file per image), so that two builds of the
// database can be compared answer by answer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "symbols/DwarfDatabase.h"
#include "symbols/ElfFile.h"
#include "symbols/tests/DwarfManyUnits.h"

using namespace ryn::internal;

namespace {

std::string fixture_path(const std::string& name) {
  return std::string(KT9_SOURCE_DIR) + "/symbols/tests/dwarf_fixtures/" + name;
}

struct Image {
  ElfStream stream;
  std::unique_ptr<ElfFile> elf;
  std::unique_ptr<Dwarf2Database> db;

  explicit Image(const std::string& name) : Image(name, fixture_path(name)) {}
  // Loaded on `load_threads` threads (0: the default).
  Image(const std::string& name, const std::string& path, unsigned load_threads = 0) {
    EXPECT_TRUE(stream.open(path)) << name;
    elf.reset(new ElfFile(&stream));
    std::lock_guard<std::recursive_mutex> lock(stream.mutex);
    EXPECT_EQ(0, elf->load()) << name;
    db.reset(new Dwarf2Database(elf.get()));
    if (load_threads != 0) db->set_load_threads(load_threads);
    EXPECT_EQ(0, db->load()) << name;
  }
};

const char* text(const char* s) { return s != nullptr ? s : "(null)"; }

void dump_ids(std::ostream& out, const char* label, const SymIdList& ids) {
  out << ' ' << label << '[';
  for (std::uint64_t id : ids) out << ' ' << id;
  out << " ]";
}

void dump_scope(std::ostream& out, Dwarf2Database& db, const SymScope* s, int depth) {
  if (s == nullptr || depth > 300) return;
  out << "S " << s->id << " kind=" << s->kind << " inl=" << int(s->inlined) << " parent=" << s->parent
      << " ns=" << s->namespaceOwner << " [" << s->start << ',' << s->end << ") base=" << s->base << " name="
      << text(s->name);
  for (const auto& r : s->ranges) out << " r" << r.first << '-' << r.second;
  dump_ids(out, "vars", s->variables);
  dump_ids(out, "decl", s->declarations);
  if (const DwarfFuncData* f = Dwarf2Database::func_data(s))
    out << " unit=" << f->unit_scope << " file=" << f->file_id << " cc=" << f->calling_convention
        << " ret=" << f->return_type;
  out << " byname=" << db.scope_id_by_name(s->name, false) << '\n';
  for (std::uint64_t c : s->children) dump_scope(out, db, db.scope_by_id(c), depth + 1);
}

// Everything the database answers without building a type.
std::string dump_answers(Dwarf2Database& db) {
  std::ostringstream out;
  dump_scope(out, db, db.root_scope(), 0);
  for (const SymScope* f : db.function_list()) {
    out << "F " << f->id;
    for (std::uint64_t a : {f->start, f->start + (f->end - f->start) / 2}) {
      out << " @" << a << " at=" << db.scope_at_address(a, SymScope::Function)
          << " after=" << db.scope_at_or_after_address(a, SymScope::Function) << " chain=";
      for (const SymScope* c : db.inline_chain(a)) out << c->id << ';';
      SourceLocation loc;
      std::uint64_t at = a;
      if (db.source_location_at(&at, loc) == 0)
        out << " loc=" << text(loc.path) << ':' << loc.line << ':' << loc.column << " f" << loc.fileId << " nl"
            << int(loc.noLine);
      std::uint8_t no_line = 0;
      if (db.no_line_at(&at, no_line) == 0) out << " noline=" << int(no_line);
    }
    out << '\n';
  }
  // Functions by start address, as the ELF interface lists them.
  out << "A";
  for (const auto& e : db.functions_by_address()) out << ' ' << e.first << ':' << e.second->id;
  out << '\n';
  db.variables().visit([&](const SymVariable* v) {
    out << "V " << v->id << ' ' << text(v->name) << ' ' << text(db.variable_second_name(v)) << " p" << int(v->parameter)
        << " loc" << v->location << " t" << v->typeId << " o" << v->ownerScope << " s" << db.variable_segment(v) << " q"
        << int(v->qualifiedName) << '\n';
    return true;
  });
  for (const auto& kv : db.source_files()) {
    const SymSourceFile* f = kv.second.get();
    out << "P " << f->id << ' ' << f->path.text() << ' ' << f->firstLink << ' ' << f->secondLink << '\n';
  }
  for (const auto& kv : db.source_files()) {
    // Lines past the last one in the images' sources find nothing.
    for (std::uint64_t line = 1; line < 400; ++line) {
      std::uint64_t id = kv.first, used = 0;
      std::vector<std::uint64_t> all, first;
      if (db.addresses_for_line(&id, &line, 0, used, all) != 0) continue;
      db.addresses_for_line(&id, &line, 1, used, first);
      out << "L " << id << ':' << line << " used=" << used;
      for (std::uint64_t a : all) out << ' ' << a;
      out << " first";
      for (std::uint64_t a : first) out << ' ' << a;
      out << '\n';
    }
  }
  for (std::uint32_t p = 0; p < 5; ++p)
    for (std::uint32_t l = 0; l < 8; ++l) {
      std::uint64_t size = 0;
      if (db.code_size_by_producer(p, l, size) == 0 && size != 0) out << "C " << p << ' ' << l << ' ' << size << '\n';
    }
  return out.str();
}

std::string dump_types(Dwarf2Database& db) {
  std::ostringstream out;
  const std::uint64_t count = db.type_count();
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t id = db.type_id_at(i);
    const SymType* t = db.type_by_id(id);
    out << "T " << id;
    if (t != nullptr) {
      out << " kind=" << t->kind << " name=" << text(t->name) << " size=" << t->byteSize << " q"
          << int(t->qualifiedName);
      if (const auto* m = dynamic_cast<const SymModTypeData*>(t->ext.get()))
        out << " mod=" << m->modifier << " target=" << m->target;
      if (const auto* s = dynamic_cast<const SymStructTypeData*>(t->ext.get()))
        for (const SymMemberTypeData* m : s->members)
          out << " m:" << text(m->name) << '/' << m->type << '/' << m->location << '/' << m->bit_size << '/'
              << m->bit_offset << '/' << int(m->is_static);
      if (const auto* e = dynamic_cast<const SymEnumTypeData*>(t->ext.get()))
        for (const SymEnumerate& v : e->values) out << " e:" << text(v.name) << '=' << v.value;
      if (const auto* a = dynamic_cast<const SymArrayTypeData*>(t->ext.get())) {
        out << " elem=" << a->element_type;
        for (const SymRangeTypeData* r : a->ranges) out << " [" << r->lower << ',' << r->upper << ']';
      }
    }
    out << " byname=" << db.type_id_by_name(t != nullptr ? text(t->name) : "") << '\n';
  }
  return out.str();
}

// The first line where two answer texts differ, both ways; empty when they are equal. (Texts of a large image are
// too long to print whole.)
std::string first_difference(const std::string& a, const std::string& b) {
  if (a == b) return "";
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  auto line = [at](const std::string& t) {
    const std::size_t from = t.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t begin = from == std::string::npos || at == 0 ? 0 : from + 1;
    return t.substr(begin, t.find('\n', at) - begin);
  };
  return "expected: " + line(a) + "\nactual:   " + line(b);
}

void expect_threads_agree(const std::string& name, const std::string& path) {
  Image serial(name, path);
  const std::string expected = dump_answers(*serial.db) + dump_types(*serial.db);
  ASSERT_NE(std::string::npos, expected.find("\nF ")) << "no functions in " << name;
  if (const char* dir = std::getenv("KT9_DWARF_ANSWERS_DIR")) std::ofstream(std::string(dir) + "/" + name) << expected;

  Image shared(name, path);
  std::vector<std::string> answers(8);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < answers.size(); ++t)
    threads.emplace_back([&, t] { answers[t] = dump_answers(*shared.db); });
  for (std::thread& t : threads) t.join();
  const std::string types = dump_types(*shared.db);
  for (const std::string& a : answers) EXPECT_EQ("", first_difference(expected, a + types));
}

// Loads on 2 and 8 threads give every answer and id of a load on one thread.
void expect_parallel_load_agrees(const std::string& name, const std::string& path) {
  Image serial(name, path, 1);
  const std::string expected = dump_answers(*serial.db) + dump_types(*serial.db);
  ASSERT_NE(std::string::npos, expected.find("\nF ")) << "no functions in " << name;
  for (unsigned threads : {2u, 8u}) {
    Image parallel(name, path, threads);
    EXPECT_EQ("", first_difference(expected, dump_answers(*parallel.db) + dump_types(*parallel.db)))
        << threads << " load threads";
  }
}

class DwarfAnswers : public ::testing::TestWithParam<const char*> {};

TEST_P(DwarfAnswers, ParallelLoadGivesTheAnswersOfASerialLoad) {
  expect_parallel_load_agrees(GetParam(), fixture_path(GetParam()));
}

TEST(DwarfAnswersLarge, ParallelLoadGivesTheAnswersOfASerialLoad) {
  const char* path = std::getenv("KT9_DWARF_ANSWERS_IMAGE");
  if (path == nullptr) GTEST_SKIP() << "KT9_DWARF_ANSWERS_IMAGE not set";
  expect_parallel_load_agrees("large", path);
}

// Units the decoded tables cannot wholly hold or that refer into the unit before them.
TEST(DwarfAnswersManyUnits, ParallelLoadGivesTheAnswersOfASerialLoad) {
  auto answers = [](unsigned threads) {
    DwarfMemoryImage img;
    dwarf_test::build_many_units(img);
    Dwarf2Database db(&img, 1);
    db.set_load_threads(threads);
    EXPECT_EQ(0, db.load());
    return dump_answers(db) + dump_types(db);
  };
  const std::string expected = answers(1);
  ASSERT_NE(std::string::npos, expected.find("after_bad_code"));
  for (unsigned threads : {2u, 3u, 8u}) EXPECT_EQ("", first_difference(expected, answers(threads))) << threads;
}

TEST_P(DwarfAnswers, EightThreadsGiveTheAnswersOfOneThread) { expect_threads_agree(GetParam(), fixture_path(GetParam())); }

// A large generated image (bench/dwarf_large_image.sh or the DWARF benchmark's own) given by
// KT9_DWARF_ANSWERS_IMAGE; its answers, written to KT9_DWARF_ANSWERS_DIR as "large", compare two builds.
TEST(DwarfAnswersLarge, EightThreadsGiveTheAnswersOfOneThread) {
  const char* path = std::getenv("KT9_DWARF_ANSWERS_IMAGE");
  if (path == nullptr) GTEST_SKIP() << "KT9_DWARF_ANSWERS_IMAGE not set";
  expect_threads_agree("large", path);
}

INSTANTIATE_TEST_SUITE_P(Images, DwarfAnswers,
                         ::testing::Values("host_O0_dw2", "host_O2_dw4", "host_O2_dw3_64", "host_cpp_types",
                                           "host_cpp_O2_dw3", "riscv_O2_dw4", "arm_O2_dw3.o", "aarch64_O2_dw4.o"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string n = info.param;
                           for (char& c : n)
                             if (c == '.') c = '_';
                           return n;
                         });

}  // namespace
