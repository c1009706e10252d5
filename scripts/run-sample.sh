#!/usr/bin/env bash
# Sets up the machine, builds the programs and runs the main job on the bundled sample trace.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh --build-only
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKT9_BUILD_TESTS=OFF -DKT9_BUILD_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc)"

out=build/sample-output
mkdir -p "$out"
if [ -x build/bin/ov_unformatter ]; then
  build/bin/ov_unformatter --list samples/sample.bin
  build/bin/ov_unformatter --output-prefix "$out/sample_" samples/sample.bin
  ls -l "$out"
else
  echo "The programs are not built yet."
fi
