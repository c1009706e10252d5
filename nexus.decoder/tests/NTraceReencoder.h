// Test-side model of the reference program's execution: instruction lengths and branch kinds from
// riscv64-linux-gnu-objdump, the executed PCs of the reference trace, and writers that re-encode that execution as
// Nexus messages under this decoder's rules, in a history form and in a branch form.
#pragma once
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "nexus.parser/tests/NexusStreamWriter.h"

namespace nexus_test {

enum class Flow { Plain, Conditional, DirectCall, DirectBranch, Indirect };

struct Disassembled {
  std::uint32_t size = 0;
  Flow flow = Flow::Plain;
};

using Disassembly = std::map<std::uint64_t, Disassembled>;

// Empty when objdump cannot be run.
inline Disassembly disassemble(const std::string& elf) {
  Disassembly result;
  const std::string command = "riscv64-linux-gnu-objdump -d -M no-aliases '" + elf + "' 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return result;
  const std::regex line(R"(^\s*([0-9a-f]+):\s+([0-9a-f]+)\s+(\S+))");
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe.get())) {
    std::cmatch m;
    if (!std::regex_search(buffer, m, line)) continue;
    Disassembled d;
    d.size = static_cast<std::uint32_t>(m[2].length() / 2);
    const std::string op = m[3];
    static const std::map<std::string, Flow> kinds = {
        {"beq", Flow::Conditional},    {"bne", Flow::Conditional},    {"blt", Flow::Conditional},
        {"bge", Flow::Conditional},    {"bltu", Flow::Conditional},   {"bgeu", Flow::Conditional},
        {"c.beqz", Flow::Conditional}, {"c.bnez", Flow::Conditional}, {"jal", Flow::DirectCall},
        {"c.jal", Flow::DirectCall},   {"c.j", Flow::DirectBranch},   {"jalr", Flow::Indirect},
        {"c.jr", Flow::Indirect},      {"c.jalr", Flow::Indirect}};
    auto kind = kinds.find(op);
    if (kind != kinds.end()) d.flow = kind->second;
    result[std::stoull(m[1].str(), nullptr, 16)] = d;
  }
  return result;
}

inline std::vector<std::uint64_t> readPcs(const std::string& path) {
  std::vector<std::uint64_t> pcs;
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "r"), std::fclose);
  char buffer[64];
  while (file && std::fgets(buffer, sizeof buffer, file.get())) pcs.push_back(std::stoull(buffer, nullptr, 16));
  return pcs;
}

inline unsigned bitLength(std::uint64_t value) {
  unsigned n = 0;
  while (value >> n) ++n;
  return n;
}

// A variable field's packet: fixed bits below it, at least one 6-bit byte for the value.
inline PacketBits packet(std::uint64_t fixedValue, unsigned fixedBits, std::uint64_t value) {
  const unsigned width = fixedBits + std::max(6u, bitLength(value));
  return {fixedValue | (value << fixedBits), width};
}

struct Encoded {
  std::vector<std::uint8_t> bytes;
  std::size_t messages = 0;
  std::size_t unencodable = 0;  // executed returns the rules cannot express
};

inline void writeSync(Encoded& out, std::uint64_t pc) {
  writeMessage(out.bytes, {packet(9 | (1u << 6), 10, 0), {pc / 2, std::max(6u, bitLength(pc / 2))}});
  ++out.messages;
}

// History form: Sync; Resource Full (RCODE 1) with at most 31 history bits each; a Program Correlation with I-CNT 0
// carries the last bits. A bit is spent on every conditional branch (taken or not), every direct jump or call and
// every indirect jump resolved from the return list, which holds the return addresses of the last three direct
// calls, as the decoder keeps it.
inline Encoded writeHistoryForm(const std::vector<std::uint64_t>& pcs, const Disassembly& code) {
  Encoded out;
  writeSync(out, pcs.front());
  std::vector<bool> bits;
  std::deque<std::uint64_t> returns;
  for (std::size_t i = 0; i + 1 < pcs.size(); ++i) {
    const Disassembled& d = code.at(pcs[i]);
    const std::uint64_t next = pcs[i + 1];
    switch (d.flow) {
      case Flow::Plain: break;
      case Flow::Conditional: bits.push_back(next != pcs[i] + d.size); break;
      case Flow::DirectCall:
        if (returns.size() == 3) returns.pop_back();
        returns.push_front(pcs[i] + d.size);
        bits.push_back(true);
        break;
      case Flow::DirectBranch: bits.push_back(true); break;
      case Flow::Indirect:
        if (returns.empty() || returns.front() != next) ++out.unencodable;
        if (!returns.empty()) returns.pop_front();
        bits.push_back(true);
        break;
    }
  }
  // The last instruction's bit (a call of the exit routine) closes the trace.
  const Disassembled& last = code.at(pcs.back());
  if (last.flow != Flow::Plain) bits.push_back(true);
  std::size_t at = 0;
  auto chunk = [&](std::size_t count) {
    std::uint64_t value = 1;  // stop bit
    for (std::size_t k = 0; k < count; ++k) value = (value << 1) | (bits[at + k] ? 1u : 0u);
    at += count;
    return value;
  };
  while (bits.size() - at > 31) {
    writeMessage(out.bytes, {packet(27 | (1u << 6), 10, chunk(31))});
    ++out.messages;
  }
  const std::uint64_t rest = chunk(bits.size() - at);
  writeMessage(out.bytes, {packet(33 | (0u << 6) | (1u << 10), 12, 0), {rest, bitLength(rest)}});
  ++out.messages;
  padToWords(out.bytes);
  return out;
}

// Branch form: Sync; a Direct Branch at each taken direct branch or call and an Indirect Branch with the unique
// address at each indirect jump; I-CNT counts the 16-bit units from the last message's target through the branch.
inline Encoded writeBranchForm(const std::vector<std::uint64_t>& pcs, const Disassembly& code) {
  Encoded out;
  writeSync(out, pcs.front());
  std::uint64_t reference = pcs.front();
  std::uint64_t units = 0;
  for (std::size_t i = 0; i + 1 < pcs.size(); ++i) {
    const Disassembled& d = code.at(pcs[i]);
    const std::uint64_t next = pcs[i + 1];
    units += d.size / 2;
    const bool taken = next != pcs[i] + d.size;
    if (d.flow == Flow::Indirect) {
      writeMessage(out.bytes, {packet(4, 8, units), {(next ^ reference) / 2, std::max(6u, bitLength((next ^ reference) / 2))}});
      reference = next;
    } else if (d.flow != Flow::Plain && taken) {
      writeMessage(out.bytes, {packet(3, 6, units)});
    } else {
      continue;
    }
    ++out.messages;
    units = 0;
  }
  const Disassembled& last = code.at(pcs.back());
  if (last.flow == Flow::DirectCall || last.flow == Flow::DirectBranch) {
    writeMessage(out.bytes, {packet(3, 6, units + last.size / 2)});
    ++out.messages;
  }
  padToWords(out.bytes);
  return out;
}

}  // namespace nexus_test
