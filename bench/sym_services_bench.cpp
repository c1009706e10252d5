// Symbol services on a generated AArch64 image: ~100,000 small functions, each with an inlined helper.
//
// The image is KT9_SYM_BENCH_IMAGE when set; otherwise it is generated, compiled with clang-14 (-O2 -g -gdwarf-4)
// and linked with ld.lld into a temporary folder that goes when the program ends. Every figure is printed beside
// its peer from the same run: llvm-dwarfdump-14 --statistics for the build, llvm-objdump-14 -d for decoding.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "sym.services/MrexExecutable.h"
#include "sym.services/SymbolServices.h"

using namespace ov_sym_service;

namespace {

// 10 units of 10,000 functions each give f0 to f99999 and their helpers h0 to h99999.
constexpr int kUnits = 10;
constexpr int kFunctionsPerUnit = 10000;

// Wall-clock time of a whole shell command, including process start-up; its exit status is not
// looked at.
double seconds_of(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  std::system(command.c_str());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Bytes currently allocated through malloc (glibc's uordblks). The differences of two readings
// give the heap cost of the code between them.
std::size_t heap_in_use() { return mallinfo2().uordblks; }

struct BenchImage {
  std::string folder;
  std::string path;
  BenchImage() {
    // A given image path leaves `folder` empty, so the destructor deletes nothing.
    if (const char* given = std::getenv("KT9_SYM_BENCH_IMAGE")) {
      path = given;
      return;
    }
    char pattern[] = "/tmp/kt9_sym_benchXXXXXX";
    // If mkdtemp fails, the files go straight into /tmp, and the destructor then leaves that
    // folder alone.
    folder = mkdtemp(pattern) ? pattern : "/tmp";
    std::string jobs;
    std::string objects;
    for (int u = 0; u < kUnits; ++u) {
      const std::string source = folder + "/unit" + std::to_string(u) + ".c";
      std::ofstream out(source);
      if (u == 0) out << "int start(void) { return 0; }\n";
      // Each function's constants come from its index. For i = 100, h100 returns x * 6 + 9 and
      // f100 xors that with x >> 3.
      for (int i = u * kFunctionsPerUnit; i < (u + 1) * kFunctionsPerUnit; ++i)
        out << "static inline int h" << i << "(int x) { return x * " << i % 97 + 3 << " + " << i % 13 << "; }\n"
            << "int f" << i << "(int x) { return h" << i << "(x) ^ (x >> " << i % 7 + 1 << "); }\n";
      objects += " '" + source + ".o'";
      // Object names are the source names plus ".o", which is where the compile step below writes
      // them.
      jobs += "'" + source + "'\n";
    }
    std::ofstream(folder + "/units") << jobs;
    // xargs reads one source per line of the units file and runs up to four clang jobs at once,
    // writing each object next to its source.
    std::system(("xargs -P4 -I{} clang-14 --target=aarch64-none-elf -O2 -g -gdwarf-4 -ffreestanding -c {} -o {}.o < '" +
                 folder + "/units'")
                    .c_str());
    path = folder + "/big.elf";
    // Links at `start`, which only unit 0 defines.
    std::system(("ld.lld-14 -e start" + objects + " -o '" + path + "'").c_str());
  }
  ~BenchImage() {
    if (!folder.empty() && folder != "/tmp") std::system(("rm -rf '" + folder + "'").c_str());
  }
};

BenchImage& image() {
  // Built on first use and shared by both benchmarks; destroyed, with its folder, when the program
  // exits.
  static BenchImage built;
  return built;
}

// Every instruction address of the image (AArch64: 4 bytes each).
std::vector<std::uint64_t> addresses_of(Executable_Impl& impl) {
  std::vector<std::uint64_t> all;
  // `first` is the start address and `second` the byte length. Only whole 4-byte instructions are
  // kept: the range (0x1000, 10) gives 0x1000 and 0x1004.
  for (const auto& range : impl.getCodeSymEntries())
    for (std::uint64_t a = range.first; a + 4 <= range.first + range.second; a += 4) all.push_back(a);
  return all;
}

// Built once: the executable with every instruction visited, for the hit benchmarks.
struct Warm {
  std::shared_ptr<Executable> executable;
  std::vector<std::uint64_t> addresses;
};
Warm& warm() {
  // The lambda runs once, on the first call, before any thread reads `w`. Every address is visited
  // once here, so the timed benchmark measures repeat visits only.
  static Warm w = [] {
    Warm made;
    made.executable = get_executable({{image().path, 0}}, "ARMv8");
    made.addresses = addresses_of(*made.executable->get_impl());
    for (std::uint64_t a : made.addresses) made.executable->get_impl()->populate_instruction(a, false);
    return made;
  }();
  return w;
}

void BM_BuildAndFirstVisits(benchmark::State& state) {
  const std::string& path = image().path;
  for (auto _ : state) {
    const double dwarfdump = seconds_of("llvm-dwarfdump-14 --statistics '" + path + "' > /dev/null");
    const std::size_t heap0 = heap_in_use();
    QmvHandle reader = 0;
    QmvOpenElf(path.c_str(), &reader);
    // Heap cost of opening the image with QmvOpenElf alone; the handle is closed before the
    // executable is built, so the two measurements do not overlap.
    const std::size_t heapDatabase = heap_in_use() - heap0;
    QmvCloseHandle(reader);

    const std::size_t heap1 = heap_in_use();
    auto start = std::chrono::steady_clock::now();
    auto executable = get_executable({{path, kNoAddress}}, "ARMv8");
    const double build = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::size_t heapExecutable = heap_in_use() - heap1;
    Executable_Impl& impl = *executable->get_impl();
    const double procedures = static_cast<double>(impl.procedures().size());

    const std::vector<std::uint64_t> addresses = addresses_of(impl);
    const std::size_t heap2 = heap_in_use();
    start = std::chrono::steady_clock::now();
    for (std::uint64_t a : addresses) benchmark::DoNotOptimize(impl.populate_instruction(a, false));
    const double visits = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::size_t heapInstructions = heap_in_use() - heap2;

    const double objdump = seconds_of("llvm-objdump-14 -d '" + path + "' > /dev/null");
    start = std::chrono::steady_clock::now();
    std::size_t textBytes = 0;
    // Second visit of each address, now after the first visits, plus the length of its disassembly
    // text.
    for (std::uint64_t a : addresses) textBytes += impl.populate_instruction(a, false)->get_disassembly().size();
    benchmark::DoNotOptimize(textBytes);
    const double texts = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const double n = static_cast<double>(addresses.size());
    state.counters["procedures"] = procedures;
    state.counters["instructions"] = n;
    state.counters["build_s"] = build;
    state.counters["dwarfdump_statistics_s"] = dwarfdump;
    state.counters["build_over_dwarfdump"] = build / dwarfdump;
    state.counters["bytes_per_procedure_beyond_dwarf"] =
        (static_cast<double>(heapExecutable) - static_cast<double>(heapDatabase)) / procedures;
    state.counters["bytes_per_cached_instruction"] = static_cast<double>(heapInstructions) / n;
    state.counters["first_visits_per_s"] = n / visits;
    state.counters["objdump_instructions_per_s"] = n / objdump;
    // Above 1 means the first visits decoded faster than llvm-objdump -d took for the whole image.
    state.counters["first_visits_over_objdump"] = objdump / visits;
    state.counters["texts_per_s"] = n / texts;
    state.counters["texts_over_objdump"] = objdump / texts;
  }
}
// One iteration only: it spawns external tools and builds a new executable from scratch.
BENCHMARK(BM_BuildAndFirstVisits)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_CacheHits(benchmark::State& state) {
  Warm& w = warm();
  Executable_Impl& impl = *w.executable->get_impl();
  // Threads start 7919 addresses apart (thread 3 at 23757) and wrap to index 0 at the end of the
  // list.
  std::size_t i = static_cast<std::size_t>(state.thread_index()) * 7919;
  for (auto _ : state) {
    benchmark::DoNotOptimize(impl.populate_instruction(w.addresses[i], false));
    if (++i == w.addresses.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CacheHits)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
