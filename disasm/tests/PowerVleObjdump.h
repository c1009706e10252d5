#pragma once
// GNU objdump's reading of VLE code: objdump decodes VLE only in a section flagged "axv", so the words are assembled
// into such a section, either each 4-byte slot behind its own label (objdump restarts at every label, so a 32-bit
// instruction begun by a slot's second halfword cannot run into the next slot) or as one block.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "PowerObjdump.h"
#include "TestTools.h"

struct VleListed {
  bool decoded = false;
  unsigned length = 0;
  std::string mnemonic;
  std::string operands;
};

namespace disasm_test {

// One objdump line, with the instruction's length counted from its bytes; false for other lines.
inline bool parseVleLine(const std::string& line, std::uint64_t* address, VleListed* out) {
  PowerListed listed;
  if (!parsePowerLine(line, address, &listed)) return false;
  const std::size_t colon = line.find(":\t");
  const std::string bytes = line.substr(colon + 2, line.find('\t', colon + 2) - colon - 2);
  out->length = 0;
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] != ' ' && bytes[i + 1] != ' ' && (i == 0 || bytes[i - 1] == ' ')) ++out->length;
  }
  out->mnemonic = listed.mnemonic;
  out->operands = listed.operands;
  out->decoded = listed.decoded && out->mnemonic != ".word" && out->mnemonic != ".short";
  return true;
}

// objdump's listing of `slots` (4 bytes each, big-endian, from address 0): the instruction that starts each slot.
inline std::vector<VleListed> objdumpVleSlots(const std::vector<std::uint32_t>& slots, bool labelEach,
                                              const std::string& options) {
  char folder[] = "/tmp/power-vle-sweep-XXXXXX";
  if (!mkdtemp(folder)) return {};
  const std::string dir = folder;
  {
    std::ofstream source(dir + "/w.s");
    source << " .section .text.vle,\"axv\"\n";
    if (labelEach) {
      char line[64];
      for (std::size_t i = 0; i < slots.size(); ++i) {
        std::snprintf(line, sizeof line, "s%zu: .short 0x%04x,0x%04x\n", i, slots[i] >> 16, slots[i] & 0xFFFF);
        source << line;
      }
    } else {
      writePowerWords(dir + "/w.bin", slots);
      source << " .incbin \"" << dir << "/w.bin\"\n";
    }
  }
  std::vector<VleListed> listing(slots.size());
  VleListed entry;
  std::uint64_t address;
  for (const std::string& line : assembleAndListPower(dir, "-mvle", options)) {
    if (parseVleLine(line, &address, &entry) && address % 4 == 0 && address / 4 < listing.size()) {
      listing[address / 4] = entry;
    }
  }
  runCommand("rm -rf " + dir);
  return listing;
}

// The flow class of a VLE instruction by objdump's raw name; targets are the address before " <label>".
inline PowerFlow classifyVleRaw(const VleListed& listed) {
  PowerFlow flow;
  const std::string& name = listed.mnemonic;
  if (name == "se_bl" || name == "e_bl" || name == "e_bcl" || name == "se_blrl" || name == "se_bctrl") {
    flow.kind = 4;
  } else if (name == "se_blr" || name.rfind("se_rf", 0) == 0) {
    flow.kind = 3;
  } else if (name == "se_b" || name == "e_b" || name == "e_bc" || name == "se_bc" || name == "se_bctr") {
    flow.kind = 2;
  } else {
    return flow;
  }
  flow.conditional = (name == "e_bc" || name == "e_bcl" || name == "se_bc") ? 1 : 0;
  if (name == "se_b" || name == "se_bl" || name == "e_b" || name == "e_bl" || name == "e_bc" || name == "e_bcl" ||
      name == "se_bc") {
    const std::size_t label = listed.operands.find(" <");
    const std::string head = listed.operands.substr(0, label);
    const std::size_t comma = head.rfind(',');
    flow.hasTarget = true;
    flow.target = std::strtoull(head.substr(comma == std::string::npos ? 0 : comma + 1).c_str(), nullptr, 16);
  }
  return flow;
}

}  // namespace disasm_test
