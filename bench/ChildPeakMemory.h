#pragma once
// Peak resident set of a piece of work run in a forked child process (what it inherited at the fork included), for
// benchmarks that check memory stays flat as the input grows; what earlier benchmarks allocated does not count.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>

namespace kt9bench {

// Peak resident set (KiB) of a forked child that runs `work` and exits; -1 when the child failed.
inline long childPeakKiB(const std::function<void()>& work) {
  const pid_t child = fork();
  if (child == 0) {
    work();
    _exit(0);
  }
  int status = 0;
  struct rusage usage {};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

// The counters peak_KiB_1M_events and peak_KiB_10M_events: `peakFor` replays that many events in a child.
inline void peakMemoryAtTwoLengths(benchmark::State& state, const std::function<long(std::uint64_t)>& peakFor) {
  long small = 0, large = 0;
  for (auto _ : state) {
    small = peakFor(1000000);
    large = peakFor(10000000);
  }
  if (small < 0 || large < 0) return state.SkipWithError("the replaying child failed");
  state.counters["peak_KiB_1M_events"] = static_cast<double>(small);
  state.counters["peak_KiB_10M_events"] = static_cast<double>(large);
}

}  // namespace kt9bench
