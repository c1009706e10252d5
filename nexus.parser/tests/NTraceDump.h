// Reads the message dump that comes with the N-Trace reference trace: per message its name and, per field, the
// name, width and value, exactly as the dump prints them. The dump calls the history field of TCODE 33 "HIST";
// our description names it "CDATA1", as the decoders read it.
#pragma once
#include <cstdint>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "nexus.parser/NexusMessage.h"
#include "testing/TestData.h"

namespace nexus_test {

struct DumpField {
  std::string name;
  unsigned width = 0;
  std::uint64_t value = 0;
};

struct DumpMessage {
  std::string name;
  std::vector<DumpField> fields;
};

inline std::string oracleFolder() { return kt9test::testData("nexus-riscv-t1"); }
// The RISC-V N-Trace message description that ships with the samples.
inline std::string ntraceDescription() { return std::string(KT9_SOURCE_DIR) + "/samples/quorv_parser.xml"; }

inline std::vector<std::uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<DumpMessage> readDump(const std::string& path) {
  std::vector<DumpMessage> messages;
  std::ifstream in(path);
  const std::regex field(R"(([A-Z0-9]+)\[(\d+)\]=(0x[0-9A-Fa-f]+|\d+))");
  const std::regex name(R"(\(MSG #\d+\) - (\w+))");
  for (std::string line; std::getline(in, line);) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string text = line.substr(colon + 1);
    for (std::sregex_iterator it(text.begin(), text.end(), field), end; it != end; ++it) {
      DumpField f;
      f.name = (*it)[1];
      f.width = static_cast<unsigned>(std::stoul((*it)[2]));
      f.value = std::stoull((*it)[3], nullptr, 0);
      if (f.name == "TCODE") {
        messages.emplace_back();
        std::smatch m;
        if (std::regex_search(text, m, name)) messages.back().name = m[1];
      }
      if (f.name == "HIST" && !messages.empty() && !messages.back().fields.empty() &&
          messages.back().fields.front().value == 33)
        f.name = "CDATA1";
      if (!messages.empty()) messages.back().fields.push_back(f);
    }
  }
  return messages;
}

// Empty when the message holds exactly the dump's fields, else a description of the first difference.
inline std::string differenceFrom(const DumpMessage& expected, const vexaov::NexusMessage& actual) {
  if (!actual.isParsed()) return "unparsed: " + actual.error();
  if (actual.name() != expected.name) return "name " + actual.name() + " instead of " + expected.name;
  if (actual.fields().size() != expected.fields.size())
    return std::to_string(actual.fields().size()) + " fields instead of " + std::to_string(expected.fields.size());
  for (std::size_t i = 0; i < expected.fields.size(); ++i) {
    const DumpField& e = expected.fields[i];
    const vexaov::FixedBitset& value = actual.fields()[i];
    if (actual.fieldNames()[i] != e.name || value.size() != e.width || value.lowWord() != e.value)
      return "field " + std::to_string(i) + ": " + actual.fieldNames()[i] + "[" + std::to_string(value.size()) +
             "]=" + std::to_string(value.lowWord()) + " instead of " + e.name + "[" + std::to_string(e.width) +
             "]=" + std::to_string(e.value);
  }
  return std::string();
}

}  // namespace nexus_test
