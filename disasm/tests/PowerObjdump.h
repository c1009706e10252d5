#pragma once
// GNU objdump's reading of Power words, for the sweep and the compiled-code comparison: the listing of a word array
// and the flow class that objdump's raw mnemonic and the word's fields imply.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "TestTools.h"

struct PowerListed {
  bool decoded = false;
  std::string mnemonic;
  std::string operands;
};

struct PowerFlow {
  int kind = 1;  // 1 other, 2 branch, 3 return, 4 call
  int conditional = 0;
  bool hasTarget = false;
  std::uint64_t target = 0;
};

namespace disasm_test {

// One objdump line ("  addr:\tbytes \tmnemonic\toperands") split into its parts; false for other lines.
inline bool parsePowerLine(const std::string& line, std::uint64_t* address, PowerListed* out) {
  const std::size_t colon = line.find(":\t");
  if (colon == std::string::npos) return false;
  char* end = nullptr;
  *address = std::strtoull(line.c_str(), &end, 16);
  if (end != line.c_str() + colon) return false;
  const std::size_t tab = line.find('\t', colon + 2);
  if (tab == std::string::npos) return false;
  std::string text = line.substr(tab + 1);
  const std::size_t gap = text.find_first_of(" \t");
  out->mnemonic = text.substr(0, gap);
  out->operands.clear();
  if (gap != std::string::npos) {
    const std::size_t start = text.find_first_not_of(" \t", gap);
    if (start != std::string::npos) out->operands = text.substr(start);
  }
  out->decoded = out->mnemonic != ".long";
  return true;
}

// Writes `words` big-endian to `path`.
inline void writePowerWords(const std::string& path, const std::vector<std::uint32_t>& words) {
  std::ofstream bin(path, std::ios::binary);
  for (std::uint32_t w : words) {
    const char bytes[4] = {static_cast<char>(w >> 24), static_cast<char>(w >> 16), static_cast<char>(w >> 8),
                           static_cast<char>(w)};
    bin.write(bytes, 4);
  }
}

// Assembles `dir`/w.s with the GNU cross assembler (`asOptions`) and returns objdump's listing lines of the object
// (`objdumpOptions`, empty for none); no lines when either tool fails.
inline std::vector<std::string> assembleAndListPower(const std::string& dir, const std::string& asOptions,
                                                     const std::string& objdumpOptions) {
  bool ok = false;
  runCommand("powerpc-linux-gnu-as " + asOptions + " -o " + dir + "/w.o " + dir + "/w.s", &ok);
  std::vector<std::string> lines;
  if (!ok) return lines;
  const std::string options = objdumpOptions.empty() ? "" : " -M " + objdumpOptions;
  runCommand("powerpc-linux-gnu-objdump -d -z" + options + " " + dir + "/w.o > " + dir + "/w.txt", &ok);
  std::ifstream in(dir + "/w.txt");
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// objdump's listing of `words` (big-endian, starting at address 0), one entry per word.
inline std::vector<PowerListed> objdumpPowerWords(const std::vector<std::uint32_t>& words, const std::string& options) {
  char folder[] = "/tmp/power-sweep-XXXXXX";
  if (!mkdtemp(folder)) return {};
  const std::string dir = folder;
  writePowerWords(dir + "/w.bin", words);
  std::ofstream(dir + "/w.s") << " .text\n .incbin \"" << dir << "/w.bin\"\n";
  std::vector<PowerListed> listing(words.size());
  PowerListed entry;
  std::uint64_t address;
  for (const std::string& line : assembleAndListPower(dir, "", options)) {
    if (parsePowerLine(line, &address, &entry) && address % 4 == 0 && address / 4 < listing.size()) {
      listing[address / 4] = entry;
    }
  }
  runCommand("rm -rf " + dir);
  return listing;
}

// The flow class of a word by objdump's raw name: the link forms are calls; bclr with BH 0 and the returns from
// interrupt are returns; other branches are branches; a branch is conditional unless BO says always.
inline PowerFlow classifyPowerRaw(const PowerListed& listed, std::uint32_t word) {
  PowerFlow flow;
  const std::string& name = listed.mnemonic;
  const bool always = ((word >> 21) & 0x14) == 0x14;
  if (name == "rfi" || name == "rfci" || name == "rfdi" || name == "rfmci") {
    flow.kind = 3;
    return flow;
  }
  const bool branch = name == "b" || name == "bl" || name == "ba" || name == "bla" || name == "bc" ||
                      name == "bcl" || name == "bca" || name == "bcla" || name == "bclr" || name == "bclrl" ||
                      name == "bcctr" || name == "bcctrl";
  if (!branch) return flow;
  const bool link = name == "bl" || name == "bla" || name == "bcl" || name == "bcla" || name == "bclrl" ||
                    name == "bcctrl";
  if (link) {
    flow.kind = 4;
  } else if (name == "bclr" && ((word >> 11) & 3) == 0) {
    flow.kind = 3;
  } else {
    flow.kind = 2;
  }
  flow.conditional = (name[1] == 'c' && !always) ? 1 : 0;
  if (name == "b" || name == "bl" || name == "ba" || name == "bla" || name == "bc" || name == "bcl" ||
      name == "bca" || name == "bcla") {
    const std::size_t comma = listed.operands.rfind(',');
    const std::string last = listed.operands.substr(comma == std::string::npos ? 0 : comma + 1);
    flow.hasTarget = true;
    flow.target = std::strtoull(last.c_str(), nullptr, 16);
  }
  return flow;
}

}  // namespace disasm_test
