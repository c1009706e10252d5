#pragma once
#include <cstdint>

// The C-callable entry points through which the symbol services decode one instruction at a time. One plug-in
// serves one instruction-set family; it has no object behind it and keeps no per-caller state beyond what the flag
// word carries.
//
// Texts handed out (mnemonic, operands, comment, core list) are heap copies made with api_strdup; the receiver frees
// them with api_free. An empty text is handed out as a null pointer.

extern "C" {

// What one decoded instruction is. Every integer is 32 bits; `target` is valid only when `has_target` is 1.
struct InstructionInfo {
  std::int32_t kind;         // one of the InstructionKind values
  std::int32_t length;       // bytes taken by the instruction
  std::int32_t conditional;  // 1 for a conditional branch
  std::int32_t has_target;   // 1 when `target` holds the destination
  std::uint64_t target;      // direct destination of a branch, call or return
  std::int32_t reserved;     // always -1
  std::int32_t flow;         // kFlowFromKind, kFlowWaypoint, kFlowSequential or kFlowBarrier
};

// Whether program flow may leave the instruction other than by falling through (writes of the PC), or is a
// waypoint after which it goes on with the next instruction (instruction barriers). Plug-ins that do not know
// leave kFlowFromKind: branches, calls and returns count as waypoints.
constexpr std::int32_t kFlowFromKind = 0;
constexpr std::int32_t kFlowWaypoint = 1;
constexpr std::int32_t kFlowSequential = 2;
constexpr std::int32_t kFlowBarrier = 3;

typedef std::int32_t (*DisasmParseOptionsFn)(const char* const* words, std::uint64_t* flags);
typedef std::int32_t (*DisasmDisassembleFn)(const char* core, std::uint64_t flags, const std::uint8_t* bytes,
                                            std::uint32_t count, std::uint64_t address, char** mnemonic,
                                            char** operands, char** comment, InstructionInfo* info);
typedef std::int32_t (*DisasmDisassembleInfoFn)(const char* core, std::uint64_t flags, const std::uint8_t* bytes,
                                                std::uint32_t count, std::uint64_t address, InstructionInfo* info);
typedef std::int32_t (*DisasmListCoresFn)(char** out);
typedef std::int32_t (*DisasmReleaseFn)();

// The five entry points of one plug-in. `release` is null for every plug-in but RISC-V.
struct DisassemblerPlugin {
  DisasmParseOptionsFn parse_options;
  DisasmDisassembleFn disassemble;
  DisasmDisassembleInfoFn disassemble_info;
  DisasmListCoresFn list_cores;
  DisasmReleaseFn release;
};
}

namespace vexaov {
namespace disasm {

enum InstructionKind : std::int32_t {
  kInstructionOther = 1,
  kInstructionBranch = 2,
  kInstructionReturn = 3,
  kInstructionCall = 4,
  kInstructionLoad = 5,
  kInstructionStore = 6,
  kInstructionUndecodable = 7,
};

// HRESULT-style result codes of the entry points; a negative value is a failure.
constexpr std::int32_t kResultOk = 0;
constexpr std::int32_t kResultPointer = static_cast<std::int32_t>(0x80004003u);
constexpr std::int32_t kResultInvalidArgument = static_cast<std::int32_t>(0x80070057u);
constexpr std::int32_t kResultFail = static_cast<std::int32_t>(0x80004005u);

// Arm, Thumb and AArch64 (ELF machines 40 and 183; fetch size 4 bytes).
const DisassemblerPlugin& armDisassemblerPlugin();
// RISC-V (ELF machine 243; fetch size 32 bytes).
const DisassemblerPlugin& riscvDisassemblerPlugin();
// Power Architecture with VLE (ELF machines 20 and 21; fetch size 4 bytes).
const DisassemblerPlugin& powerDisassemblerPlugin();
// Dunecore DSP, DNC2 core (ELF machine 58; fetch size 32 bytes).
const DisassemblerPlugin& dunecoreDisassemblerPlugin();
// KSPU DSP (ELF machines 190 and 16584; fetch size 8 bytes).
const DisassemblerPlugin& kspuDisassemblerPlugin();

}  // namespace disasm
}  // namespace vexaov
