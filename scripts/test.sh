#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test. Then rebuilds the concurrency-sensitive test binaries
# with ThreadSanitizer and runs them too.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
(cd build && ctest -j "$jobs" --output-on-failure --timeout 600) | tee build/ctest-summary.log
ctest_total=$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9][0-9]*\).*/\1/p' build/ctest-summary.log | tail -n 1)

# Test binaries whose tests exercise shared state from several threads.
TSAN_TARGETS=(common_tests symbols_tests disasm_tests target_access_tests common_xml_tests pipeline_tests sym_services_tests)
present=()
tsan_total=0
for t in "${TSAN_TARGETS[@]}"; do
  if grep -q "add_executable(${t}\b\|kt9_tests(${t}\b" -r --include=CMakeLists.txt . 2>/dev/null; then present+=("$t"); fi
done
if [ "${#present[@]}" -gt 0 ]; then
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKT9_SANITIZE=thread \
        -DKT9_BUILD_BENCH=OFF >/dev/null
  cmake --build build-tsan -j "$jobs" --target "${present[@]}"
  for t in "${present[@]}"; do
    bin=$(find build-tsan -type f -name "$t" -perm -u+x | head -n 1)
    echo "== ThreadSanitizer: $t"
    TSAN_OPTIONS="halt_on_error=1" "$bin" --gtest_brief=1 | tee build-tsan/last-run.log
    passed=$(sed -n 's/^\[  PASSED  \] \([0-9][0-9]*\) tests*\..*/\1/p' build-tsan/last-run.log | tail -n 1)
    tsan_total=$((tsan_total + ${passed:-0}))
  done
fi

# Every step above stops the script on a failure, so reaching this line means all of them passed.
echo "tests: $(( ${ctest_total:-0} + tsan_total )) passed, 0 failed"
