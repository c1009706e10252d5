#!/usr/bin/env bash
# Builds every fuzz target (fuzz/<area>_fuzz.cpp) with clang-14, AddressSanitizer and UndefinedBehaviorSanitizer in
# its own build folder, runs each for the given seconds (default 60) from its seed corpus fuzz/corpus/<target>/, and
# prints per target the executions, executions per second, coverage reached, inputs added and findings. Inputs that
# crash, leak or hang are saved under build-fuzz/findings/<target>/ and make the script exit non-zero.
# Usage: [FUZZ_JOBS=n] [CMAKE_BUILD_PARALLEL_LEVEL=n] bash scripts/fuzz.sh [seconds per target] [target ...]
# FUZZ_JOBS (default 1) runs that many targets at once; each keeps its own log (build-fuzz/<target>.log) and findings
# folder, and the summary comes in target order once all have ended. CMAKE_BUILD_PARALLEL_LEVEL (default: the number
# of cores) limits the build.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
bash scripts/setup.sh
fuzz_jobs=${FUZZ_JOBS:-1}

CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKT9_BUILD_FUZZ=ON -DKT9_SANITIZE=address -DKT9_BUILD_TESTS=OFF -DKT9_BUILD_BENCH=OFF >/dev/null

if [ "$#" -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for src in fuzz/*_fuzz.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi
cmake --build build-fuzz -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target "${targets[@]}"

# Runs one target; leaves its summary line in build-fuzz/<target>.result, and build-fuzz/<target>.failed when it had
# findings (then also prints the end of its log).
fuzz_one() {
  local t=$1
  local bin work findings seeds log rc execs rate added cov found slow
  bin=$(find build-fuzz -type f -name "$t" -perm -u+x | head -n 1)
  work="build-fuzz/corpus/$t"
  findings="build-fuzz/findings/$t"
  mkdir -p "$work" "$findings"
  rm -f "build-fuzz/$t.result" "build-fuzz/$t.failed"
  seeds=()
  [ -d "fuzz/corpus/$t" ] && seeds+=("fuzz/corpus/$t")
  log="build-fuzz/$t.log"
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
    touch "build-fuzz/$t.failed"
    tail -n 40 "$log"
  fi
  printf '%-24s executions %10s  exec/s %7s  coverage %6s  new inputs %6s  findings %s  slow %s\n' \
    "$t" "${execs:-?}" "${rate:-?}" "${cov:-?}" "${added:-?}" "$found" "$slow" >"build-fuzz/$t.result"
}

running=0
for t in "${targets[@]}"; do
  if [ "$fuzz_jobs" -le 1 ]; then
    echo "== $t: ${seconds} s"
    fuzz_one "$t"
  else
    if [ "$running" -ge "$fuzz_jobs" ]; then
      wait -n || true
      running=$((running - 1))
    fi
    echo "== $t: ${seconds} s (started $(date -u +%H:%M:%S))"
    fuzz_one "$t" >"build-fuzz/$t.report" 2>&1 &
    running=$((running + 1))
  fi
done
wait

summary=()
failed=0
for t in "${targets[@]}"; do
  if [ -e "build-fuzz/$t.failed" ]; then
    failed=1
    if [ "$fuzz_jobs" -gt 1 ]; then
      echo "== $t: findings"
      cat "build-fuzz/$t.report"
    fi
  fi
  if [ ! -e "build-fuzz/$t.result" ]; then
    failed=1
    summary+=("$(printf '%-24s did not finish' "$t")")
    continue
  fi
  summary+=("$(cat "build-fuzz/$t.result")")
done

echo
printf '%s\n' "${summary[@]}"
if [ "$failed" -ne 0 ]; then
  echo "fuzz.sh: findings saved under build-fuzz/findings/" >&2
  exit 1
fi
