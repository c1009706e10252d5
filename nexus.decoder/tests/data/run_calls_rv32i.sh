#!/usr/bin/env bash
# Builds calls_rv32i.c for rv32i (no C extension) and runs it under qemu-user, one exec line per instruction.
# Writes into the folder given as the only argument: prog.elf; exec.log (qemu's log); pcs.txt (the executed PCs in
# order, one "0x..." per line); functions.txt (the function of each executed PC, by addr2line); starts.txt (the
# first address of every function, by nm); objdump.txt (`objdump -d -M no-aliases`). Needs gcc-riscv64-linux-gnu,
# binutils-riscv64-linux-gnu and qemu-user.
set -euo pipefail
out=$1
here=$(cd "$(dirname "$0")" && pwd)
riscv64-linux-gnu-gcc -march=rv32i -mabi=ilp32 -g -O0 -ffreestanding -nostdlib -static -fno-pic \
  -Wl,--build-id=none -o "$out/prog.elf" "$here/calls_rv32i.c"
qemu-riscv32 -singlestep -d nochain,exec -D "$out/exec.log" "$out/prog.elf"
sed -n 's|^Trace [^[]*\[[0-9a-f]*/\([0-9a-f]*\)/.*|0x\1|p' "$out/exec.log" > "$out/pcs.txt"
riscv64-linux-gnu-addr2line -f -e "$out/prog.elf" < "$out/pcs.txt" | sed -n '1~2p' > "$out/functions.txt"
riscv64-linux-gnu-nm "$out/prog.elf" | sed -n 's/^\([0-9a-f]*\) [Tt] .*/0x\1/p' > "$out/starts.txt"
riscv64-linux-gnu-objdump -d -M no-aliases "$out/prog.elf" > "$out/objdump.txt"
