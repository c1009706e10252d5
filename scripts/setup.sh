#!/usr/bin/env bash
# Installs the Debian packages this project builds and tests with. Idempotent: when every package is present it
# only checks and returns.
set -euo pipefail

BUILD_PACKAGES=(
  g++ cmake ninja-build pkg-config
  libboost1.81-dev
  libboost-program-options1.81-dev libboost-filesystem1.81-dev libboost-system1.81-dev
  libboost-thread1.81-dev libboost-regex1.81-dev
  llvm-14-dev libxml2-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
)
# Independent tools the tests compare against (oracles) and the cross toolchains that build real ELF fixtures.
TEST_PACKAGES=(
  libxml2-utils binutils clang-14
  llvm-14 libopencsd-bin gdb gdbserver
  binutils-arm-none-eabi binutils-aarch64-linux-gnu binutils-riscv64-linux-gnu binutils-powerpc-linux-gnu
  lld-14 gcc-riscv64-linux-gnu qemu-user valgrind libc6-powerpc-cross
)

want=("${BUILD_PACKAGES[@]}")
if [ "${1:-}" != "--build-only" ]; then
  want+=("${TEST_PACKAGES[@]}")
fi

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  echo "setup: all ${#want[@]} packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "setup: done"
