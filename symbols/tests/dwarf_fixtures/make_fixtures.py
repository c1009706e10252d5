#!/usr/bin/env python3
"""Builds the DWARF test images and captures the answers of independent tools for them.

Run from anywhere: python3 symbols/tests/dwarf_fixtures/make_fixtures.py
Needs: gcc, g++, arm-none-eabi-gcc, aarch64-linux-gnu-gcc, riscv64-linux-gnu-gcc, addr2line, nm,
llvm-dwarfdump-14 (Debian packages gcc, g++, gcc-arm-none-eabi, gcc-aarch64-linux-gnu, gcc-riscv64-linux-gnu,
binutils, llvm-14).

For every image <name> it writes <name>.oracle with two kinds of records:
  A <address hex> | <function names, innermost first, ';'-separated> | <path>:<line>
      from `addr2line -f -i -C`: the functions holding the address (inlined calls first) and the source location of
      the address itself. Addresses are function entries (from nm) and statement rows of the line tables.
  L <path> <line> | <address hex> ...
      from `llvm-dwarfdump-14 --debug-line`: every row (end of sequence excluded) of that source line.
  C <address hex> <line> <column>
      from `llvm-dwarfdump-14 --lookup`: the line and column of the row covering a statement-row address.
Source paths are compiled relative to a directory mapped to /src, so every path reads /src/<file>.
"""
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PREFIX = ["-fdebug-prefix-map=%s=/src" % HERE]

# name, compiler, flags, sources, linked
IMAGES = [
    ("host_O0_dw2", "gcc", ["-O0", "-gdwarf-2"], ["main.c", "accum.c"], True),
    ("host_O2_dw4", "gcc", ["-O2", "-gdwarf-4"], ["main.c", "accum.c"], True),
    ("host_O2_dw3_64", "gcc", ["-O2", "-gdwarf-3", "-gdwarf64"], ["main.c", "accum.c"], True),
    ("host_cpp_types", "g++", ["-O1", "-gdwarf-4", "-fdebug-types-section"], ["shapes.cpp"], True),
    ("host_cpp_O2_dw3", "g++", ["-O2", "-gdwarf-3"], ["shapes.cpp"], True),
    ("riscv_O2_dw4", "riscv64-linux-gnu-gcc", ["-O2", "-gdwarf-4", "-nostdlib", "-static",
                                              "-Wl,-e,_start_stub", "-Wl,--build-id=none"],
     ["main.c", "accum.c"], True),
    ("arm_O2_dw3.o", "arm-none-eabi-gcc", ["-O2", "-gdwarf-3", "-mthumb", "-fno-reorder-functions", "-c"],
     ["main.c"], False),
    ("aarch64_O2_dw4.o", "aarch64-linux-gnu-gcc", ["-O2", "-gdwarf-4", "-fno-reorder-functions", "-c"],
     ["accum.c"], False),
]

MAX_ADDRESSES = 80


def run(cmd):
    return subprocess.run(cmd, check=True, capture_output=True, text=True, cwd=HERE).stdout


def tool_prefix(compiler):
    return compiler[: -len("gcc")] if compiler.endswith("gcc") else ""


def line_rows(image):
    """(path, line, column, address, is_stmt, end_sequence) of every row, with file numbers resolved."""
    out = run(["llvm-dwarfdump-14", "--debug-line", image])
    rows = []
    dirs, files = {}, {}
    comp_dir = "/src"
    for text in out.splitlines():
        m = re.match(r'include_directories\[\s*(\d+)\] = "(.*)"', text)
        if m:
            dirs[int(m.group(1))] = m.group(2)
            continue
        m = re.match(r'file_names\[\s*(\d+)\]:', text)
        if m:
            current = int(m.group(1))
            files[current] = [None, 0]
            continue
        m = re.match(r'\s+name: "(.*)"', text)
        if m:
            files[current][0] = m.group(1)
            continue
        m = re.match(r'\s+dir_index: (\d+)', text)
        if m:
            files[current][1] = int(m.group(1))
            continue
        if text.startswith("debug_line["):
            dirs, files = {}, {}
            continue
        m = re.match(r'(0x[0-9a-f]+)\s+(\d+)\s+(\d+)\s+(\d+)\s+\d+\s+\d+\s*(.*)$', text)
        if m:
            addr, line, col, fno, flags = m.groups()
            name, d = files[int(fno)]
            if not name.startswith("/"):
                base = comp_dir if d == 0 else dirs[d]
                if not base.startswith("/"):
                    base = comp_dir + "/" + base
                name = base + "/" + name
            rows.append((os.path.normpath(name), int(line), int(col), int(addr, 16),
                         "is_stmt" in flags, "end_sequence" in flags))
    return rows


def functions(image, prefix):
    out = run([prefix + "nm", "--defined-only", image])
    result = []
    for text in out.splitlines():
        parts = text.split()
        if len(parts) == 3 and parts[1] in "Tt" and not parts[2].startswith("$"):
            result.append(int(parts[0], 16))
    return result


def addr2line(image, prefix, addresses):
    out = run([prefix + "addr2line", "-f", "-i", "-C", "-a", "-e", image] + ["0x%x" % a for a in addresses])
    answers = {}
    current = None
    pending = []
    for text in out.splitlines():
        if re.match(r"^0x[0-9a-f]+$", text):
            current = int(text, 16)
            answers[current] = []
            continue
        pending.append(text)
        if len(pending) == 2:
            name, loc = pending
            pending = []
            loc = re.sub(r" \(discriminator \d+\)$", "", loc)
            answers[current].append((name, loc))
    return answers


def lookup(image, address):
    out = run(["llvm-dwarfdump-14", "--lookup=0x%x" % address, image])
    m = re.search(r"Line info: file '[^']*', line (\d+), column (\d+)", out)
    return (int(m.group(1)), int(m.group(2))) if m else None


def build(name, compiler, flags, sources):
    run([compiler] + flags + PREFIX + ["-o", name] + sources)


def main():
    for name, compiler, flags, sources, _linked in IMAGES:
        build(name, compiler, flags, sources)
        prefix = tool_prefix(compiler)
        rows = line_rows(name)
        stmt = sorted({r[3] for r in rows if r[4] and not r[5]})
        entries = sorted(set(functions(name, prefix)) & set(r[3] for r in rows))
        chosen = entries[:]
        step = max(1, len(stmt) // MAX_ADDRESSES)
        chosen += stmt[::step]
        chosen = sorted(set(chosen))
        answers = addr2line(name, prefix, chosen)
        with open(os.path.join(HERE, name + ".oracle"), "w") as f:
            f.write("# %s %s %s (captured by make_fixtures.py)\n" % (compiler, " ".join(flags), " ".join(sources)))
            for a in chosen:
                chain = answers.get(a, [])
                if not chain or chain[0][0] == "??":
                    continue
                names = ";".join(n for n, _ in chain)
                f.write("A %x | %s | %s\n" % (a, names, os.path.normpath(chain[0][1].rsplit(":", 1)[0]) + ":" +
                                                  chain[0][1].rsplit(":", 1)[1]))
            by_line = {}
            for path, line, _col, addr, is_stmt, end in rows:
                if not end and line != 0:
                    by_line.setdefault((path, line), set()).add(addr)
            for (path, line) in sorted(by_line):
                f.write("L %s %d | %s\n" % (path, line, " ".join("%x" % a for a in sorted(by_line[(path, line)]))))
            for a in stmt[::step]:
                lc = lookup(name, a)
                if lc is not None:
                    f.write("C %x %d %d\n" % (a, lc[0], lc[1]))
        print(name, os.path.getsize(os.path.join(HERE, name)), "bytes,", len(chosen), "addresses")


if __name__ == "__main__":
    sys.exit(main())
