// ETR read-out through the simulated debug server on loopback (bytes of trace per second), beside a raw loopback
// exchange of the same sizes (a 100-byte request, a 16 KiB reply: what one piped chunk costs on the wire at best).
// ProbePeakRss runs the kt9.probe program against a simulator in a child process and reports its peak RSS.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "probe/OV1ProbePlugin.h"
#include "target.access/TaProcessBRQ.h"
#include "testing/debugserver/DebugServerSim.h"
#include "testing/debugserver/TraceMemory.h"

using debugserver::TraceMemory;

namespace {

// Base address of the simulated ETR; it must match the "Module Base Address" that configXml
// writes, or the probe reads from a place where no trace memory is registered.
constexpr std::uint64_t kEtrBase = 0x20070000;

std::string tempFolder() {
  char pattern[] = "/tmp/kt9-probe-bench-XXXXXX";
  // mkdtemp fills in the X characters of `pattern` in place, so the returned string is the created
  // directory; if creation fails, "/tmp" is returned instead.
  return mkdtemp(pattern) ? pattern : "/tmp";
}

std::string configXml(int port) {
  auto attribute = [](const std::string& kind, const std::string& name, const std::string& value) {
    return "<" + kind + "><Name>" + name + "</Name><DefaultValue>" + value + "</DefaultValue></" + kind + ">";
  };
  // An enum attribute whose only allowed value is its default.
  auto choice = [](const std::string& name, const std::string& value) {
    return "<EnumAttribute><Name>" + name + "</Name><DefaultValue>" + value + "</DefaultValue><EnumValues>" + value +
           "</EnumValues><AllowMultiple>false</AllowMultiple></EnumAttribute>";
  };
  return "<VEXAOV><Configuration><Name>bench</Name><Version>1.0</Version><ConfigBlock><Name>Target Access</Name>" +
         attribute("StringAttribute", "ServerAddress", "127.0.0.1") +
         attribute("UInt32Attribute", "ServerPort", std::to_string(port)) + choice("Target Access Method", "BRQ") +
         attribute("StringAttribute", "SOC", "soc") + attribute("StringAttribute", "Connection", "c0") +
         attribute("StringAttribute", "Core", "core") + attribute("StringAttribute", "MemSpace", "AXI") +
         choice("endianness", "little") + "</ConfigBlock><ConfigBlock><Name>Data Streams</Name>" +
         choice("TraceLocation", "DDR") + "<ConfigBlock><Name>DDR</Name>" +
         attribute("StringAttribute", "MemSpace", "AXI") +
         attribute("Addr64Attribute", "Module Base Address", "0x0000000020070000") +
         "</ConfigBlock></ConfigBlock></Configuration></VEXAOV>";
}

// The returned TraceMemory is shared with the server, so a later load() on it changes what the
// server serves. Its size argument is bytes / 4: 8 MiB gives 2,097,152.
std::shared_ptr<TraceMemory> etrWithTrace(debugserver::DebugServerSim& server, std::size_t bytes) {
  server.setMemorySpaces({"AXI"});
  auto tmc = std::make_shared<TraceMemory>(TraceMemory::ETR, static_cast<std::uint32_t>(bytes / 4));
  server.addTraceMemory("ETR", "AXI", kEtrBase, tmc);
  return tmc;
}

std::vector<std::uint8_t> trace(std::size_t bytes) {
  std::vector<std::uint8_t> data(bytes);
  // A repeatable pattern whose offset shifts every 512 bytes. For example, i = 513 gives 513 * 31
  // + 1 = 15904, which stores 32.
  for (std::size_t i = 0; i < bytes; ++i) data[i] = static_cast<std::uint8_t>(i * 31 + (i >> 9));
  return data;
}

void EtrReadout(benchmark::State& state) {
  // The argument is in MiB: Arg(8) gives 8 << 20 = 8,388,608 bytes.
  const std::size_t bytes = static_cast<std::size_t>(state.range(0)) << 20;
  debugserver::DebugServerSim server;
  auto tmc = etrWithTrace(server, bytes);
  const auto data = trace(bytes);
  const std::string folder = tempFolder();
  // The file is written before the plugin is constructed, because the plugin is given its path.
  std::ofstream(folder + "/probe.xml") << configXml(server.port());
  auto plugin = std::make_shared<OV::OV1ProbePlugin>("uuid", "1.0.0", folder + "/probe.xml", "OV1Probe");
  plugin->setTaProcess(
      std::make_shared<vexaov::TaProcessBRQ>("127.0.0.1", server.port(), "c0", "soc", "core", "AXI", "little"));
  // The progress lines would flood the terminal.
  (void)!std::freopen("/dev/null", "w", stderr);
  for (auto _ : state) {
    // Reloading is kept out of the measured time, so only collect() is timed.
    state.PauseTiming();
    // Loading the trace again makes the stopped TMC hold it anew, as after a fresh capture.
    tmc->load(data);
    state.ResumeTiming();
    if (!plugin->collect(folder + "/out.bin", "soc")) state.SkipWithError("collection failed");
  }
  // Reported as trace bytes per second of real time.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  std::system(("rm -rf '" + folder + "'").c_str());
}

// The same sizes as one piped chunk of the read-out: a 100-byte request, a 16 KiB reply, over loopback TCP.
void RawLoopbackExchange(benchmark::State& state) {
  const std::size_t replySize = 16 * 1024;
  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof local);
  ::listen(listener, 1);
  // The port was left at zero in bind, so the port the kernel picked is read back into `local`,
  // which connect uses later.
  socklen_t size = sizeof local;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&local), &size);
  // The peer answers each complete 100-byte request with one reply. It stops once recv returns
  // zero or an error, which happens when the client socket is closed.
  std::thread peer([&] {
    int client = ::accept(listener, nullptr, nullptr);
    int one = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::vector<char> request(100), reply(replySize, 'x');
    for (;;) {
      std::size_t got = 0;
      // recv may return part of a request, so the loop reads until all 100 bytes have arrived.
      while (got < request.size()) {
        ssize_t rc = ::recv(client, request.data() + got, request.size() - got, 0);
        if (rc <= 0) {
          ::close(client);
          return;
        }
        got += static_cast<std::size_t>(rc);
      }
      ::send(client, reply.data(), reply.size(), 0);
    }
  });
  int sock = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  ::connect(sock, reinterpret_cast<sockaddr*>(&local), sizeof local);
  std::vector<char> request(100, 'r'), reply(replySize);
  for (auto _ : state) {
    ::send(sock, request.data(), request.size(), 0);
    std::size_t got = 0;
    while (got < replySize) got += static_cast<std::size_t>(::recv(sock, reply.data() + got, replySize - got, 0));
  }
  ::close(sock);
  // The join comes after closing `sock`: that close is what ends the peer's loop.
  peer.join();
  ::close(listener);
  // 4096 * 4 = 16384, the reply size, so only reply bytes are counted per exchange.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 4096 * 4));
}

// Peak RSS of the kt9.probe program reading an ETR of range(0) MiB from a simulator in a child process.
void ProbePeakRss(benchmark::State& state) {
  const std::size_t bytes = static_cast<std::size_t>(state.range(0)) << 20;
  long peakKiB = 0;
  for (auto _ : state) {
    // `ports` carries the simulator's port from child to parent. `done` tells the simulator when
    // to exit.
    int ports[2], done[2];
    if (::pipe(ports) != 0 || ::pipe(done) != 0) {
      state.SkipWithError("pipe");
      return;
    }
    pid_t simulator = ::fork();
    // The simulator child keeps serving until a byte arrives on `done`. _Exit then ends it without
    // running destructors.
    if (simulator == 0) {
      debugserver::DebugServerSim server;
      auto tmc = etrWithTrace(server, bytes);
      tmc->load(trace(bytes));
      int port = server.port();
      (void)!::write(ports[1], &port, sizeof port);
      char byte;
      (void)!::read(done[0], &byte, 1);
      std::_Exit(0);
    }
    // The parent's read blocks until the simulator has written its port, so the probe never starts
    // before the server is listening.
    int port = 0;
    (void)!::read(ports[0], &port, sizeof port);
    const std::string folder = tempFolder();
    std::ofstream(folder + "/probe.xml") << configXml(port);
    pid_t probe = ::fork();
    if (probe == 0) {
      // The probe is started with relative paths, so it must run inside the folder holding
      // probe.xml.
      if (::chdir(folder.c_str()) != 0) std::_Exit(2);
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
      ::execl(KT9_BINARY_DIR "/bin/kt9.probe", "kt9.probe", "-c", "probe.xml", "-o", "out.bin", nullptr);
      // This is reached only if execl fails.
      std::_Exit(127);
    }
    int status = 0;
    // wait4 fills `usage` for the probe child alone, so the simulator's memory is not in the
    // figure.
    rusage usage{};
    ::wait4(probe, &status, 0, &usage);
    (void)!::write(done[1], "x", 1);
    ::waitpid(simulator, nullptr, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("kt9.probe failed");
    // Each iteration overwrites this value; with Iterations(1), exactly one run is reported.
    peakKiB = usage.ru_maxrss;
    std::system(("rm -rf '" + folder + "'").c_str());
    // All four pipe ends are closed in the parent after each run.
    for (int fd : {ports[0], ports[1], done[0], done[1]}) ::close(fd);
  }
  state.counters["peak_rss_KiB"] = static_cast<double>(peakKiB);
}

}  // namespace

BENCHMARK(EtrReadout)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RawLoopbackExchange)->UseRealTime();
// Each size runs once, because each run forks two processes and transfers the whole trace.
BENCHMARK(ProbePeakRss)->Arg(1)->Arg(64)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
