#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace vexaov {
namespace disasm {

// Turns a RISC-V ISA string as stored in an image's attributes section ("rv32imac_zicsr", "rv32i2p0_m2p0_c2p0")
// into ordered feature texts such as "+m" or "+experimental-zba". Versions are skipped, not checked. Returns false
// at the first single-letter extension it does not know, after writing "unsupported standard user-level extension"
// and the letter to `errors`; the texts gathered before it stand.
bool riscv_features_from_arch(const std::string& arch, std::vector<std::string>& features,
                              std::ostream& errors);

// The feature string for LLVM 14 built from such texts: each text is mapped to the name this LLVM knows
// ("+experimental-zba" becomes "+zba", "+experimental-v" becomes "+v"); texts it knows under neither name are
// left out and listed in `dropped`.
std::string riscv_llvm_feature_string(const std::vector<std::string>& features, std::vector<std::string>& dropped);

// The extension features of LLVM 14's RISC-V target, sorted.
const std::vector<std::string>& riscv_llvm_extension_features();

}  // namespace disasm
}  // namespace vexaov
