// RISC-V plug-in over the LLVM machine-code layer. The extensions to decode come from the image's ISA string,
// which the loader hands over through parse_options.
//
// Each ISA string is interned once (kept for the life of the process, never freed) and its number travels in the
// flag word the loader keeps for its image, so images with different ISA strings decode side by side and
// releasing one loader takes nothing away from another. The feature list and the 32/64-bit choice are worked out
// once per ISA string.
#include <strings.h>

#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "common/ApiHeap.h"
#include "common/Log.h"
#include "disasm/plugin/DisassemblerPlugin.h"
#include "disasm/plugin/LlvmDecoder.h"
#include "disasm/riscv/RiscvFeatures.h"

namespace vexaov {
namespace disasm {
namespace {

Log& logger() {
  static Log log("disasm.riscv");
  return log;
}

constexpr std::uint64_t kFlag64Bit = 1ull << 1;          // set by "64bit" (and "littleEndian"); picks riscv64
                                                         // when the ISA string names neither rv32 nor rv64
constexpr std::uint64_t kFlagArchString = 1ull << 2;     // an ISA string was handed over
constexpr unsigned kArchIdShift = 32;                    // bits 32..55: number of the interned ISA string
constexpr std::uint64_t kArchIdMask = 0xFFFFFFull;

struct ArchRecord {
  std::string arch;
  LlvmTarget target32;  // used when the ISA string names neither width and bit 1 is clear
  LlvmTarget target64;
  bool widthFromArch = false;
  bool is64 = false;
};

class ArchTable {
 public:
  // The number of `arch` (from 1), interning it on first sight.
  std::uint64_t intern(const char* arch) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_ids.find(arch);
    if (found != m_ids.end()) return found->second;
    if (m_records.size() >= kArchIdMask) return 0;
    auto record = std::make_unique<ArchRecord>();
    record->arch = arch;
    std::vector<std::string> features;
    riscv_features_from_arch(record->arch, features, std::cerr);
    std::vector<std::string> dropped;
    const std::string featureString = riscv_llvm_feature_string(features, dropped);
    if (!dropped.empty() && logger().isEnabled(logWARNING)) {
      std::string message = "ISA string \"" + record->arch + "\": no decoder support for";
      for (const std::string& feature : dropped) message += " " + feature;
      logger().Get(message, logWARNING);
    }
    record->target32 = LlvmTarget{"riscv32", "", featureString};
    record->target64 = LlvmTarget{"riscv64", "", featureString};
    if (strncasecmp(arch, "rv32", 4) == 0) {
      record->widthFromArch = true;
    } else if (strncasecmp(arch, "rv64", 4) == 0) {
      record->widthFromArch = true;
      record->is64 = true;
    }
    m_records.push_back(std::move(record));
    const std::uint64_t id = m_records.size();
    m_ids.emplace(arch, id);
    return id;
  }

  const ArchRecord* find(std::uint64_t id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (id == 0 || id > m_records.size()) return nullptr;
    return m_records[id - 1].get();
  }

 private:
  std::mutex m_mutex;
  std::map<std::string, std::uint64_t> m_ids;
  std::vector<std::unique_ptr<ArchRecord>> m_records;
};

ArchTable& archTable() {
  static ArchTable* table = new ArchTable;  // never destroyed: decodes may run during process exit
  return *table;
}

// The record named by a flag word, with a per-thread memo so that decoding takes no lock.
const ArchRecord* archRecordOf(std::uint64_t flags) {
  if (!(flags & kFlagArchString)) return nullptr;
  const std::uint64_t id = (flags >> kArchIdShift) & kArchIdMask;
  thread_local std::uint64_t lastId = 0;
  thread_local const ArchRecord* lastRecord = nullptr;
  if (id != lastId || !lastRecord) {
    lastRecord = archTable().find(id);
    lastId = id;
  }
  return lastRecord;
}

bool isLinkRegister(unsigned reg) { return reg == 1 || reg == 5; }  // ra, t0

// The machine-code layer marks every JAL and JALR as a call. The kind follows the link registers instead, as the
// ISA's return-address hints do: a jump that writes ra or t0 is a call; a JALR that writes neither and reads ra or
// t0 is a return; any other jump is a branch. C.JAL and C.JALR write ra; C.JR only reads its register; C.J and
// the conditional branches keep the layer's kind.
std::int32_t jumpKind(const std::uint8_t* bytes, std::uint32_t count, std::int32_t length, std::int32_t kind) {
  if (length == 4 && count >= 4) {
    const std::uint32_t word = static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
                               (static_cast<std::uint32_t>(bytes[2]) << 16) |
                               (static_cast<std::uint32_t>(bytes[3]) << 24);
    const unsigned opcode = word & 0x7F, rd = (word >> 7) & 0x1F, rs1 = (word >> 15) & 0x1F;
    if (opcode == 0x6F) return isLinkRegister(rd) ? kInstructionCall : kInstructionBranch;  // JAL
    if (opcode == 0x67)                                                                       // JALR
      return isLinkRegister(rd) ? kInstructionCall : isLinkRegister(rs1) ? kInstructionReturn : kInstructionBranch;
  } else if (length == 2 && count >= 2) {
    const unsigned half = static_cast<unsigned>(bytes[0]) | (static_cast<unsigned>(bytes[1]) << 8);
    const unsigned rs1 = (half >> 7) & 0x1F;
    // C.JR and C.JALR: quadrant 2, funct3 100, rs2 0, rs1 not 0; bit 12 tells them apart.
    if ((half & 0x3) == 2 && (half >> 13) == 4 && ((half >> 2) & 0x1F) == 0 && rs1 != 0) {
      if (half & 0x1000) return kInstructionCall;
      return isLinkRegister(rs1) ? kInstructionReturn : kInstructionBranch;
    }
  }
  return kind;
}

std::int32_t parseOptions(const char* const* words, std::uint64_t* flags) {
  if (!words || !flags) return kResultPointer;
  std::uint64_t result = 0;
  for (const char* const* word = words; *word; ++word) {
    if (strcasecmp(*word, ".riscv.attributes") == 0) {
      const char* arch = word[1];
      if (!arch) return kResultPointer;
      registerRiscvTargets();
      const std::uint64_t id = archTable().intern(arch);
      if (id == 0) return kResultPointer;
      result = (result & ~(kArchIdMask << kArchIdShift)) | kFlagArchString | (id << kArchIdShift);
      ++word;
    } else if (strcasecmp(*word, "64bit") == 0 || strcasecmp(*word, "littleEndian") == 0) {
      result |= kFlag64Bit;
    }
  }
  *flags = result;
  return kResultOk;
}

std::int32_t disassemble(const char* core, std::uint64_t flags, const std::uint8_t* bytes, std::uint32_t count,
                         std::uint64_t address, char** mnemonic, char** operands, char** comment,
                         InstructionInfo* info) {
  if (!core || !bytes || !info) return kResultPointer;
  const ArchRecord* record = archRecordOf(flags);
  if (!record) return kResultPointer;
  if (core[0] == '\0' || count == 0) return kResultInvalidArgument;
  registerRiscvTargets();
  const bool is64 = record->widthFromArch ? record->is64 : (flags & kFlag64Bit) != 0;
  const std::int32_t result = decodeWithLlvm(is64 ? record->target64 : record->target32, bytes, count, address,
                                             mnemonic, operands, comment, info);
  if (result == kResultOk && info->kind >= kInstructionBranch && info->kind <= kInstructionCall && !info->conditional)
    info->kind = jumpKind(bytes, count, info->length, info->kind);
  return result;
}

std::int32_t disassembleInfo(const char* core, std::uint64_t flags, const std::uint8_t* bytes, std::uint32_t count,
                             std::uint64_t address, InstructionInfo* info) {
  return disassemble(core, flags, bytes, count, address, nullptr, nullptr, nullptr, info);
}

std::int32_t listCores(char** out) {
  if (!out) return kResultPointer;
  *out = api_strdup("RISC-V");
  return kResultOk;
}

// Interned ISA strings stay valid for every flag word that names them, so there is nothing to give back here.
std::int32_t release() { return kResultOk; }

}  // namespace

const DisassemblerPlugin& riscvDisassemblerPlugin() {
  static const DisassemblerPlugin plugin{parseOptions, disassemble, disassembleInfo, listCores, release};
  return plugin;
}

}  // namespace disasm
}  // namespace vexaov
