#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test. Then rebuilds the concurrency-sensitive test binaries
# with ThreadSanitizer and runs them too. Fails when a test fails, when no test ran or when a runner's summary is
# missing; the last line counts what ctest and each ThreadSanitizer binary reported.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
jobs=$(nproc)
# KT9_DEBUG_INFO=OFF builds without debug information, with about a quarter less compile time (CI does).
debug_info=${KT9_DEBUG_INFO:-ON}

# Everything is switched on explicitly: an earlier configure of the same folder (the sample job turns the tests
# off) must not leave any of it off in the cache.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKT9_DEBUG_INFO="$debug_info" \
      -DKT9_BUILD_TESTS=ON -DKT9_BUILD_BENCH=ON -DKT9_BUILD_PROGRAMS=ON -DKT9_TEST_SOURCES= >/dev/null
cmake --build build -j "$jobs"
(cd build && ctest -j "$jobs" --no-tests=error --output-on-failure --timeout 600) | tee build/ctest-summary.log
ctest_total=$(sed -n 's/^100% tests passed, 0 tests failed out of \([0-9][0-9]*\)$/\1/p' build/ctest-summary.log | tail -n 1)
if [ -z "$ctest_total" ] || [ "$ctest_total" -eq 0 ]; then
  echo "test.sh: ctest printed no passing summary line" >&2
  exit 1
fi
# Only the tests that need an input the user must name (an image given by KT9_DWARF_ANSWERS_IMAGE) may skip, and
# they say so; any other skipped test is a failure, so a machine without the oracles or the test data never passes.
opt_in_skips='^DwarfAnswersLarge\.'
skipped=$(sed -n 's/^[[:space:]]*[0-9][0-9]* - \(.*\) (Skipped)$/\1/p' build/ctest-summary.log | grep -v -E "$opt_in_skips" || true)
if [ -n "$skipped" ]; then
  echo "test.sh: these tests were skipped, which only the opt-in ones may be:" >&2
  echo "$skipped" >&2
  exit 1
fi

# Test files whose cases run code on several threads: threads of their own, the worker pool or a server double. The
# ThreadSanitizer pass builds and runs only these (with their binaries' helpers), and no program: the decoder's
# worker pool is checked in-process, which spares building every decoder a second time.
TSAN_TEST_SOURCES=(
  common/tests/ConfigBlockTest.cpp common/tests/ContainersTest.cpp common/tests/LogTest.cpp
  common/tests/PluginIdentityTest.cpp
  common/xml/tests/ConcurrencyTest.cpp
  symbols/tests/DwarfAnswersTest.cpp symbols/tests/DwarfOracleTest.cpp symbols/tests/DwarfUnitDiesTest.cpp
  symbols/tests/ElfInterfaceTest.cpp
  symbols/tests/HandleRegistryTest.cpp
  sym.services/tests/ConcurrencyTest.cpp sym.services/tests/InstructionCacheTest.cpp
  analysisdata/tests/RowPathTest.cpp
  disasm/tests/ConcurrencyTest.cpp disasm/tests/DspConcurrencyTest.cpp disasm/tests/DunecoreDnc1PluginTest.cpp
  pipeline/tests/BackgroundFileBufferTest.cpp pipeline/tests/RowOutputTest.cpp pipeline/tests/WorkerPoolTest.cpp
  target.access/tests/BrqGdbOracleTest.cpp target.access/tests/BrqMonitorTest.cpp
  target.access/tests/DummyServerTest.cpp target.access/tests/TaProcessBRQTest.cpp
  target.access/tests/TaProcessManagerTest.cpp
  target.agent/user/tests/AgentClientTest.cpp target.agent/user/tests/AgentProtocolTest.cpp)
for f in "${TSAN_TEST_SOURCES[@]}"; do
  if [ ! -f "$f" ]; then
    echo "test.sh: the ThreadSanitizer list names $f, which does not exist" >&2
    exit 1
  fi
done
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKT9_DEBUG_INFO="$debug_info" \
      -DKT9_SANITIZE=thread -DKT9_BUILD_TESTS=ON -DKT9_BUILD_BENCH=OFF -DKT9_BUILD_PROGRAMS=OFF \
      -DKT9_TEST_SOURCES="$(IFS=';'; echo "${TSAN_TEST_SOURCES[*]}")" >/dev/null
mapfile -t tsan_targets < <(cmake --build build-tsan --target help |
  sed -n 's/^\([A-Za-z0-9_.]*_tests\): .*/\1/p' | sort -u)
if [ "${#tsan_targets[@]}" -eq 0 ]; then
  echo "test.sh: no test binary to build with ThreadSanitizer" >&2
  exit 1
fi
cmake --build build-tsan -j "$jobs" --target "${tsan_targets[@]}"
tsan_total=0
for t in "${tsan_targets[@]}"; do
  bin=$(find build-tsan -type f -name "$t" -perm -u+x | head -n 1)
  echo "== ThreadSanitizer: $t"
  TSAN_OPTIONS="halt_on_error=1" "$bin" --gtest_brief=1 | tee build-tsan/last-run.log
  passed=$(sed -n 's/^\[  PASSED  \] \([0-9][0-9]*\) tests*\..*/\1/p' build-tsan/last-run.log | tail -n 1)
  if [ -z "$passed" ] || [ "$passed" -eq 0 ]; then
    echo "test.sh: $t under ThreadSanitizer printed no passing summary line" >&2
    exit 1
  fi
  tsan_total=$((tsan_total + passed))
done

# Every step above stops the script on a failure, so reaching this line means all of them passed.
echo "tests: $((ctest_total + tsan_total)) passed, 0 failed"
