#!/usr/bin/env python3
"""Writes sample.bin, the small raw trace file the README's first command splits: CoreSight formatter frames of two
trace sources (ATB IDs 0x10 and 0x12), one trigger (ID 0x7d) with its single data byte, a delayed ID change, and a
last frame padded with the null source (ID 0)."""
import os

def frame(slots):
    """slots: 15 entries, each ('id', atb_id, delayed) or a payload byte; returns the 16 frame bytes."""
    assert len(slots) == 15
    out = bytearray(16)
    aux = 0
    for i, slot in enumerate(slots):
        if isinstance(slot, tuple):
            _, atb_id, delayed = slot
            assert i % 2 == 0, "ID changes sit in even bytes"
            out[i] = (atb_id << 1) | 1
            if delayed:
                aux |= 1 << (i // 2)
        elif i % 2 == 0:
            out[i] = slot & 0xFE
            aux |= (slot & 1) << (i // 2)
        else:
            out[i] = slot
    out[15] = aux
    return bytes(out)

def change(atb_id, delayed=False):
    return ('id', atb_id, delayed)

frames = [
    # Source 0x10 starts.
    frame([change(0x10)] + list(range(0x01, 0x0F))),
    # Eight more bytes of 0x10, then a delayed change to 0x12: byte 9 still belongs to 0x10.
    frame(list(range(0x11, 0x19)) + [change(0x12, delayed=True), 0x19] + [0xA1, 0xA2, 0xA3, 0xA4, 0xA5]),
    # Source 0x12, a trigger with its one byte, back to 0x12.
    frame([0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, change(0x7D), 0x01, change(0x12),
           0xAC, 0xAD, 0xAE, 0xAF, 0xB0, 0xB1]),
    # Source 0x12, then 0x10 again.
    frame([0xB2, 0xB3, 0xB4, 0xB5, change(0x10)] + list(range(0x21, 0x2B))),
    # Padding of the null source.
    frame([change(0x00)] + [0x00] * 14),
]

path = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'sample.bin')
with open(path, 'wb') as f:
    f.write(b''.join(frames))
