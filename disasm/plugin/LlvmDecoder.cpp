/*
 * Decodes one Arm, AArch64 or RISC-V instruction through LLVM's MC layer and reports its length,
 * kind, conditionality, flow class, branch target and printed text. Each thread keeps its own
 * Engine per target choice, built on first use and cached by choice address and by triple, CPU and
 * features. The matching register function must run before a target's first decode; until then the
 * target lookup fails, the engine stays not ready and decodeWithLlvm returns kResultFail. Printed
 * text is split at the first tab or space into mnemonic and operands and handed out as api_strdup
 * copies of at most 254 characters.
 */
#include "disasm/plugin/LlvmDecoder.h"

#include <llvm/ADT/ArrayRef.h>
#include <llvm/ADT/Triple.h>
#include <llvm/MC/MCAsmInfo.h>
#include <llvm/MC/MCContext.h>
#include <llvm/MC/MCDisassembler/MCDisassembler.h>
#include <llvm/MC/MCInst.h>
#include <llvm/MC/MCInstPrinter.h>
#include <llvm/MC/MCInstrAnalysis.h>
#include <llvm/MC/MCInstrInfo.h>
#include <llvm/MC/MCRegisterInfo.h>
#include <llvm/MC/MCSubtargetInfo.h>
#include <llvm/MC/MCTargetOptions.h>
#include <llvm/MC/TargetRegistry.h>
#include <llvm/Support/raw_ostream.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "common/ApiHeap.h"

extern "C" {
void LLVMInitializeARMTargetInfo();
void LLVMInitializeARMTargetMC();
void LLVMInitializeARMAsmParser();
void LLVMInitializeARMDisassembler();
void LLVMInitializeAArch64TargetInfo();
void LLVMInitializeAArch64TargetMC();
void LLVMInitializeAArch64AsmParser();
void LLVMInitializeAArch64Disassembler();
void LLVMInitializeRISCVTargetInfo();
void LLVMInitializeRISCVTargetMC();
void LLVMInitializeRISCVDisassembler();
}

namespace vexaov {
namespace disasm {

// std::call_once makes the registration run once across all threads; concurrent callers wait until
// it has finished.
void registerArmTargets() {
  static std::once_flag once;
  std::call_once(once, [] {
    LLVMInitializeARMTargetInfo();
    LLVMInitializeARMTargetMC();
    LLVMInitializeARMAsmParser();
    LLVMInitializeARMDisassembler();
    LLVMInitializeAArch64TargetInfo();
    LLVMInitializeAArch64TargetMC();
    LLVMInitializeAArch64AsmParser();
    LLVMInitializeAArch64Disassembler();
  });
}

void registerRiscvTargets() {
  static std::once_flag once;
  std::call_once(once, [] {
    LLVMInitializeRISCVTargetInfo();
    LLVMInitializeRISCVTargetMC();
    LLVMInitializeRISCVDisassembler();
  });
}

namespace {

// Text of one output field: at most this many characters are handed out.
constexpr std::size_t kMaxFieldText = 254;

// Everything LLVM needs to decode and print for one (triple, processor, features), owned by one thread.
struct Engine {
  // Set only when every component the decoder and printer need was built; any failure in the
  // constructor leaves it false.
  bool ready = false;
  // True only when the whole triple string equals "aarch64", ignoring case.
  bool aarch64 = false;
  std::unique_ptr<llvm::MCRegisterInfo> registers;
  std::unique_ptr<llvm::MCAsmInfo> asmInfo;
  std::unique_ptr<llvm::MCInstrInfo> instrInfo;
  std::unique_ptr<llvm::MCSubtargetInfo> subtarget;
  std::unique_ptr<llvm::MCContext> context;
  std::unique_ptr<llvm::MCDisassembler> disassembler;
  std::unique_ptr<llvm::MCInstPrinter> printer;
  std::unique_ptr<llvm::MCInstrAnalysis> analysis;
  std::string text;  // reused print buffer
  // The Thumb decoder keeps the state of an IT block between calls. Each call must decode as if alone, so the
  // decoder is rebuilt after it has decoded an IT instruction.
  unsigned itOpcode = ~0u;
  bool decoderDirty = false;
  const llvm::Target* target = nullptr;

  // The order matters: the asm info needs the register info, the context needs both, and the
  // disassembler needs the subtarget and the context. Instruction analysis may be absent; branch
  // targets are then not reported.
  explicit Engine(const LlvmTarget& choice) {
    std::string error;
    target = llvm::TargetRegistry::lookupTarget(choice.triple, error);
    if (!target) return;
    const llvm::Triple triple(choice.triple);
    aarch64 = llvm::StringRef(choice.triple).equals_insensitive("aarch64");
    llvm::MCTargetOptions options;
    registers.reset(target->createMCRegInfo(choice.triple));
    if (registers) asmInfo.reset(target->createMCAsmInfo(*registers, choice.triple, options));
    instrInfo.reset(target->createMCInstrInfo());
    subtarget.reset(target->createMCSubtargetInfo(choice.triple, choice.cpu, choice.features));
    if (!registers || !asmInfo || !instrInfo || !subtarget) return;
    printer.reset(target->createMCInstPrinter(triple, asmInfo->getAssemblerDialect(), *asmInfo, *instrInfo,
                                              *registers));
    context = std::make_unique<llvm::MCContext>(triple, asmInfo.get(), registers.get(), nullptr);
    disassembler.reset(target->createMCDisassembler(*subtarget, *context));
    if (!printer || !disassembler) return;
    analysis.reset(target->createMCInstrAnalysis(instrInfo.get()));
    printer->setUseMarkup(false);
    printer->setMCInstrAnalysis(analysis.get());
    printer->setPrintBranchImmAsAddress(true);
    printer->setSymbolizeOperands(true);
    // Scans every opcode by name to find the Thumb IT opcode for the current target.
    for (unsigned opcode = 0; opcode < instrInfo->getNumOpcodes(); ++opcode) {
      if (instrInfo->getName(opcode) == "t2IT") itOpcode = opcode;
    }
    ready = true;
  }

  // Rebuilds the decoder from the same subtarget and context, dropping any IT-block state, only
  // when the previous decode marked it dirty.
  llvm::MCDisassembler& freshDisassembler() {
    if (decoderDirty) {
      disassembler.reset(target->createMCDisassembler(*subtarget, *context));
      decoderDirty = false;
    }
    return *disassembler;
  }
};

// A thread's engines: looked up first by the address of the caller's target choice, then by its value, so that
// equal choices reached through different records share one engine.
struct EngineCache {
  std::vector<std::pair<const LlvmTarget*, Engine*>> byAddress;
  std::map<std::string, std::unique_ptr<Engine>> byValue;

  // A failed Engine is cached like a ready one, so one thread does not retry a choice that could
  // not be built. Later lookups of the same choice record skip the key building through byAddress.
  Engine& get(const LlvmTarget& choice) {
    for (const auto& entry : byAddress) {
      if (entry.first == &choice) return *entry.second;
    }
    std::string key = choice.triple;
    key += '\n';
    key += choice.cpu;
    key += '\n';
    key += choice.features;
    std::unique_ptr<Engine>& slot = byValue[key];
    if (!slot) slot = std::make_unique<Engine>(choice);
    byAddress.emplace_back(&choice, slot.get());
    return *slot;
  }
};

EngineCache& threadEngines() {
  // thread_local gives every thread its own engines, so no lock is needed. The engines are
  // destroyed when the thread exits.
  thread_local EngineCache cache;
  return cache;
}

// A null `out` is ignored and a zero length hands out null. Longer texts are cut to 254
// characters; copying through a local buffer means `text` need not be terminated.
void storeText(char** out, const char* text, std::size_t length) {
  if (!out) return;
  if (length == 0) {
    *out = nullptr;
    return;
  }
  char buffer[kMaxFieldText + 1];
  length = std::min(length, kMaxFieldText);
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
  *out = api_strdup(buffer);
}

// The printers start every instruction with a tab; the mnemonic runs to the first tab or space after it and the
// operands are everything after that one separator.
void storeSplitText(const std::string& printed, char** mnemonic, char** operands) {
  // Drops the first character, taken as the printer's leading tab, whenever the text has any tab
  // or space. For example, "\tmov\tr0, r1" gives mnemonic "mov" and operands "r0, r1"; with no
  // separator the operands come out null.
  const char* text = printed.data();
  std::size_t size = printed.size();
  if (printed.find_first_of("\t ") != std::string::npos && size > 0) {
    ++text;
    --size;
  }
  const llvm::StringRef rest(text, size);
  const std::size_t separator = rest.find_first_of("\t ");
  if (separator == llvm::StringRef::npos) {
    storeText(mnemonic, text, size);
    storeText(operands, nullptr, 0);
    return;
  }
  storeText(mnemonic, text, separator);
  storeText(operands, text + separator + 1, size - separator - 1);
}

// Every write of the PC is a waypoint, an instruction barrier one after which the program goes on with the next
// instruction; exception-generating instructions (SVC and its kin, BKPT, UDF) return to the next instruction as
// far as the program flow is concerned.
std::int32_t flowClass(const llvm::MCInstrInfo& instrInfo, const llvm::MCRegisterInfo& registers,
                       const llvm::MCInst& inst) {
  // Barriers are matched first, then the exception-generating names; anything else is a waypoint
  // only if LLVM says it may affect control flow.
  const llvm::StringRef name = instrInfo.getName(inst.getOpcode());
  static const char* const kBarriers[] = {"ISB", "t2ISB"};
  for (const char* barrier : kBarriers)
    if (name == barrier) return kFlowBarrier;
  static const char* const kExceptionGenerating[] = {"SVC", "tSVC", "HVC", "t2HVC", "SMC", "t2SMC", "BRK",
                                                     "HLT", "tHLT", "BKPT", "tBKPT", "UDF", "tUDF", "t2UDF",
                                                     "TRAP", "tTRAP", "TRAPNaCl", "DCPS1", "DCPS2", "DCPS3"};
  for (const char* exception : kExceptionGenerating)
    if (name == exception) return kFlowSequential;
  return instrInfo.get(inst.getOpcode()).mayAffectControlFlow(inst, registers) ? kFlowWaypoint : kFlowSequential;
}

}  // namespace

std::int32_t decodeWithLlvm(const LlvmTarget& choice, const std::uint8_t* bytes, std::uint32_t count,
                            std::uint64_t address, char** mnemonic, char** operands, char** comment,
                            InstructionInfo* info) {
  // `info` must not be null. When the engine is not ready, only kind and conditional are written,
  // and the texts are left untouched.
  Engine& engine = threadEngines().get(choice);
  if (!engine.ready) {
    info->kind = kInstructionOther;
    info->conditional = 0;
    return kResultFail;
  }
  if (comment) *comment = nullptr;
  info->reserved = -1;
  info->flow = kFlowFromKind;
  info->has_target = 0;
  info->conditional = 0;

  llvm::MCInst inst;
  std::uint64_t size = 0;
  const llvm::MCDisassembler::DecodeStatus status = engine.freshDisassembler().getInstruction(
      inst, size, llvm::ArrayRef<std::uint8_t>(bytes, count), address, llvm::nulls());
  // Soft-failed decodes of an IT instruction mark the decoder dirty as well, since they may
  // already have set the IT state.
  if (status != llvm::MCDisassembler::Fail && inst.getOpcode() == engine.itOpcode) engine.decoderDirty = true;
  // Undecodable bytes are reported with success, as a one-byte ".byte 0x.." item, so a caller can
  // step past them.
  if (status != llvm::MCDisassembler::Success) {
    info->kind = kInstructionUndecodable;
    info->length = 1;
    if (mnemonic) *mnemonic = api_strdup(".byte");
    if (operands) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02x", bytes[0]);
      *operands = api_strdup(hex);
    }
    return kResultOk;
  }

  info->length = static_cast<std::int32_t>(size);
  const llvm::MCInstrDesc& desc = engine.instrInfo->get(inst.getOpcode());
  // Direct branches that do not end the flow unconditionally count as conditional.
  bool conditional = desc.isBranch() && !desc.isBarrier() && !desc.isIndirectBranch();
  if (engine.aarch64 && count >= 4) {
    const std::uint32_t word = static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
                               (static_cast<std::uint32_t>(bytes[2]) << 16) |
                               (static_cast<std::uint32_t>(bytes[3]) << 24);
    // The top six bits 100101 mark BL, so word 0x94000001 masks to 0x94000000 and is never
    // reported as conditional.
    if ((word & 0xFC000000u) == 0x94000000u) conditional = false;  // BL
  }
  info->conditional = conditional ? 1 : 0;
  info->flow = flowClass(*engine.instrInfo, *engine.registers, inst);

  // Checked in this order, so a call that is also a branch is reported as a call, and a return as
  // a return.
  if (desc.isCall()) {
    info->kind = kInstructionCall;
  } else if (desc.isReturn()) {
    info->kind = kInstructionReturn;
  } else if (desc.isBranch()) {
    info->kind = kInstructionBranch;
  } else if (desc.mayLoad()) {
    info->kind = kInstructionLoad;
  } else if (desc.mayStore()) {
    info->kind = kInstructionStore;
  } else {
    info->kind = kInstructionOther;
  }
  // Targets are evaluated only for branches, returns and calls (kinds 2 to 4), and only when the
  // analysis can work out a direct destination.
  if (engine.analysis && info->kind >= kInstructionBranch && info->kind <= kInstructionCall) {
    std::uint64_t destination = 0;
    if (engine.analysis->evaluateBranch(inst, address, size, destination)) {
      info->has_target = 1;
      info->target = destination;
    }
  }

  // Printing is skipped when neither text is requested; the empty annotation string keeps comments
  // out of the printed text.
  if (mnemonic || operands) {
    engine.text.clear();
    llvm::raw_string_ostream stream(engine.text);
    engine.printer->printInst(&inst, address, "", *engine.subtarget, stream);
    stream.flush();
    storeSplitText(engine.text, mnemonic, operands);
  }
  return kResultOk;
}

}  // namespace disasm
}  // namespace vexaov
