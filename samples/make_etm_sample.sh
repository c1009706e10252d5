#!/usr/bin/env bash
# Makes the instruction trace sample: builds sample_program.c for AArch64 with DWARF 4 (clang-14 and lld-14 from
# scripts/setup.sh), runs it under qemu-aarch64 with one exec line per instruction, encodes that run as an ETMv4
# trace in CoreSight formatter frames (make_etm_trace.py) and checks the encoding with OpenCSD's trc_pkt_lister:
# the instruction ranges it decodes must be exactly the executed addresses. Writes
#   sample_program.elf      the traced program (the platform description's target image)
#   etm_sample.bin          the trace, ETMv4 on ATB ID 0x10
#   etm_sample.expected/    the answers of the tools, which the sample's program test compares with:
#     executed.txt          the traced addresses in execution order (qemu)
#     branches.txt          the taken branches in order: source, target, mnemonic (qemu and objdump)
#     addr2line.txt         per instruction of the program: address, function, source line (addr2line -f)
#     nm.txt                the code symbols with their sizes (nm -S)
#     calls.txt             the calls of each function in the run (count_calls.py: from nm and qemu)
#     lister.txt            trc_pkt_lister's decoded elements of the trace
set -euo pipefail
cd "$(dirname "$0")"
here=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for tool in clang-14 ld.lld-14 qemu-aarch64 aarch64-linux-gnu-objdump aarch64-linux-gnu-objcopy \
            aarch64-linux-gnu-addr2line aarch64-linux-gnu-nm trc_pkt_lister; do
  command -v "$tool" > /dev/null || { echo "make_etm_sample: $tool is missing (bash scripts/setup.sh)" >&2; exit 1; }
done

# The source path in the debug information is the bare file name, wherever this runs.
clang-14 --target=aarch64-linux-gnu -O0 -gdwarf-4 -ffreestanding -nostdlib -static -fuse-ld=lld \
  -Wl,--build-id=none -fdebug-prefix-map="$PWD"=. -o sample_program.elf sample_program.c
qemu-aarch64 -singlestep -d nochain,exec -D "$work/exec.log" ./sample_program.elf
aarch64-linux-gnu-objdump -d sample_program.elf > "$work/program.objdump"
mkdir -p etm_sample.expected
python3 make_etm_trace.py "$work/exec.log" "$work/program.objdump" "$work/stream.bin" etm_sample.bin \
  etm_sample.expected/executed.txt etm_sample.expected/branches.txt

# The lister decodes the unframed stream against the program's .text as the memory of a Cortex-A53 core.
text_start=$(aarch64-linux-gnu-objdump -h sample_program.elf | awk '$2 == ".text" { print "0x" $4 }')
aarch64-linux-gnu-objcopy -O binary --only-section=.text sample_program.elf "$work/code.bin"
(cd "$work" && bash "$here/../etm40.decoder/tests/fixtures/write_etm_snapshot.sh" "$text_start" &&
  trc_pkt_lister -ss_dir . -decode -logfilename decode.ppl > /dev/null)
grep -E 'ID:10; OCSD_GEN' "$work/decode.ppl" > etm_sample.expected/lister.txt
python3 - etm_sample.expected/lister.txt etm_sample.expected/executed.txt <<'PY'
import re, sys
decoded = []
for line in open(sys.argv[1]):
    m = re.search(r'exec range=0x([0-9a-f]+):\[0x[0-9a-f]+\] num_i\((\d+)\)', line)
    if m:
        decoded += [int(m.group(1), 16) + 4 * k for k in range(int(m.group(2)))]
executed = [int(line, 16) for line in open(sys.argv[2])]
if decoded != executed:
    sys.exit(f'make_etm_sample: trc_pkt_lister decodes {len(decoded)} instructions, qemu traced {len(executed)}')
print(f'make_etm_sample: trc_pkt_lister decodes the {len(executed)} traced instructions')
PY

grep -E '^ +[0-9a-f]+:' "$work/program.objdump" | awk '{ sub(":", "", $1); print "0x" $1 }' > "$work/addresses"
aarch64-linux-gnu-addr2line -f -a -e sample_program.elf < "$work/addresses" |
  paste - - - | awk '{ print $1, $2, $3 }' > etm_sample.expected/addr2line.txt
aarch64-linux-gnu-nm -S --defined-only sample_program.elf | awk 'NF == 4 && ($3 == "T" || $3 == "t")' \
  > etm_sample.expected/nm.txt
(cd etm_sample.expected && python3 ../count_calls.py executed.txt branches.txt nm.txt > calls.txt)
