#!/bin/sh
# Builds a large C++ image with clang-14 (-O2 -gdwarf-4) and measures, in the same run, the DWARF database
# (dwarf_bench: load time on the default threads and on one, peak memory, first and warm source-location
# queries) against `llvm-dwarfdump-14 --statistics`, which walks every DIE of the same image.
#
# usage: bench/dwarf_large_image.sh <dwarf_bench binary> [units (default 200)] [work folder (default: a new one)]
#
# Every answer of the database on the same image, for comparing two builds answer by answer:
#   KT9_DWARF_ANSWERS_IMAGE=<work>/large.elf KT9_DWARF_ANSWERS_DIR=<folder> symbols_tests --gtest_filter='DwarfAnswersLarge*'
set -eu
bench=$1
units=${2:-200}
work=${3:-$(mktemp -d)}
image=$work/large.elf
mkdir -p "$work"

if [ ! -f "$image" ]; then
  u=0
  while [ "$u" -lt "$units" ]; do
    src=$work/u$u.cpp
    {
      printf '#include <map>\n#include <string>\n#include <vector>\n#include <sstream>\n#include <set>\n'
      printf '#include <unordered_map>\n#include <algorithm>\n#include <functional>\n'
      f=0
      while [ "$f" -lt 40 ]; do
        printf 'namespace n%d { struct S%d { int a; double b; std::string c; };\n' "$u" "$f"
        printf 'static inline int helper%d(int v) { return v * %d + (v >> 2); }\n' "$f" $((f + 3))
        printf 'int fn%d(const std::vector<int>& v, std::map<std::string, S%d>& m) {\n' "$f" "$f"
        printf '  int s = 0; for (int x : v) s += helper%d(x);\n' "$f"
        printf '  std::ostringstream os; os << s; m[os.str()].a += s;\n'
        printf '  std::set<int> seen(v.begin(), v.end()); std::unordered_map<int, std::string> h;\n'
        printf '  for (int x : seen) h[x] = std::to_string(x);\n'
        printf '  std::string t = os.str(); std::sort(t.begin(), t.end()); s += t.empty() ? 0 : t[0];\n'
        printf '  return s + static_cast<int>(h.size());\n}\n}\n'
        f=$((f + 1))
      done
      if [ "$u" -eq 0 ]; then
        printf 'int main() { std::vector<int> v{1, 2, 3}; std::map<std::string, n0::S0> m; return n0::fn0(v, m) & 1; }\n'
      fi
    } > "$src"
    u=$((u + 1))
  done
  ls "$work"/u*.cpp | xargs -P 4 -I{} sh -c 'clang++-14 -O2 -gdwarf-4 -c {} -o {}.o'
  clang++-14 -fuse-ld=lld -o "$image" "$work"/u*.cpp.o
fi

info=$(readelf -S -W "$image" | sed 's/^ *\[ *[0-9]*\]//' | awk '$1 == ".debug_info" { print $5 }')
echo ".debug_info: $((0x$info)) bytes"
echo "llvm-dwarfdump-14 --statistics:"
/usr/bin/time -f "  %U s user, %S s system, %e s elapsed, %M KB peak RSS" llvm-dwarfdump-14 --statistics "$image" > /dev/null
echo "dwarf_bench:"
KT9_DWARF_BENCH_IMAGE=$image "$bench" --benchmark_counters_tabular=true
