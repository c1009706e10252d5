#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test. Then rebuilds the concurrency-sensitive test binaries
# with ThreadSanitizer and runs them too. Fails when a test fails, when no test ran or when a runner's summary is
# missing; the last line counts what ctest and each ThreadSanitizer binary reported.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
jobs=$(nproc)

# Tests and benchmarks are switched on explicitly: an earlier configure of the same folder (the sample job turns
# them off) must not leave them off in the cache.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKT9_BUILD_TESTS=ON -DKT9_BUILD_BENCH=ON >/dev/null
cmake --build build -j "$jobs"
(cd build && ctest -j "$jobs" --no-tests=error --output-on-failure --timeout 600) | tee build/ctest-summary.log
ctest_total=$(sed -n 's/^100% tests passed, 0 tests failed out of \([0-9][0-9]*\)$/\1/p' build/ctest-summary.log | tail -n 1)
if [ -z "$ctest_total" ] || [ "$ctest_total" -eq 0 ]; then
  echo "test.sh: ctest printed no passing summary line" >&2
  exit 1
fi

# Test binaries whose tests exercise shared state from several threads.
TSAN_TARGETS=(common_tests symbols_tests disasm_tests target_access_tests common_xml_tests pipeline_tests sym_services_tests)
present=()
tsan_total=0
for t in "${TSAN_TARGETS[@]}"; do
  if grep -q "add_executable(${t}\b\|kt9_tests(${t}\b" -r --include=CMakeLists.txt . 2>/dev/null; then present+=("$t"); fi
done
if [ "${#present[@]}" -gt 0 ]; then
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKT9_SANITIZE=thread \
        -DKT9_BUILD_TESTS=ON -DKT9_BUILD_BENCH=OFF >/dev/null
  cmake --build build-tsan -j "$jobs" --target "${present[@]}"
  for t in "${present[@]}"; do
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
fi

# Every step above stops the script on a failure, so reaching this line means all of them passed.
echo "tests: $((ctest_total + tsan_total)) passed, 0 failed"
