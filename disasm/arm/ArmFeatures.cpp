/*
 * Holds the two LLVM feature strings the Arm plug-in passes when it builds its targets. The A64
 * list serves every AArch64 decode, and the AArch32 list serves A32 and T32 on the "ARMv8" core.
 */
#include "disasm/arm/ArmFeatures.h"

namespace vexaov {
namespace disasm {

// Comma-separated "+" feature names, passed unchanged with an empty processor name.
const char* const kA64Features =
    "+v8.8a,+v9.3a,"
    "+sve,+sve2,+sve2-aes,+sve2-sm4,+sve2-sha3,+sve2-bitperm,+sme,+sme-f64,+sme-i64,"
    "+mte,+pauth,+bti,+lse,+lse2,+rcpc,+rcpc-immo,+tme,+ls64,+mops,+hbc,"
    "+fp-armv8,+neon,+crc,+crypto,+aes,+sha2,+sha3,+sm4,+fullfp16,+fp16fml,+dotprod,+complxnum,+jsconv,+rdm,"
    "+bf16,+i8mm,+f32mm,+f64mm,+flagm,+altnzcv,+rand,+ras,+predres,+sb,+ssbs,+spe,+spe-eef,+brbe,+ete,+trbe,"
    "+ccdp,+ccpp,+dit,+lor,+pan,+pan-rwv,+uaops,+vh,+el2vmsa,+el3,+ecv,+fgt,+rme,+xs,+wfxt,+hcx,+am,+amvs,"
    "+mpam,+nv,+sel2,+ccidx,+tlb-rmi,+tracev8.4,+perfmon";

// The T32 target appends ",+thumb-mode" to this text, so it must not end in a comma.
const char* const kAArch32V8Features =
    "+armv8.8-a,+fp-armv8,+neon,+d32,+crc,+crypto,+aes,+sha2,+dotprod,+fullfp16,+fp16fml,+i8mm,+bf16,+sb,+ras,"
    "+mp,+trustzone,+virtualization,+hwdiv,+hwdiv-arm,+dsp,+db,+acquire-release,+perfmon";

}  // namespace disasm
}  // namespace vexaov
