#!/usr/bin/env bash
# Sets up the machine, builds the programs and runs the main job on the bundled sample trace.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh --build-only
# KT9_DEBUG_INFO=OFF builds without debug information, with about a quarter less compile time (CI does).
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKT9_DEBUG_INFO="${KT9_DEBUG_INFO:-ON}" \
      -DKT9_BUILD_TESTS=OFF -DKT9_BUILD_BENCH=OFF -DKT9_BUILD_PROGRAMS=ON >/dev/null
cmake --build build -j "$(nproc)" --target ov_unformatter kt9.decoder kt9.stmtrace

out=build/sample-output
mkdir -p "$out"

echo "== ov_unformatter: the payload runs of samples/sample.bin, then one file per trace source"
build/bin/ov_unformatter --list samples/sample.bin
build/bin/ov_unformatter --output-prefix "$out/sample_" samples/sample.bin
ls -l "$out"/sample_*

echo
echo "== kt9.decoder: samples/stm_sample.bin decoded with the platform description samples/platform.xml"
build/bin/kt9.decoder -t samples/platform.xml samples/stm_sample.bin "$out/stm_sample.csv"
cat "$out/stm_sample.csv"

echo
echo "== kt9.stmtrace: the same trace's STM source with its text lines rebuilt"
build/bin/kt9.stmtrace -x samples/platform.xml -t -f txt samples/stm_sample.bin "$out/stm_sample.txt"
cat "$out/stm_sample.txt"
