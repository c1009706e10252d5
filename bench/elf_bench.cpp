// ELF reader and demangler speed: opening a large shared library of the machine (time and resident memory),
// symbol lookups by name and address, and demangled names per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

#include "symbols/Demangle.h"
#include "symbols/ElfFile.h"
#include "symbols/ElfInterface.h"

using namespace ryn::internal;

namespace {

std::string large_image()
{
    if (const char* env = std::getenv("KT9_BENCH_ELF")) return env;
    for (const char* c : {"/usr/lib/x86_64-linux-gnu/libLLVM-14.so.1", "/usr/lib/llvm-14/lib/libLLVM-14.so.1",
                          "/usr/lib/x86_64-linux-gnu/libstdc++.so.6"}) {
        if (access(c, R_OK) == 0) return c;
    }
    return {};
}

// Heap bytes in use (the reader's tables live on the heap; the image itself is read, not mapped).
long heap_kib()
{
    // mallinfo2().uordblks counts the bytes of allocated heap blocks at this moment, not a peak,
    // so a difference of two readings shows what stayed allocated in between.
    return static_cast<long>(mallinfo2().uordblks / 1024);
}

struct Names {
    std::vector<std::string> mangled;
    std::vector<std::uint64_t> addresses;
};

const Names& image_names()
{
    // The lambda runs once, on first use. If the image fails to open or load, the lists stay
    // empty, and both benchmarks that use them skip on that.
    static Names names = [] {
        Names n;
        ElfStream stream;
        if (!stream.open(large_image())) return n;
        ElfFile elf(&stream);
        {
            std::lock_guard<std::recursive_mutex> g(stream.mutex);
            if (elf.load() != 0) return n;
        }
        elf.load_symtab();
        elf.load_dynamic();
        // The static symbol table is preferred. The dynamic table is read only when the static one
        // has no entries.
        const bool dynamic = elf.static_symbol_count() == 0;
        const std::uint64_t count = dynamic ? elf.dynamic_symbol_count() : elf.static_symbol_count();
        for (std::uint64_t i = 0; i < count; ++i) {
            ElfSymbol s;
            // Keeps only defined functions: type 2 is the ELF function type, and section index 0
            // marks an undefined symbol.
            if (elf.raw_symbol(i, dynamic, s) != 0 || s.type() != 2 || s.sectionIndex == 0) continue;
            const char* name = dynamic ? elf.dynamic_symbol_name(i) : elf.static_symbol_name(i);
            if (name == nullptr) continue;
            std::string text(name);
            // Cuts a version suffix: "name@@VER" becomes "name". When there is no '@', find
            // returns npos and substr keeps the whole text.
            n.mangled.push_back(text.substr(0, text.find('@')));
            // This list runs parallel to `mangled`, so index k names and locates the same symbol.
            n.addresses.push_back(s.value);
        }
        return n;
    }();
    return names;
}

void BM_OpenLargeImage(benchmark::State& state)
{
    const std::string path = large_image();
    if (path.empty()) {
        state.SkipWithError("no large image on this machine");
        return;
    }
    long grown = 0;
    for (auto _ : state) {
        const long before = heap_kib();
        QmvHandle reader = 0;
        if (QmvOpenElf(path.c_str(), &reader) != QMV_S_OK) {
            state.SkipWithError("open failed");
            return;
        }
        // The symbol index is built on the first symbol query: count it as part of opening.
        std::uint8_t kind = 0;
        QmvGetElfCodeKind(reader, 0, &kind);
        // Taken before closing, so it is the growth while the reader is open. Only the last
        // iteration's value reaches the counter.
        grown = heap_kib() - before;
        QmvCloseHandle(reader);
    }
    state.counters["heap_KiB_while_open"] = static_cast<double>(grown);
    state.SetLabel(path);
}
BENCHMARK(BM_OpenLargeImage)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SymbolLookups(benchmark::State& state)
{
    const Names& names = image_names();
    QmvHandle reader = 0;
    if (names.mangled.empty() || QmvOpenElf(large_image().c_str(), &reader) != QMV_S_OK) {
        state.SkipWithError("no large image on this machine");
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        // The names are used in turn; after the last one, the modulo wraps k back to 0.
        const std::size_t k = i++ % names.mangled.size();
        QmvHandle symbol = 0;
        // Argument 0 looks each name up; argument 1 looks up each recorded address.
        if (state.range(0) == 0) {
            // A found symbol comes back as a handle, which is closed each time so that handles do
            // not pile up across iterations.
            if (QmvGetElfSymbolByName(reader, names.mangled[k].c_str(), &symbol) == QMV_S_OK) QmvCloseHandle(symbol);
        } else {
            std::uint32_t count = 0;
            QmvHandle* list = nullptr;
            if (QmvGetElfSymbolsByAddress(reader, names.addresses[k], &count, &list) == QMV_S_OK) {
                // Each handle in the returned list is closed before the list's own memory is
                // released.
                for (std::uint32_t j = 0; j < count; ++j) QmvCloseHandle(list[j]);
                std::free(list);
            }
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.SetLabel(state.range(0) == 0 ? "by name" : "by address");
    QmvCloseHandle(reader);
}
BENCHMARK(BM_SymbolLookups)->Arg(0)->Arg(1);

void BM_DemangleNames(benchmark::State& state)
{
    const Names& names = image_names();
    if (names.mangled.empty()) {
        state.SkipWithError("no large image on this machine");
        return;
    }
    std::vector<char> buffer(4096);
    std::size_t i = 0;
    for (auto _ : state) {
        // The same 4096-byte buffer serves every call, so the loop makes no allocation of its own.
        Demangle(names.mangled[i++ % names.mangled.size()].c_str(), buffer.data(), buffer.size());
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_DemangleNames);

}  // namespace

BENCHMARK_MAIN();
