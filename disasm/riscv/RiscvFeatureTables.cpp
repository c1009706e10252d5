// Names of the RISC-V extension features that LLVM 14 accepts. Taken from the "Available features" list of
// `llvm-mc-14 -triple=riscv32 -mattr=help` (LLVM 14.0.6), keeping only instruction-set extensions (not 64bit, relax,
// save-restore, sifive7, no-rvc-hints or the reserve-x* options). A test checks every name against that list.
#include <algorithm>

#include "disasm/riscv/RiscvFeatures.h"

namespace vexaov {
namespace disasm {

const std::vector<std::string>& riscv_llvm_extension_features() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list{
        "a",        "c",        "d",        "experimental-zbe", "experimental-zbf", "experimental-zbm",
        "experimental-zbp",     "experimental-zbr", "experimental-zbt", "f", "m", "v",
        "zba",      "zbb",      "zbc",      "zbkb",     "zbkc",     "zbkx",     "zbs",      "zdinx",
        "zfh",      "zfhmin",   "zfinx",    "zhinx",    "zhinxmin", "zk",       "zkn",      "zknd",
        "zkne",     "zknh",     "zkr",      "zks",      "zksed",    "zksh",     "zkt",      "zve32f",
        "zve32x",   "zve64d",   "zve64f",   "zve64x",   "zvl1024b", "zvl128b",  "zvl16384b", "zvl2048b",
        "zvl256b",  "zvl32768b", "zvl32b",  "zvl4096b", "zvl512b",  "zvl64b",   "zvl8192b",
    };
    std::sort(list.begin(), list.end());
    return list;
  }();
  return names;
}

}  // namespace disasm
}  // namespace vexaov
