#pragma once
#include <cstdint>

#include "disasm/dunecore/Dnc2Decoder.h"
#include "disasm/plugin/DisassemblerPlugin.h"

namespace vexaov {
namespace disasm {

// The plug-in's `disassemble` over a given DNC2 table (the plug-in itself passes the shipped one).
std::int32_t dunecore_disassemble(const DNCDisasmLib::Dnc2Table& table, const char* core, std::uint64_t flags,
                                  const std::uint8_t* bytes, std::uint32_t count, std::uint64_t address,
                                  char** mnemonic, char** operands, char** comment, InstructionInfo* info);

}  // namespace disasm
}  // namespace vexaov
