#!/usr/bin/env python3
"""Encodes the run of an AArch64 program as an ETMv4 instruction trace.

Usage: make_etm_trace.py <qemu exec log> <objdump -d text> <raw stream out> <framed trace out> <executed out>
                         <branches out>

The executed PCs come from qemu-user's "-singlestep -d nochain,exec" log (the PC is the second value in the
brackets of each "Trace" line). Each branch instruction is a P0 element: direct branches and calls give an E atom,
conditional branches E when the next PC is not the following instruction and N when it is, indirect branches
(br, blr, ret) an E atom followed by the target in a 64-bit long address packet. The stream opens with A-sync,
Trace Info (no optional sections), Trace On and the first PC in an address-with-context packet (EL0, AArch64,
non-secure), and ends after the last P0 element: the instructions behind it are not traced, so the executed list
written to <executed out> (one address a line) stops at the last branch. <branches out> lists the taken branches
in order as "<source> <target> <mnemonic>". The framed trace puts the stream on ATB ID 0x10."""
import re
import sys

from traced_run import encode_run

ATB_ID = 0x10
CONDITIONAL = re.compile(r'^(b\.[a-z]+|cbz|cbnz|tbz|tbnz)$')
DIRECT = {'b', 'bl'}
INDIRECT = {'br', 'blr', 'ret'}


def instructions(objdump_text):
    """Address -> mnemonic of every instruction in the disassembly."""
    found = {}
    for line in objdump_text.splitlines():
        m = re.match(r'^\s*([0-9a-f]+):\s+[0-9a-f]{8}\s+(\S+)', line)
        if m:
            found[int(m.group(1), 16)] = m.group(2)
    return found


def long_address_64(address):
    """A 64-bit IS0 address: bits [8:2] and [15:9] in the low seven bits of the first two bytes, then bytes."""
    return bytes([(address >> 2) & 0x7F, (address >> 9) & 0x7F] + [(address >> s) & 0xFF for s in range(16, 64, 8)])


def encode(pcs, code):
    out = bytearray(b'\x00' * 11 + b'\x80')  # A-sync
    out += b'\x01\x00'  # Trace Info, no sections
    out += b'\x04'  # Trace On
    out += b'\x85' + long_address_64(pcs[0]) + b'\x30'  # address with context: EL0, 64-bit, non-secure
    last_element = 0
    taken = []
    for i in range(len(pcs) - 1):
        mnemonic = code[pcs[i]]
        jumped = pcs[i + 1] != pcs[i] + 4
        if CONDITIONAL.match(mnemonic):
            out.append(0xF7 if jumped else 0xF6)
        elif mnemonic in DIRECT:
            out.append(0xF7)
        elif mnemonic in INDIRECT:
            out.append(0xF7)
            out += b'\x9d' + long_address_64(pcs[i + 1])
        elif jumped:
            sys.exit(f'make_etm_trace: {pcs[i]:#x} ({mnemonic}) is no branch but the next PC is {pcs[i + 1]:#x}')
        else:
            continue
        if out[-1] == 0xF7 or mnemonic in INDIRECT:  # an E atom: the branch was taken
            taken.append((pcs[i], pcs[i + 1], mnemonic))
        last_element = i
    return bytes(out), pcs[:last_element + 1], taken


def main():
    pcs, traced, _, stream = encode_run(sys.argv[1:7], instructions, encode, ATB_ID)
    print(f'make_etm_trace: {len(pcs)} instructions ran, {len(traced)} traced, {len(stream)} trace bytes')


if __name__ == '__main__':
    main()
