#!/usr/bin/env bash
# Makes the Nexus sample: builds sample_program.c for 32-bit RISC-V with compressed instructions (rv32imc) and
# DWARF 4 (gcc-riscv64-linux-gnu from scripts/setup.sh), runs it under qemu-riscv32 with one exec line per
# instruction and encodes that run as a Nexus program trace in branch messages, in CoreSight formatter frames
# (make_nexus_trace.py). Writes
#   sample_program_riscv.elf   the traced program (the platform description's target image of Core 1)
#   nexus_sample.bin           the trace, Nexus messages on ATB ID 0x20
#   nexus_sample.expected/     the answers of the tools, which the sample's program test compares with:
#     executed.txt             the traced addresses in execution order (qemu)
#     branches.txt             the taken branches in order: source, target, mnemonic, operands (qemu and objdump)
#     addr2line.txt            per instruction of the program: address, function, source line (addr2line -f)
#     nm.txt                   the code symbols with their sizes (nm -S)
#     calls.txt                the calls of each function in the run (count_calls.py: from nm and qemu)
#     objdump.txt              the program's disassembly (objdump -d -M no-aliases)
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for tool in riscv64-linux-gnu-gcc qemu-riscv32 riscv64-linux-gnu-objdump riscv64-linux-gnu-addr2line \
            riscv64-linux-gnu-nm; do
  command -v "$tool" > /dev/null || { echo "make_nexus_sample: $tool is missing (bash scripts/setup.sh)" >&2; exit 1; }
done

# The source path in the debug information is the bare file name, wherever this runs.
riscv64-linux-gnu-gcc -march=rv32imc -mabi=ilp32 -O0 -gdwarf-4 -ffreestanding -nostdlib -static -fno-pic \
  -Wl,--build-id=none -fdebug-prefix-map="$PWD"=. -o sample_program_riscv.elf sample_program.c
qemu-riscv32 -singlestep -d nochain,exec -D "$work/exec.log" ./sample_program_riscv.elf
mkdir -p nexus_sample.expected
riscv64-linux-gnu-objdump -d -M no-aliases sample_program_riscv.elf > nexus_sample.expected/objdump.txt
python3 make_nexus_trace.py "$work/exec.log" nexus_sample.expected/objdump.txt "$work/stream.bin" nexus_sample.bin \
  nexus_sample.expected/executed.txt nexus_sample.expected/branches.txt

grep -E '^ +[0-9a-f]+:' nexus_sample.expected/objdump.txt | awk '{ sub(":", "", $1); print "0x" $1 }' \
  > "$work/addresses"
riscv64-linux-gnu-addr2line -f -a -e sample_program_riscv.elf < "$work/addresses" |
  paste - - - | awk '{ print $1, $2, $3 }' > nexus_sample.expected/addr2line.txt
riscv64-linux-gnu-nm -S --defined-only sample_program_riscv.elf | awk 'NF == 4 && ($3 == "T" || $3 == "t")' \
  > nexus_sample.expected/nm.txt
(cd nexus_sample.expected && python3 ../count_calls.py executed.txt branches.txt nm.txt > calls.txt)
