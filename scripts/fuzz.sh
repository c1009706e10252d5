#!/usr/bin/env bash
# Builds every fuzz target (fuzz/<area>_fuzz.cpp) with clang-14, AddressSanitizer and UndefinedBehaviorSanitizer in
# its own build folder, runs each for the given seconds (default 60) from its seed corpus fuzz/corpus/<target>/, and
# prints per target the executions, executions per second, coverage reached, inputs added and findings. Inputs that
# crash, leak or hang are saved under build-fuzz/findings/<target>/ and make the script exit non-zero.
# Usage: bash scripts/fuzz.sh [seconds per target] [target ...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
bash scripts/setup.sh
jobs=$(nproc)

CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKT9_BUILD_FUZZ=ON -DKT9_SANITIZE=address -DKT9_BUILD_TESTS=OFF -DKT9_BUILD_BENCH=OFF >/dev/null

if [ "$#" -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for src in fuzz/*_fuzz.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi
cmake --build build-fuzz -j "$jobs" --target "${targets[@]}"

summary=()
failed=0
for t in "${targets[@]}"; do
  bin=$(find build-fuzz -type f -name "$t" -perm -u+x | head -n 1)
  work="build-fuzz/corpus/$t"
  findings="build-fuzz/findings/$t"
  mkdir -p "$work" "$findings"
  seeds=()
  [ -d "fuzz/corpus/$t" ] && seeds+=("fuzz/corpus/$t")
  log="build-fuzz/$t.log"
  echo "== $t: ${seconds} s"
  set +e
  ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "$bin" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$work" "${seeds[@]}" >"$log" 2>&1
  rc=$?
  set -e
  execs=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\)/\1/p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *\([0-9]*\)/\1/p' "$log" | tail -n 1)
  added=$(sed -n 's/^stat::new_units_added: *\([0-9]*\)/\1/p' "$log" | tail -n 1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  # crash-, leak-, timeout- and oom- inputs are findings; slow-unit- inputs (slow once, often only because the
  # machine was busy) are listed apart.
  found=$(find "$findings" -type f ! -name 'slow-unit-*' | wc -l)
  slow=$(find "$findings" -type f -name 'slow-unit-*' | wc -l)
  if [ "$rc" -ne 0 ] || [ "$found" -gt 0 ]; then
    failed=1
    tail -n 40 "$log"
  fi
  summary+=("$(printf '%-24s executions %10s  exec/s %7s  coverage %6s  new inputs %6s  findings %s  slow %s' \
    "$t" "${execs:-?}" "${rate:-?}" "${cov:-?}" "${added:-?}" "$found" "$slow")")
done

echo
printf '%s\n' "${summary[@]}"
if [ "$failed" -ne 0 ]; then
  echo "fuzz.sh: findings saved under build-fuzz/findings/" >&2
  exit 1
fi
