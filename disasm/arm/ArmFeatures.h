#pragma once
// The instruction-set extensions the Arm plug-in asks LLVM to decode: every A-profile architecture version and
// optional extension LLVM 14 knows. A64 encodings of different extensions do not overlap, so enabling them all
// leaves the base set's results unchanged while code of later cores (LSE atomics, pointer authentication, BTI, SVE,
// MTE, ...) decodes instead of ending a program-flow walk. The same texts serve llvm-objdump in the tests.
namespace vexaov {
namespace disasm {

// LLVM feature list for AArch64 (processor left empty).
extern const char* const kA64Features;
// LLVM feature list for A32 and T32 on the "ARMv8" core (processor left empty; T32 adds "+thumb-mode").
extern const char* const kAArch32V8Features;

}  // namespace disasm
}  // namespace vexaov
