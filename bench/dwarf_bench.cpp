// DWARF database: load time (on the default threads and on one) and peak memory on an image with tens of MB of
// .debug_info (the peak also in a child process of its own, per byte of .debug_info), and source-location queries
// per second on 1 and 8 threads.
//
// The image is KT9_DWARF_BENCH_IMAGE when set; otherwise it is built once into /tmp/kt9_dwarf_bench with g++
// (30 C++ units that use the standard containers, -O2 -gdwarf-4, so that .debug_info is large).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bench/ChildPeakMemory.h"
#include "symbols/DwarfDatabase.h"
#include "symbols/ElfFile.h"

using namespace ryn::internal;

namespace {

std::string bench_image() {
  if (const char* p = std::getenv("KT9_DWARF_BENCH_IMAGE")) return p;
  const std::string dir = "/tmp/kt9_dwarf_bench";
  const std::string image = dir + "/big.elf";
  if (std::ifstream(image).good()) return image;
  std::system(("mkdir -p " + dir).c_str());
  const int units = 30;
  std::string objects;
  std::string jobs;
  for (int u = 0; u < units; ++u) {
    std::string src = dir + "/u" + std::to_string(u) + ".cpp";
    std::ofstream out(src);
    out << "#include <map>\n#include <string>\n#include <vector>\n#include <sstream>\n#include <set>\n"
           "#include <unordered_map>\n#include <algorithm>\n#include <iostream>\n";
    for (int f = 0; f < 40; ++f) {
      out << "static inline int helper" << f << "(int v) { return v * " << (f + 3) << " + (v >> 2); }\n"
          << "int unit" << u << "_fn" << f << "(const std::vector<int>& v, std::map<std::string, int>& m) {\n"
          << "  int s = 0; for (int x : v) s += helper" << f << "(x);\n"
          << "  std::ostringstream os; os << s; m[os.str()] += s;\n"
          << "  std::set<int> seen(v.begin(), v.end()); std::unordered_map<int, std::string> h;\n"
          << "  for (int x : seen) h[x] = std::to_string(x);\n"
          << "  return s + static_cast<int>(h.size());\n}\n";
    }
    if (u == 0) out << "int main() { std::vector<int> v{1, 2, 3}; std::map<std::string, int> m;"
                       " return unit0_fn0(v, m) & 1; }\n";
    std::string obj = dir + "/u" + std::to_string(u) + ".o";
    jobs += "g++ -O2 -gdwarf-4 -c " + src + " -o " + obj + " & ";
    objects += " " + obj;
  }
  std::system((jobs + "wait").c_str());
  std::system(("g++ -o " + image + objects).c_str());
  return image;
}

struct Loaded {
  ElfStream stream;
  std::unique_ptr<ElfFile> elf;
  std::unique_ptr<Dwarf2Database> db;

  // Loaded on `load_threads` threads; 0: the database's default (the hardware's thread count).
  explicit Loaded(const std::string& path, unsigned load_threads = 0) {
    stream.open(path);
    elf.reset(new ElfFile(&stream));
    std::lock_guard<std::recursive_mutex> lock(stream.mutex);
    elf->load();
    db.reset(new Dwarf2Database(elf.get()));
    if (load_threads != 0) db->set_load_threads(load_threads);
    db->load();
  }
};

// The first query in each unit, which builds that unit's line table.
void query_each_unit(Dwarf2Database& db) {
  for (std::uint64_t unit : db.unit_list()) {
    const SymScope* u = db.scope_by_id(unit);
    if (u == nullptr || u->start >= u->end) continue;
    std::uint64_t a = u->start;
    SourceLocation loc;
    db.source_location_at(&a, loc);
  }
}

long peak_rss_kb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// Argument: load threads (0: the default, the hardware's thread count; 1: the serial load).
void BM_DwarfLoad(benchmark::State& state) {
  const std::string path = bench_image();
  long before = peak_rss_kb();
  std::size_t functions = 0;
  std::uint64_t info = 0;
  double first_queries_ms = 0;
  std::size_t line_table_bytes = 0;
  for (auto _ : state) {
    Loaded l(path, static_cast<unsigned>(state.range(0)));
    functions = l.db->function_list().size();
    info = l.db->debug_data()->info_size();
    benchmark::DoNotOptimize(functions);
    state.PauseTiming();
    auto t0 = std::chrono::steady_clock::now();
    query_each_unit(*l.db);
    first_queries_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    line_table_bytes = l.db->line_data()->cached_bytes();
    state.ResumeTiming();
  }
  state.counters["line_tables_ms"] = first_queries_ms;
  state.counters["line_tables_MB"] = static_cast<double>(line_table_bytes) / 1e6;
  state.counters["debug_info_MB"] = static_cast<double>(info) / 1e6;
  state.counters["functions"] = static_cast<double>(functions);
  state.counters["peak_rss_MB"] = static_cast<double>(peak_rss_kb()) / 1024.0;
  state.counters["peak_rss_before_MB"] = static_cast<double>(before) / 1024.0;
}
BENCHMARK(BM_DwarfLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// Peak memory of a process that loads the image and builds every unit's line table (the first query in each), in a
// child of its own so that earlier benchmarks do not count; also as bytes per byte of .debug_info.
void BM_DwarfLoadPeak(benchmark::State& state) {
  const std::string path = bench_image();
  // The size from the section header: a load here would leave its freed heap in the child.
  std::uint64_t info = 0;
  {
    ElfStream stream;
    stream.open(path);
    ElfFile elf(&stream);
    std::lock_guard<std::recursive_mutex> lock(stream.mutex);
    const std::uint8_t* data = nullptr;
    if (elf.load() == 0) elf.section_view(".debug_info", data, info);
  }
  long peak = 0;
  for (auto _ : state) {
    peak = kt9bench::childPeakKiB([&path] {
      Loaded l(path);
      query_each_unit(*l.db);
    });
  }
  if (peak < 0) return state.SkipWithError("the loading child failed");
  state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
  state.counters["bytes_per_info_byte"] = info == 0 ? 0.0 : static_cast<double>(peak) * 1024.0 / static_cast<double>(info);
}
BENCHMARK(BM_DwarfLoadPeak)->Unit(benchmark::kMillisecond)->Iterations(1);

// One query per function start warms the line-table cache, so that the query benchmark measures lookups.
std::vector<std::uint64_t> query_addresses(Dwarf2Database& db) {
  std::vector<std::uint64_t> addresses;
  for (const SymScope* f : db.function_list()) addresses.push_back(f->start + (f->end - f->start) / 2);
  return addresses;
}

Loaded* shared_image() {
  static std::unique_ptr<Loaded> l;
  if (!l) {
    l.reset(new Loaded(bench_image()));
    for (std::uint64_t a : query_addresses(*l->db)) {
      SourceLocation loc;
      l->db->source_location_at(&a, loc);
    }
  }
  return l.get();
}

void BM_DwarfSourceLocation(benchmark::State& state) {
  Loaded* l = shared_image();
  std::vector<std::uint64_t> addresses = query_addresses(*l->db);
  if (addresses.empty()) {
    state.SkipWithError("no functions");
    return;
  }
  std::size_t i = static_cast<std::size_t>(state.thread_index()) * 7919;
  std::size_t found = 0;
  for (auto _ : state) {
    std::uint64_t a = addresses[i++ % addresses.size()];
    SourceLocation loc;
    if (l->db->source_location_at(&a, loc) == 0) ++found;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_DwarfSourceLocation)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
