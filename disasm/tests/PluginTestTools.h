#pragma once
// Helpers for the tests of the table-driven plug-ins: one decode through a plug-in's disassemble entry, and the
// argument checks every plug-in answers the same way.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "common/ApiHeap.h"
#include "disasm/plugin/DisassemblerPlugin.h"

namespace dsp_test {

// The record and texts of one decode.
struct PluginResult {
  std::int32_t code = 0;
  InstructionInfo info{};
  std::string mnemonic;
  bool operandsNull = false;
  bool commentNull = false;
};

// The text a plug-in handed over, freed; empty for a null pointer.
inline std::string take(char* text) {
  std::string copy = text ? text : "";
  api_free(text);
  return copy;
}

// Calls `disassemble(tables, core, flags, bytes, count, address, ...)` with the operand and comment outputs set to a
// non-null value, so the result shows whether the entry cleared them; the texts are read only on success.
template <class Disassemble, class Tables>
PluginResult runDisassemble(Disassemble disassemble, const Tables& tables, const char* core, std::uint64_t flags,
                            const std::uint8_t* bytes, std::uint32_t count, std::uint64_t address) {
  PluginResult r;
  char* mnemonic = nullptr;
  char* operands = reinterpret_cast<char*>(1);
  char* comment = reinterpret_cast<char*>(1);
  r.code = disassemble(tables, core, flags, bytes, count, address, &mnemonic, &operands, &comment, &r.info);
  if (r.code != vexaov::disasm::kResultOk) return r;
  r.mnemonic = take(mnemonic);
  r.operandsNull = operands == nullptr;
  r.commentNull = comment == nullptr;
  return r;
}

// A successful decode with the given record and mnemonic text; the operand and comment outputs come back null and
// the record's reserved field -1. The target is checked only when one is expected.
inline void expectDecoded(const PluginResult& r, std::int32_t kind, std::int32_t length, std::int32_t conditional,
                          bool hasTarget, std::uint64_t target, const char* text) {
  ASSERT_EQ(r.code, vexaov::disasm::kResultOk);
  EXPECT_EQ(r.info.kind, kind);
  EXPECT_EQ(r.info.length, length);
  EXPECT_EQ(r.info.conditional, conditional);
  EXPECT_EQ(r.info.has_target, hasTarget ? 1 : 0);
  if (hasTarget) {
    EXPECT_EQ(r.info.target, target);
  }
  EXPECT_EQ(r.info.reserved, -1);
  EXPECT_EQ(r.mnemonic, text);
  EXPECT_TRUE(r.operandsNull);
  EXPECT_TRUE(r.commentNull);
}

// One call of a plug-in's disassemble entry, without text outputs, and the result code it must give.
struct PluginArgumentCase {
  const char* what;
  const char* core;
  const std::uint8_t* bytes;
  std::uint32_t count;
  InstructionInfo* info;
  std::int32_t code;
};

inline void expectArgumentResults(const DisassemblerPlugin& plugin,
                                  std::initializer_list<PluginArgumentCase> cases) {
  for (const PluginArgumentCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(plugin.disassemble(c.core, 0, c.bytes, c.count, 0x100, nullptr, nullptr, nullptr, c.info), c.code);
  }
}

}  // namespace dsp_test
