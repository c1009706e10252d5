#!/usr/bin/env bash
# Sets up the machine, builds the programs and runs the main job on the bundled samples: the instruction traces of
# samples/sample_program.c (ETMv4 of its AArch64 build, Nexus of its RISC-V build) decoded with their ELF/DWARF
# images into rows and reports, the STM sample, and the programming of the sample platform's trace hardware through
# the logging target access.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh --build-only
# KT9_DEBUG_INFO=OFF builds without debug information, with about a quarter less compile time (CI does).
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKT9_DEBUG_INFO="${KT9_DEBUG_INFO:-ON}" \
      -DKT9_BUILD_TESTS=OFF -DKT9_BUILD_BENCH=OFF -DKT9_BUILD_PROGRAMS=ON >/dev/null
echo "== building ov_unformatter, kt9.decoder, kt9.stmtrace and kt9.config (a few minutes the first time)"
# Ninja's progress lines name every source file; only what the compiler says is shown.
cmake --build build -j "$(nproc)" --target ov_unformatter kt9.decoder kt9.stmtrace kt9.config -- --quiet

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

# The first rows of a decoded sample's csv file and the head of each of its reports. The processor reports open
# with their column schemas; their heads are shown from the data of the first source.
show_decoded() {
  local name=$1 rows=$2 report
  echo "-- the first rows of $out/$name.csv"
  show "$rows" "$out/$name.csv" < "$out/$name.csv"
  for report in flatprofiler calltree perf; do
    echo
    echo "-- $out/$name.$report, from its data section"
    sed -n '/^\*\*Data$/,$p' "$out/$name.$report" | show 12 "$out/$name.$report"
  done
  echo
  echo "-- $out/$name.timeline"
  show 24 "$out/$name.timeline" < "$out/$name.timeline"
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
show_decoded etm_sample 30

echo
echo "== kt9.decoder: the Nexus trace samples/nexus_sample.bin of the same program built for RISC-V, decoded with the"
echo "   message description samples/quorv_parser.xml (-d) and the image samples/sample_program_riscv.elf that the"
echo "   platform description names for its source, with the same reports"
build/bin/kt9.decoder -t samples/platform.xml -d samples/quorv_parser.xml -C -H -T -f csv samples/nexus_sample.bin "$out/nexus_sample.csv"
show_decoded nexus_sample 45

echo
echo "== kt9.decoder: samples/stm_sample.bin decoded with the same platform description"
build/bin/kt9.decoder -t samples/platform.xml -f csv samples/stm_sample.bin "$out/stm_sample.csv"
cat "$out/stm_sample.csv"

echo
echo "== kt9.stmtrace: the same trace's STM source with its text lines rebuilt"
build/bin/kt9.stmtrace -x samples/platform.xml -t -f txt samples/stm_sample.bin "$out/stm_sample.txt"
cat "$out/stm_sample.txt"

echo
echo "== kt9.config: programs the ETMv4 core, the RISC-V trace encoder, the funnel, the ETF and the STM of"
echo "   samples/platform.xml; its target access method is Logger, which prints each register access instead of"
echo "   talking to a debug server. kt9.config saves the configuration back into its file, so it works on a copy:"
echo "   $out/platform.xml"
cp samples/platform.xml "$out/platform.xml"
build/bin/kt9.config -c "$out/platform.xml"

echo
echo "== kt9.config -d: disables the trace generators of the same configuration"
build/bin/kt9.config -c "$out/platform.xml" -d

echo
echo "== output files"
ls -l "$out"
