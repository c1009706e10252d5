// Load and save of a configuration of 1,000 blocks x 50 attributes (all thirteen kinds in turn) through the
// configuration XML binding. Reports MB/s of the document text and the process's peak resident memory.
#include "common/xml/ConfigXml.h"

#include <benchmark/benchmark.h>

#include <string>
#include <sys/resource.h>

namespace {

// Builds the XML text of `blocks` blocks of `attributes` attributes each, whose kind cycles
// through thirteen kinds by index modulo 13 (attribute 49 is a double); even-numbered blocks are
// mutable.
std::string build_document(int blocks, int attributes)
{
    vexaov::c_VEXAOV root;
    vexaov::c_Configuration& conf = root.get_Configuration();
    conf.set_Name("bench");
    conf.set_Version("1.0");
    for (int b = 0; b < blocks; ++b) {
        conf.append_ConfigBlock();
        vexaov::c_ConfigBlock& block = conf.back_ConfigBlock();
        block.set_Name("Block " + std::to_string(b));
        block.set_Mutable(b % 2 == 0);
        for (int a = 0; a < attributes; ++a) {
            // The item just appended is reached through back_anon_StringAttribute and then filled
            // through the one get_ accessor its case calls.
            block.append_anon_StringAttribute();
            vexaov::c_anon_StringAttribute& item = block.back_anon_StringAttribute();
            const std::string name = "Attribute " + std::to_string(a);
            switch (a % 13) {
            // The ampersand and angle brackets must be escaped in XML text, so this default
            // exercises escaping on save and unescaping on load.
            case 0: { auto& x = item.get_StringAttribute(); x.set_Name(name); x.set_DefaultValue("value & <text>"); x.set_Mutable(true); break; }
            case 1: { auto& x = item.get_PathAttribute(); x.set_Name(name); x.set_DefaultValue("/opt/images/app.elf"); break; }
            case 2: { auto& x = item.get_FileAttribute(); x.set_Name(name); x.set_DefaultValue("trace.bin"); break; }
            case 3: { auto& x = item.get_Int32Attribute(); x.set_Name(name); x.set_DefaultValue(-a * 1000); x.get_Int32Range().set_MaxValue(1 << 30); break; }
            // Cases 4 and 6 use values beyond the signed range of their widths, and case 6 the
            // largest 64-bit unsigned value.
            case 4: { auto& x = item.get_UInt32Attribute(); x.set_Name(name); x.set_DefaultValue(4000000000u); break; }
            case 5: { auto& x = item.get_Int64Attribute(); x.set_Name(name); x.set_DefaultValue(-123456789012345LL); break; }
            case 6: { auto& x = item.get_UInt64Attribute(); x.set_Name(name); x.set_DefaultValue(18446744073709551615ULL); break; }
            case 7: { auto& x = item.get_Addr32Attribute(); x.set_Name(name); x.set_DefaultValue("0xE000EDF0"); break; }
            case 8: { auto& x = item.get_Addr64Attribute(); x.set_Name(name); x.set_DefaultValue("0x0000001000000000"); break; }
            case 9: { auto& x = item.get_FloatAttribute(); x.set_Name(name); x.set_DefaultValue(0.1f * a); x.get_FloatRange().get_MinFloatValue().set_MinValue(0); break; }
            case 10: { auto& x = item.get_DoubleAttribute(); x.set_Name(name); x.set_DefaultValue(1.0 / (a + 1)); break; }
            case 11: { auto& x = item.get_BoolAttribute(); x.set_Name(name); x.set_DefaultValue(true); x.set_ReadOnly(false); break; }
            default: { auto& x = item.get_EnumAttribute(); x.set_Name(name); x.set_DefaultValue("B"); x.set_EnumValues("A;B;C"); break; }
            }
        }
    }
    std::string text;
    root.marshal(&text);
    return text;
}

const std::string& document()
{
    // Built once, on the first call, and kept for the process; every benchmark calls this before
    // its timed loop, so building the 50,000-attribute document is never timed.
    static const std::string text = build_document(1000, 50);
    return text;
}

// ru_maxrss is the process's high-water mark, so it includes the cached document and whatever
// earlier benchmarks peaked at, and the counter can only grow from one benchmark to the next; on
// Linux it is in KiB, hence the division by 1024 for MB.
void report_peak(benchmark::State& state)
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["document_MB"] = static_cast<double>(document().size()) / (1024.0 * 1024.0);
}

void BM_LoadConfiguration(benchmark::State& state)
{
    const std::string& text = document();
    for (auto _ : state) {
        // Starts nonzero, so the check below counts the read as failed unless the parse sets it to
        // 0.
        lmx::elmx_error err = -1;
        vexaov::c_VEXAOV root(text, &err);
        if (err != 0)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    report_peak(state);
}
BENCHMARK(BM_LoadConfiguration)->Unit(benchmark::kMillisecond);

void BM_SaveConfiguration(benchmark::State& state)
{
    const std::string& text = document();
    lmx::elmx_error err = -1;
    // Parsed once outside the loop, so each iteration times marshalling alone.
    vexaov::c_VEXAOV root(text, &err);
    for (auto _ : state) {
        std::string out;
        // Saving the parsed document must give text of exactly the input's length; any other size
        // marks the write as failed.
        if (root.marshal(&out) != 0 || out.size() != text.size())
            state.SkipWithError("write failed");
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    report_peak(state);
}
BENCHMARK(BM_SaveConfiguration)->Unit(benchmark::kMillisecond);

void BM_LoadAndSaveFile(benchmark::State& state)
{
    const std::string& text = document();
    const std::string path = "/tmp/bench_config_xml.xml";
    {
        lmx::elmx_error err = -1;
        vexaov::c_VEXAOV root(text, &err);
        // Seeds the file once; each iteration then reads it and writes it back to the same path.
        root.marshal(path.c_str());
    }
    for (auto _ : state) {
        lmx::elmx_error err = -1;
        vexaov::c_VEXAOV root(path.c_str(), &err);
        if (err != 0 || root.marshal(path.c_str()) != 0)
            state.SkipWithError("file round trip failed");
    }
    // Twice the text size per iteration, as the document is both read and written.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * 2));
    report_peak(state);
    std::remove(path.c_str());
}
BENCHMARK(BM_LoadAndSaveFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
