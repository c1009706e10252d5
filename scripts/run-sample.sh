#!/usr/bin/env bash
# Sets up the machine, builds the programs and runs the main job on the bundled samples: the instruction trace of
# samples/sample_program.c decoded with its ELF/DWARF image into rows and reports, the STM sample, and the
# programming of the sample platform's trace hardware through the logging target access.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh --build-only
# KT9_DEBUG_INFO=OFF builds without debug information, with about a quarter less compile time (CI does).
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKT9_DEBUG_INFO="${KT9_DEBUG_INFO:-ON}" \
      -DKT9_BUILD_TESTS=OFF -DKT9_BUILD_BENCH=OFF -DKT9_BUILD_PROGRAMS=ON >/dev/null
cmake --build build -j "$(nproc)" --target ov_unformatter kt9.decoder kt9.stmtrace kt9.config

out=build/sample-output
rm -rf "$out"
mkdir -p "$out"

# The first lines of standard input, and a note naming the file when there are more.
show() {
  local lines=$1 file=$2 text
  text=$(cat)
  head -n "$lines" <<< "$text"
  if [ "$(wc -l <<< "$text")" -gt "$lines" ]; then echo "... (more in $file)"; fi
}

echo "== ov_unformatter: the payload runs of samples/sample.bin, then one file per trace source"
build/bin/ov_unformatter --list samples/sample.bin
build/bin/ov_unformatter --output-prefix "$out/sample_" samples/sample.bin
ls -l "$out"/sample_*

echo
echo "== kt9.decoder: the ETMv4 trace samples/etm_sample.bin of samples/sample_program.c, decoded with the platform"
echo "   description samples/platform.xml and its image samples/sample_program.elf, with the coverage (-C),"
echo "   profile (-H) and timeline (-T) reports"
build/bin/kt9.decoder -t samples/platform.xml -C -H -T -f csv samples/etm_sample.bin "$out/etm_sample.csv"
echo "-- the first rows of $out/etm_sample.csv"
show 30 "$out/etm_sample.csv" < "$out/etm_sample.csv"
# The processor reports open with their column schemas; their heads are shown from the data of the first source.
for report in flatprofiler calltree perf; do
  echo
  echo "-- $out/etm_sample.$report, from its data section"
  sed -n '/^\*\*Data$/,$p' "$out/etm_sample.$report" | show 12 "$out/etm_sample.$report"
done
echo
echo "-- $out/etm_sample.timeline"
show 24 "$out/etm_sample.timeline" < "$out/etm_sample.timeline"

echo
echo "== kt9.decoder: samples/stm_sample.bin decoded with the same platform description"
build/bin/kt9.decoder -t samples/platform.xml -f csv samples/stm_sample.bin "$out/stm_sample.csv"
cat "$out/stm_sample.csv"

echo
echo "== kt9.stmtrace: the same trace's STM source with its text lines rebuilt"
build/bin/kt9.stmtrace -x samples/platform.xml -t -f txt samples/stm_sample.bin "$out/stm_sample.txt"
cat "$out/stm_sample.txt"

echo
echo "== kt9.config: programs the ETMv4 core, the funnel, the ETF and the STM of samples/platform.xml; its target"
echo "   access method is Logger, which prints each register access instead of talking to a debug server. kt9.config"
echo "   saves the configuration back into its file, so it works on a copy: $out/platform.xml"
cp samples/platform.xml "$out/platform.xml"
build/bin/kt9.config -c "$out/platform.xml"

echo
echo "== kt9.config -d: disables the trace generators of the same configuration"
build/bin/kt9.config -c "$out/platform.xml" -d

echo
echo "== output files"
ls -l "$out"
