// configure() of a 16-core configuration (eight ETMv4 and eight RISC-V cores on four funnels with their ports, a
// NoC observer and probe, an STM, an ETF and an ETR) against the simulated debug server on a loopback port.
// Reported: register accesses per second during configure, the same for a bare loop of as many Register writes
// through the same process, their ratio, and the time of one whole configure (load, build, program, save).
#include <benchmark/benchmark.h>

#include <boost/filesystem.hpp>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "target.access/TaProcessBRQ.h"
#include "target.access/vexaov/Register.h"
#include "testing/debugserver/DebugServerSim.h"
#include "trace.config/TraceTargetConfigPluginOV2.h"

namespace {

// Forwards to the debug-server process and counts every register and memory access.
class CountingProcess : public vexaov::TaProcess {
 public:
  // The inner process does the actual work; this wrapper only adds one to m_Count before each of
  // the six memory and register calls.
  explicit CountingProcess(std::shared_ptr<vexaov::TaProcess> inner) : m_Inner(std::move(inner)) {}
  bool writeMemory(const ExtAddress& a, std::uint64_t s, std::uint32_t c, const void* d) override {
    // The comma operator counts the access first, then returns the inner call's result.
    return ++m_Count, m_Inner->writeMemory(a, s, c, d);
  }
  bool readMemory(const ExtAddress& a, std::uint64_t s, std::uint32_t c, void* d) override {
    return ++m_Count, m_Inner->readMemory(a, s, c, d);
  }
  bool readMemoryPiped(const ExtAddress& a, std::uint64_t s, std::uint32_t c, void* d) override {
    return ++m_Count, m_Inner->readMemoryPiped(a, s, c, d);
  }
  bool writeRegister(const ExtAddress& a, std::uint64_t o, std::uint32_t w, const void* v) override {
    return ++m_Count, m_Inner->writeRegister(a, o, w, v);
  }
  bool readRegister(const ExtAddress& a, std::uint64_t o, std::uint32_t w, void* v) override {
    return ++m_Count, m_Inner->readRegister(a, o, w, v);
  }
  bool readRegisterPiped(const ExtAddress& a, std::uint64_t o, std::uint32_t w, std::uint32_t c, void* d) override {
    return ++m_Count, m_Inner->readRegisterPiped(a, o, w, c, d);
  }
  // unusedQuery and getType are forwarded but not counted.
  bool unusedQuery() override { return m_Inner->unusedQuery(); }
  int getType() override { return m_Inner->getType(); }
  // A plain counter: read it before and after a call sequence, and the difference is that
  // sequence's accesses.
  std::uint64_t count() const { return m_Count; }

 private:
  std::shared_ptr<vexaov::TaProcess> m_Inner;
  std::uint64_t m_Count = 0;
};

// Builds one attribute element. flag("Timestamp", true) gives
// "<BoolAttribute><Name>Timestamp</Name><DefaultValue>true</DefaultValue></BoolAttribute>".
std::string attribute(const char* kind, const std::string& name, const std::string& value) {
  return std::string("<") + kind + "Attribute><Name>" + name + "</Name><DefaultValue>" + value + "</DefaultValue></" +
         kind + "Attribute>";
}
std::string text(const std::string& name, const std::string& value) { return attribute("String", name, value); }
std::string flag(const std::string& name, bool value) { return attribute("Bool", name, value ? "true" : "false"); }
std::string number(const std::string& name, std::uint64_t value) { return attribute("UInt32", name, std::to_string(value)); }
// Writes the value in lowercase hex with a 0x prefix: 0x80100000 + 0x10000 * 3 becomes
// "0x80130000".
std::string address(const std::string& name, std::uint64_t value) {
  std::ostringstream hex;
  hex << "0x" << std::hex << value;
  return attribute("Addr64", name, hex.str());
}
// The same text serves as the default and as the allowed values, and multiple selections are
// permitted; choice("TraceMode", "") leaves both empty.
std::string choice(const std::string& name, const std::string& values) {
  return "<EnumAttribute><Name>" + name + "</Name><DefaultValue>" + values + "</DefaultValue><EnumValues>" + values +
         "</EnumValues><AllowMultiple>true</AllowMultiple></EnumAttribute>";
}
std::string block(const std::string& name, const std::string& content) {
  return "<ConfigBlock><Name>" + name + "</Name>" + content + "</ConfigBlock>";
}

// Cores 0-7 ETMv4, 8-15 RISC-V; core i on port i % 4 of funnel i / 4; funnels 0-2 on ports 4-6 of funnel 3, the
// STM on its port 7 and the NoC observer (under the probe) beside core 15 on its port 3; funnel 3 on the ETF.
std::string sixteenCores() {
  // The three strings collect the ETM core blocks, the RISC-V core blocks and the funnel blocks;
  // each goes under its own parent block below.
  std::string etm, riscv, funnels;
  for (int i = 0; i < 16; ++i) {
    // Core 9 gets "ARM Funnel 2 Port 1" as its dependency.
    std::string port = "ARM Funnel " + std::to_string(i / 4) + " Port " + std::to_string(i % 4);
    // Settings shared by both core types. The base address steps by 0x10000 and the ATB ID by one
    // per core (core 5: 0x80150000 and 0x15); cycle counting is on for even cores only.
    std::string common = flag("Enable Trace", true) + text("MemSpace", "AXI") +
                         address("Module Base Address", 0x80100000 + 0x10000 * i) + number("ATB ID", 0x10 + i) +
                         flag("Timestamp", true) + flag("Cycle Counting", i % 2 == 0) + choice("TraceMode", "") +
                         flag("Enable Logging", false) + text("Dependency", port);
    if (i < 8)
      etm += block("Core " + std::to_string(i), common + text("Trace Generator Type", "ETM") +
                                                     choice("TraceScenario", "ProgramTrace"));
    else
      riscv += block("Core " + std::to_string(i),
                     common + text("Trace Generator Type", "QUOR-V") + choice("TraceScenario", "ProgramTrace") +
                         flag("Trace Encoder Inhibit Source ID", false) + flag("Data Acquisition Messages", false) +
                         number("Trace Encoder Source ID", i) + number("Timestamp Frequency", 0) +
                         choice("Support Instruction Trace Modes", "TraditionalMode"));
  }
  for (int f = 0; f < 4; ++f) {
    std::string name = "ARM Funnel " + std::to_string(f);
    // Funnel base addresses are 0x1000 times (f + 1), so funnel 2 is at 0x3000. Funnels 0 to 2
    // depend on ports 4 to 6 of funnel 3, and funnel 3 depends on "ETF 0".
    funnels += block(name, flag("Enable Trace", false) + text("MemSpace", "DAPv6_DM_APB") +
                               address("Module Base Address", 0x1000 * (f + 1)) +
                               text("Dependency", f < 3 ? "ARM Funnel 3 Port " + std::to_string(f + 4) : "ETF 0"));
    // Funnel 3 gets eight ports and the others four. Each port depends on its own funnel.
    for (int p = 0; p < (f < 3 ? 4 : 8); ++p)
      funnels += block(name + " Port " + std::to_string(p),
                       flag("Enable Port", true) + number("Port Priority", p % 8) + text("Dependency", name));
  }
  std::string target = block("Target Access", text("ServerAddress", "127.0.0.1") + number("ServerPort", 1) +
                                                  choice("Target Access Method", "BRQ"));
  std::string timestamps =
      block("Timestamp Generator", address("Module Base Address", 0x80070000) +
                                       flag("Enable Timestamp Generator", true) + flag("Halt on Debug", false) +
                                       text("MemSpace", "APB") + number("Counter Base Frequency", 0));
  std::string noc = block("Main NoC observer", flag("Enable Trace", false) + address("Module Base Address", 0x80030000) +
                                                   address("STP Base Address", 0x80031000) + text("MemSpace", "APB") +
                                                   number("SyncPeriod", 300) + number("ATB ID", 0x31) +
                                                   text("Dependency", "ARM Funnel 3 Port 3"));
  std::string probe = block("Main NoC packet Probe 0",
                            flag("Enable Trace", true) + text("MemSpace", "APB") + flag("Enable Payload", true) +
                                address("Module Base Address", 0x80040000) + flag("Enable Statistics", true) +
                                flag("Enable Intrusive Mode", false) + number("Trace Port", 3) +
                                text("Dependency", "Main NoC observer"));
  std::string stm = block("STM", flag("Enable Trace", true) + text("MemSpace", "AXI") +
                                     address("Module Base Address", 0x80050000) + flag("Timestamp", true) +
                                     text("Dependency", "ARM Funnel 3 Port 7"));
  std::string streams = block(
      "Data Streams",
      choice("TraceLocation", "DDR") +
          block("ETF 0", choice("BufferMode", "Internal") + flag("Enable Buffer", true) + text("MemSpace", "AXI") +
                             address("Module Base Address", 0x80060000) + choice("TraceCollectionMode", "Overwrite") +
                             text("Dependency", "")) +
          block("DDR 0", flag("Enable Buffer", true) + text("MemSpace", "AXI") + address("Module Base Address", 0x80068000) +
                             address("Trace Buffer Base Address", 0x1280000000) + address("Trace Buffer Size", 0x800000) +
                             choice("TraceCollectionMode", "OneBuffer") + text("Dependency", "")));
  // Assembles the whole configuration. Cores, probe, STM and RISC-V cores go under "Trace
  // Generators"; funnels, NoC observer and data streams each get their own top-level block.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><VEXAOV><Configuration><Name>16 cores</Name><Version>1</Version>" +
         target + timestamps +
         block("Trace Generators", block("CORE", etm) + block("NOC", block("MAIN", probe)) + block("STM", stm) +
                                       block("QUOR-V", riscv)) +
         block("GPP Funnel", funnels) + block("NoC Modules", noc) + streams + "</Configuration></VEXAOV>";
}

void BM_ConfigureSixteenCores(benchmark::State& state) {
  debugserver::DebugServerSim server;
  // Connects to the simulated server on the port it actually opened; `server` is declared first,
  // so it is still running when the process uses it.
  auto brq = std::make_shared<vexaov::TaProcessBRQ>("127.0.0.1", server.port(), "c0", "soc", "core", "AXI", "little");
  auto process = std::make_shared<CountingProcess>(brq);
  // A fresh folder per run keeps concurrent runs from sharing the configuration file.
  auto folder = boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("kt9-bench-%%%%-%%%%");
  boost::filesystem::create_directories(folder);
  const std::string path = (folder / "sixteen.xml").string();
  const std::string document = sixteenCores();
  // The register the bare loop writes, so it is driven through the same counting process as
  // configure.
  vexaov::Register<std::uint32_t> scratch(0x90000000, 0, "AXI", "scratch");

  std::uint64_t configureAccesses = 0;
  double configureSeconds = 0;
  double loopSeconds = 0;
  bool ok = true;
  std::ostringstream discarded;
  // Module log output goes into `discarded` until the buffer is restored after the loop.
  auto* saved = std::cout.rdbuf(discarded.rdbuf());  // log lines of the modules
  for (auto _ : state) {
    state.PauseTiming();
    // Written anew before every iteration, outside the timing, so each configure loads the same
    // text.
    std::ofstream(path) << document;
    state.ResumeTiming();
    // Read afresh each iteration, because the bare loop's writes also raise the count.
    const std::uint64_t before = process->count();
    auto plugin = std::make_shared<CONFIG_OV2::TraceTargetConfigPluginOV2>("bench", "1.0.0", path,
                                                                           "TraceTargetConfigPluginOV2");
    plugin->setTaProcess(process);
    auto configureStart = std::chrono::steady_clock::now();
    // configure is called before the `&&`, so it runs every iteration even after an earlier
    // failure.
    ok = plugin->configure() && ok;
    configureSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - configureStart).count();
    const std::uint64_t accesses = process->count() - before;
    configureAccesses += accesses;

    state.PauseTiming();
    auto start = std::chrono::steady_clock::now();
    // Exactly as many writes as configure made, so the two totals stay equal and their times can
    // be compared directly.
    for (std::uint64_t i = 0; i < accesses; ++i) scratch.write(process, static_cast<std::uint32_t>(i));
    loopSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.ResumeTiming();
  }
  // Restored before reporting, so any later output reaches the console.
  std::cout.rdbuf(saved);
  boost::system::error_code ignored;
  boost::filesystem::remove_all(folder, ignored);
  if (!ok) state.SkipWithError("configure failed");
  using benchmark::Counter;
  // Average accesses per configure over all iterations.
  state.counters["configure_accesses"] = Counter(double(configureAccesses) / state.iterations());
  state.counters["configure_accesses_per_s"] = Counter(double(configureAccesses) / configureSeconds);
  state.counters["loop_accesses_per_s"] = Counter(double(configureAccesses) / loopSeconds);
  // As many accesses in both: the ratio of the rates is the inverse ratio of the times.
  state.counters["ratio"] = Counter(loopSeconds / configureSeconds);
}
// At least 5 seconds of runs.
BENCHMARK(BM_ConfigureSixteenCores)->Unit(benchmark::kMillisecond)->MinTime(5);

}  // namespace

BENCHMARK_MAIN();
