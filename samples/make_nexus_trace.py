#!/usr/bin/env python3
"""Encodes the run of a RISC-V program as a Nexus (N-Trace) program trace in branch messages.

Usage: make_nexus_trace.py <qemu exec log> <objdump -d -M no-aliases text> <raw stream out> <framed trace out>
                           <executed out> <branches out>

The executed PCs come from qemu-user's "-singlestep -d nochain,exec" log (the PC is the second value in the
brackets of each "Trace" line). The stream opens with a Program Trace Sync (TCODE 9) that gives the first PC; then
every taken direct jump, call or conditional branch gives a Direct Branch message (TCODE 3) and every indirect
jump (jalr, c.jr, c.jalr) an Indirect Branch message (TCODE 4) whose unique address is the target XOR the previous
message's address. I-CNT counts the 16-bit units from the last message's target (the sync address at first)
through the branch itself; conditional branches not taken are counted like any other instruction. Addresses are
given in 16-bit units (halved). The stream ends with the last branch message: the instructions behind it are not
traced, so the executed list written to <executed out> (one address a line) stops at the last branch.
<branches out> lists the taken branches in order as "<source> <target> <mnemonic> <operands>".

Each message is cut into packets of 6-bit MDO values, low bits first; the last byte of a packet carries MSEO 1,
of a message MSEO 3, the others MSEO 0 (MDO in bits 7:2, MSEO in bits 1:0). The stream is padded with idle bytes
to whole 32-bit words and framed on ATB ID 0x20."""
import re
import sys

from traced_run import encode_run

ATB_ID = 0x20
CONDITIONAL = {'beq', 'bne', 'blt', 'bge', 'bltu', 'bgeu', 'c.beqz', 'c.bnez'}
DIRECT = {'jal', 'c.jal', 'c.j'}
INDIRECT = {'jalr', 'c.jr', 'c.jalr'}


def instructions(objdump_text):
    """Address -> (size in bytes, mnemonic, operands) of every instruction in the disassembly."""
    found = {}
    for line in objdump_text.splitlines():
        m = re.match(r'^\s*([0-9a-f]+):\s+([0-9a-f]{4}|[0-9a-f]{8})\s+(\S+)\s*([^\s<#]*)', line)
        if m:
            found[int(m.group(1), 16)] = (len(m.group(2)) // 2, m.group(3), m.group(4))
    return found


def packet(fields):
    """A packet from (value, width) fields, the first in the lowest bits; the last field is variable and takes at
    least one whole MDO value of its own."""
    value, width = 0, 0
    for k, (field, bits) in enumerate(fields):
        if k == len(fields) - 1:
            bits = max(bits, field.bit_length(), 6)
        value |= field << width
        width += bits
    return value, width


def message(packets):
    out = bytearray()
    for p, (value, width) in enumerate(packets):
        count = (width + 5) // 6
        for b in range(count):
            mseo = 0 if b + 1 < count else (1 if p + 1 < len(packets) else 3)
            out.append((((value >> (6 * b)) & 0x3F) << 2) | mseo)
    return out


def encode(pcs, code):
    # Program Trace Sync: TCODE 9, SYNC 1, I-CNT 0 | F-ADDR.
    out = message([packet([(9, 6), (1, 4), (0, 0)]), packet([(pcs[0] >> 1, 0)])])
    reference = pcs[0]
    units = 0
    last_message = 0
    taken = []
    for i in range(len(pcs) - 1):
        size, mnemonic, operands = code[pcs[i]]
        units += size // 2
        jumped = pcs[i + 1] != pcs[i] + size
        if mnemonic in INDIRECT:
            # Indirect Branch: TCODE 4, B-TYPE 0, I-CNT | U-ADDR.
            out += message([packet([(4, 6), (0, 2), (units, 0)]), packet([((pcs[i + 1] ^ reference) >> 1, 0)])])
            reference = pcs[i + 1]
        elif (mnemonic in DIRECT or mnemonic in CONDITIONAL) and jumped:
            out += message([packet([(3, 6), (units, 0)])])  # Direct Branch: TCODE 3, I-CNT
        elif jumped:
            sys.exit(f'make_nexus_trace: {pcs[i]:#x} ({mnemonic}) is no branch but the next PC is {pcs[i + 1]:#x}')
        else:
            continue
        taken.append((pcs[i], pcs[i + 1], mnemonic, operands))
        units = 0
        last_message = i
    while len(out) % 4:
        out.append(0x03)  # idle: MSEO 3, MDO 0
    return bytes(out), pcs[:last_message + 1], taken


def main():
    pcs, traced, taken, stream = encode_run(sys.argv[1:7], instructions, encode, ATB_ID)
    print(f'make_nexus_trace: {len(pcs)} instructions ran, {len(traced)} traced, {len(taken) + 1} messages, '
          f'{len(stream)} trace bytes')


if __name__ == '__main__':
    main()
