// Feeds arbitrary code bytes to the Arm and RISC-V plug-ins and arbitrary ISA strings to the RISC-V option parser.
// Input: byte 0 picks the mode; for RISC-V, the text up to the first zero byte is the ISA string and the rest the
// code.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "common/ApiHeap.h"
#include "disasm/plugin/DisassemblerPlugin.h"
#include "disasm/riscv/RiscvFeatures.h"

using namespace vexaov::disasm;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t mode = data[0] % 4;
  ++data, --size;
  const DisassemblerPlugin* plugin = &armDisassemblerPlugin();
  std::uint64_t flags = 0;
  if (mode == 3) {
    const std::uint8_t* zero = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
    if (!zero) return 0;
    const std::string arch(reinterpret_cast<const char*>(data), static_cast<std::size_t>(zero - data));
    std::vector<std::string> features;
    std::ostringstream errors;
    riscv_features_from_arch(arch, features, errors);
    std::vector<std::string> dropped;
    riscv_llvm_feature_string(features, dropped);
    size -= static_cast<std::size_t>(zero - data) + 1;
    data = zero + 1;
    if (size == 0) return 0;
    const char* words[] = {".riscv.attributes", arch.c_str(), nullptr};
    plugin = &riscvDisassemblerPlugin();
    if (plugin->parse_options(words, &flags) != kResultOk) return 0;
  } else {
    flags = mode == 1 ? 0x0100000000000001ull : mode == 2 ? 0x2 : 0;
  }
  const std::uint32_t fetch = mode == 3 ? 32 : 4;
  for (std::size_t offset = 0; offset < size;) {
    const std::uint32_t count = static_cast<std::uint32_t>(std::min<std::size_t>(fetch, size - offset));
    InstructionInfo info;
    char* mnemonic = nullptr;
    char* operands = nullptr;
    char* comment = nullptr;
    if (plugin->disassemble("ARMv8", flags, data + offset, count, 0x1000 + offset, &mnemonic, &operands, &comment,
                            &info) != kResultOk) {
      break;
    }
    api_free(mnemonic);
    api_free(operands);
    api_free(comment);
    if (info.length < 1 || static_cast<std::uint32_t>(info.length) > count) __builtin_trap();
    offset += static_cast<std::size_t>(info.length);
  }
  return 0;
}
