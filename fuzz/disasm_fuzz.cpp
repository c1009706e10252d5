// Feeds arbitrary code bytes to the Power plug-in (every input) and to the Arm and RISC-V plug-ins, and arbitrary
// ISA strings to the RISC-V option parser.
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

namespace {

// Power: byte 0 picks the core, byte 1 the option bits, the rest is code. S_OK must mean a length of 2 or 4 within
// the bytes given and texts shorter than 512 characters.
void fuzzPower(const std::uint8_t* data, std::size_t size) {
  static const std::vector<std::string> cores = [] {
    std::vector<std::string> names;
    char* list = nullptr;
    powerDisassemblerPlugin().list_cores(&list);
    std::istringstream in(list ? list : "");
    for (std::string name; std::getline(in, name, ',');) names.push_back(name);
    api_free(list);
    return names;
  }();
  if (size < 3) return;
  const std::string& core = cores[data[0] % cores.size()];
  const std::uint64_t flags = static_cast<std::uint64_t>(data[1] & 0x1F) << 59;
  data += 2, size -= 2;
  for (std::size_t offset = 0; offset < size;) {
    const std::uint32_t count = static_cast<std::uint32_t>(std::min<std::size_t>(4, size - offset));
    InstructionInfo info;
    char* texts[3] = {nullptr, nullptr, nullptr};
    if (powerDisassemblerPlugin().disassemble(core.c_str(), flags, data + offset, count, 0x1000 + offset, &texts[0],
                                              &texts[1], &texts[2], &info) != kResultOk) {
      break;
    }
    for (char* text : texts) {
      if (text && std::strlen(text) >= 512) __builtin_trap();
      api_free(text);
    }
    if ((info.length != 2 && info.length != 4) || static_cast<std::uint32_t>(info.length) > count) __builtin_trap();
    offset += static_cast<std::size_t>(info.length);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzPower(data, size);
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
