#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target (fuzz/corpus/<target>/) from small fixtures the tests commit.

Run from the repository root: python3 fuzz/corpus/make_corpus.py. Needs llvm-objcopy-14 for the DWARF seeds.
Each seed is a few KB at most; the fuzzers grow their own working corpus elsewhere.
"""
import os
import struct
import subprocess
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "fuzz", "corpus")


def put(target, name, data):
    folder = os.path.join(OUT, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def read(path):
    with open(os.path.join(ROOT, path), "rb") as f:
        return f.read()


def elf_seeds():
    for path in ["symbols/tests/fixtures/riscv64_stripped.elf", "symbols/tests/fixtures/arm_mixed.o",
                 "symbols/tests/fixtures/arm_thumb.o", "symbols/tests/fixtures/ppc32.o",
                 "symbols/tests/dwarf_fixtures/aarch64_O2_dw4.o"]:
        put("elf_fuzz", os.path.basename(path), read(path))


DWARF_SECTIONS = [".debug_info", ".debug_abbrev", ".debug_line", ".debug_str", ".debug_ranges",
                  ".debug_aranges", ".debug_pubnames", ".debug_types", ".dnc0.delay_slots"]


def dwarf_seed(path, flags):
    """The DWARF sections of an object in the fuzz target's layout: a flag byte, then length-prefixed sections."""
    out = bytearray([flags])
    with tempfile.TemporaryDirectory() as tmp:
        for name in DWARF_SECTIONS:
            dump = os.path.join(tmp, "s.bin")
            if os.path.exists(dump):
                os.remove(dump)
            copy = os.path.join(tmp, "o.o")
            subprocess.run(["llvm-objcopy-14", "--dump-section", name + "=" + dump, os.path.join(ROOT, path), copy],
                           check=False, stderr=subprocess.DEVNULL)
            data = open(dump, "rb").read() if os.path.exists(dump) else b""
            data = data[:0xFFFF]
            out += struct.pack("<H", len(data)) + data
    return bytes(out)


def dwarf_seeds():
    # Unlinked objects keep their relocations apart, so the section bytes stand alone; flags: 64-bit for AArch64.
    put("dwarf_fuzz", "arm_O2_dw3", dwarf_seed("symbols/tests/dwarf_fixtures/arm_O2_dw3.o", 0))
    put("dwarf_fuzz", "aarch64_O2_dw4", dwarf_seed("symbols/tests/dwarf_fixtures/aarch64_O2_dw4.o", 2))


def disasm_seeds():
    for mode, name in [(0, "a32"), (1, "thumb"), (2, "a64")]:
        put("disasm_fuzz", name, bytes([mode]) + read("disasm/tests/fixtures/%s.text" % name)[:1024])
    for name in ["rv32", "rv64"]:
        isa = b"rv32imac" if name == "rv32" else b"rv64gc"
        put("disasm_fuzz", name, bytes([3]) + isa + b"\0" + read("disasm/tests/fixtures/%s.text" % name)[:1024])


def demangle_seeds():
    names = [b"_ZN3foo3barEv", b"_ZNSt6vectorIiSaIiEE9push_backERKi", b"_ZZ4mainE5local",
             b"_ZN9__gnu_cxx13new_allocatorIcE8allocateEmPKv", b"__dt__Q22Ns3FooFv", b"_Z1fIJidEEvDpT_"]
    for i, n in enumerate(names):
        put("demangle_fuzz", "name%d" % i, n)


def text_seeds():
    for path in ["common/xml/tests/data/canonical.xml", "common/xml/tests/data/tricky.xml", "samples/platform.xml"]:
        put("config_xml_fuzz", os.path.basename(path), read(path))
        put("config_model_fuzz", os.path.basename(path), read(path))
    entry = (b"<Workaround><Id>%d</Id><State>%d</State><Priority>%d</Priority><SocName>%s</SocName></Workaround>")
    put("workaround_file_fuzz", "registry.waconfig",
        b"<WorkaroundsRegistry><Version>1.2.3</Version><Workarounds>" + entry % (23127, 1, 0, b"SOC_A, SOC_B") +
        entry % (7, 0, 2, b"SOC_C") + b"</Workarounds></WorkaroundsRegistry>")


def trace_config_seeds():
    fixture = read("trace.config/tests/fixtures/all_modules.xml").decode()
    fixture = fixture.replace("@PORT@", "2331").replace("@METHOD@", "Logger").replace("@RESET@", "")
    variants = {
        "all_modules.xml": [],
        "cycles.xml": [("<DefaultValue>ETF 0</DefaultValue>", "<DefaultValue>ARM Funnel 0 Port 1</DefaultValue>"),
                       ("<Name>Dependency</Name><DefaultValue>ARM Funnel 0 Port 1</DefaultValue>",
                        "<Name>Dependency</Name><DefaultValue>Core 0</DefaultValue>")],
        "kinds.xml": [("<StringAttribute><Name>Dependency</Name><DefaultValue>ETF 0</DefaultValue></StringAttribute>",
                       "<UInt32Attribute><Name>Dependency</Name><DefaultValue>7</DefaultValue></UInt32Attribute>"),
                      ("<DefaultValue>DDR</DefaultValue>", "<DefaultValue>ETF</DefaultValue>"),
                      ("<Name>ETF 0</Name>", "<Name>Mystery Sink</Name>"),
                      ("<Name>ARM Funnel 0 Port 2</Name>", "<Name>Port 2</Name>")],
    }
    for name, replacements in variants.items():
        text = fixture
        for old, new in replacements:
            assert old in text, old
            text = text.replace(old, new, 1)
        put("trace_config_fuzz", name, text.encode())


def trace_seeds():
    put("unformatter_fuzz", "sample.bin", read("samples/sample.bin"))
    put("stm_fuzz", "stm_sample.bin", read("samples/stm_sample.bin"))


def brq_seeds():
    for i, reply in enumerate([b"+$OK#9a", b"+$E01#a6", b"$O48656c6c6f#e4+$OK#9a", b"+$0*\"00#5e", b"-$#00"]):
        put("brq_reply_fuzz", "reply%d" % i, reply)


def etm40_flow_seed(name, stream, thumb=False, depth=0, commit_option1=True, keys=False, data_trace=False):
    """A seed of etm40_flow_fuzz: the stream at the front; at the back, in reverse, the values the target takes
    from the end (FuzzedDataProvider): the image, the decoder settings and the lengths of the stream's pieces."""
    kinds = {"o": 0, "l": 3, "s": 4, "b": 5, "c": 6, "r": 7, "w": 8}
    # 0x1000: plain, plain, branch to 0x1020, plain, call 0x1030, plain, return, PC write, then plain code with
    # an indirect branch, a load and a store, and a branch back to 0x1000 every eighth instruction.
    image = {2: ("b", 16), 4: ("c", 24), 6: ("r", None), 7: ("w", None), 9: ("c", 32), 11: ("b", None),
             13: ("l", None), 14: ("s", None), 15: ("r", None)}
    tail = [1 if thumb else 0]
    for i in range(64):
        kind, target = image.get(i, ("b", 0) if i > 16 and i % 8 == 7 else ("o", None))
        tail.append(kinds[kind])
        if thumb:
            tail.append(1 if i % 3 == 0 else 0)  # every third instruction 2 bytes
        if kind in "bc":
            tail.append(0 if target is None else 1)
            if target is not None:
                tail.append(target)
    tail += [1, 1 if commit_option1 else 0, 1 if keys else 0, depth, 32, 2, 1 if data_trace else 0]
    tail += [63] * ((len(stream) + 63) // 64)
    put("etm40_flow_fuzz", name, stream + bytes(reversed(tail)))


def etm40_flow_seeds():
    start = bytes(11) + b"\x80" + b"\x01\x00" + b"\x04"
    a64_at_1000 = b"\x85\x00\x08\x00\x00\x00\x00\x00\x00\x31"  # address 0x1000 with context: EL1, AArch64
    long_1018 = b"\x9d\x06\x08\x00\x00\x00\x00\x00\x00"
    t32_at_1000 = b"\x83\x00\x10\x00\x00\x21"  # IS1 address 0x1000 with context: EL1, AArch32
    # Atoms E, N, EE; an address; ENN; an exception with its address; a Q packet; commit, mispredict, exception
    # return, cycle count; trace on and the flow again.
    flow = (b"\xf7\xf6\xdb" + long_1018 + b"\xf9" + b"\x06\x05" + long_1018 + b"\xa5\x0c\x03" +
            b"\x2d\x01\x30\x07\x0f\x01\x04")
    etm40_flow_seed("a64_flow", start + a64_at_1000 + flow + a64_at_1000 + b"\xfb\xc2")
    etm40_flow_seed("a64_uncommitted", start + a64_at_1000 + flow + b"\x2d\x03\x30\x2d\x02", depth=8,
                    commit_option1=False)
    etm40_flow_seed("a64_keys", start + a64_at_1000 + b"\xf7\xf7\xdb\xdb\xf9", keys=True)
    etm40_flow_seed("t32_flow", start + t32_at_1000 + b"\xf7\xf6\xdb\xf9" + t32_at_1000 + b"\xfb", thumb=True)
    etm40_flow_seed("data_trace", start + b"\x01\x00" * 4, data_trace=True)


if __name__ == "__main__":
    # Seeds are written over in place; nothing else in the corpus folders is removed (some targets' seeds, and
    # regression cases kept beside the seeds, are not made here).
    elf_seeds()
    dwarf_seeds()
    disasm_seeds()
    demangle_seeds()
    text_seeds()
    trace_seeds()
    trace_config_seeds()
    brq_seeds()
    etm40_flow_seeds()
