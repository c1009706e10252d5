#!/usr/bin/env python3
"""Writes stm_sample.bin, the raw trace file that the README's first command decodes with kt9.decoder: CoreSight
formatter frames carrying an STM stream (MIPI STP, ATB ID 0x40, the trace ID kt9.config gives the STM) with masters, channels, data packets with and
without timestamps, a flag, a trigger and a text line."""
import os

from coresight_frames import frames


class Stp:
    """STP nibble stream; each byte takes its low nibble first, values go most significant nibble first."""

    def __init__(self):
        self.nibbles = []

    def put(self, value, count):
        for i in reversed(range(count)):
            self.nibbles.append((value >> (4 * i)) & 0xF)

    def asyncp(self):
        self.nibbles += [0xF] * 21 + [0]

    def version(self, v):
        self.put(0xF00, 3)
        self.put(v, 1)

    def master8(self, m):
        self.put(0x1, 1)
        self.put(m, 2)

    def channel8(self, c):
        self.put(0x3, 1)
        self.put(c, 2)

    def timestamp(self, ts, nibbles=4):
        # Natural binary (version 3): the low `nibbles` nibbles of the new value.
        self.put(nibbles, 1)
        self.put(ts, nibbles)

    def d8(self, v):
        self.put(0x4, 1)
        self.put(v, 2)

    def d32(self, v):
        self.put(0x6, 1)
        self.put(v, 8)

    def d16ts(self, v, ts):
        self.put(0xF5, 2)
        self.put(v, 4)
        self.timestamp(ts)

    def d32mts(self, v, ts):
        self.put(0xA, 1)
        self.put(v, 8)
        self.timestamp(ts)

    def flag(self):
        self.put(0xFE, 2)

    def trigger(self, t):
        self.put(0xF06, 3)
        self.put(t, 2)

    def data(self):
        if len(self.nibbles) % 2:
            self.nibbles.append(0)
        return bytes(self.nibbles[i] | (self.nibbles[i + 1] << 4) for i in range(0, len(self.nibbles), 2))


stp = Stp()
stp.asyncp()
stp.version(3)
stp.master8(3)
stp.channel8(17)
for word in (b"boot", b" ok\n"):
    stp.d32(int.from_bytes(word, "little"))  # least significant byte first: the characters in order
stp.d16ts(int.from_bytes(b"!\n", "little"), 0x0100)
stp.flag()
stp.channel8(18)
for ch in b"Hello from STM\n":
    stp.d8(ch)
stp.trigger(0x0A)
stp.master8(4)
stp.channel8(1)
for n in range(8):
    stp.d32mts(int.from_bytes(b"tick", "little"), 0x0200 + 0x10 * n)
stp.d8(0x0A)

data = frames([(0x40, stp.data())])
here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "stm_sample.bin"), "wb") as f:
    f.write(data)
print(f"wrote stm_sample.bin: {len(data)} bytes, {len(data) // 16} frames")
