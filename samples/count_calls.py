#!/usr/bin/env python3
"""Counts the calls of every function in a traced run, from the tools' answers alone: the function of the first
traced instruction is entered once, and a function is called each time a taken branch lands on its first
instruction (its symbol's address).

Usage: count_calls.py <executed> <branches> <nm -S text> > calls.txt
<executed> holds one address a line, <branches> "<source> <target> ..." lines, <nm -S text> "<start> <size> <type>
<name>" lines. Writes "<function> <calls>" lines, in the order of the symbols."""
import sys


def main():
    executed, branches, nm = sys.argv[1:4]
    symbols = []
    for line in open(nm):
        start, size, _, name = line.split()
        symbols.append((int(start, 16), int(size, 16), name))
    first = int(open(executed).readline(), 16)
    calls = {name: 0 for _, _, name in symbols}
    for start, size, name in symbols:
        if start <= first < start + size:
            calls[name] += 1
    starts = {start: name for start, _, name in symbols}
    for line in open(branches):
        target = int(line.split()[1], 16)
        if target in starts:
            calls[starts[target]] += 1
    sys.stdout.write(''.join(f'{name} {count}\n' for name, count in calls.items()))


if __name__ == '__main__':
    main()
