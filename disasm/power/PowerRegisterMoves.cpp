// Moves between general registers and the special-purpose, device-control, time-base and condition registers, with
// the short names ("mflr r3") that simplification prints for the registers a core has.
#include "disasm/power/PowerFamilies.h"

namespace vexaov {
namespace disasm {
namespace {

// Short names of a special-purpose register; a null name means that direction has none. The core must have a
// feature of `needs` (0: any core) and none of `excludes`.
struct SprName {
  unsigned number;
  const char* from;
  const char* to;
  std::uint64_t needs;
  std::uint64_t excludes;
};

const SprName kSprNames[] = {
    {1, "mfxer", "mtxer", 0, 0},
    {8, "mflr", "mtlr", 0, 0},
    {9, "mfctr", "mtctr", 0, 0},
    {18, "mfdsisr", "mtdsisr", 0, 0x1000060},
    {19, "mfdar", "mtdar", 0, 0x1000060},
    {22, "mfdec", "mtdec", 0, 0x1000060},
    {25, "mfsdr1", "mtsdr1", 0, 0x10003E0},
    {26, "mfsrr0", "mtsrr0", 0, 0},
    {27, "mfsrr1", "mtsrr1", 0, 0},
    {48, "mfpid0", "mtpid0", 0x1AE40800, 0},
    {256, "mfvrsave", "mtvrsave", 0x90000, 0},
    {282, "mfear", "mtear", 0, 0x380},
    {284, nullptr, "mttbl", 0, 0x62},
    {285, nullptr, "mttbu", 0, 0x62},
    {287, "mfpvr", nullptr, 0, 0},
    {633, "mfpid1", "mtpid1", 0x12040800, 0},
    {634, "mfpid2", "mtpid2", 0x12040800, 0},
};

const char* shortName(const PowerDecodeState& s, unsigned number, bool from) {
  for (const SprName& name : kSprNames) {
    if (name.number != number) continue;
    if ((name.needs && !s.hasFeature(name.needs)) || s.hasFeature(name.excludes)) return nullptr;
    return from ? name.from : name.to;
  }
  return nullptr;
}

}  // namespace

void decodeRegisterMove(PowerDecodeState& s, unsigned extendedOpcode) {
  const unsigned number = s.bits(16, 20) | s.bits(11, 15) << 5;
  const unsigned rD = s.bits(21, 25);
  switch (extendedOpcode) {
    case 144:
      s.setMnemonic(s.bit(20) ? "mtocrf" : "mtcrf");
      s.appendOperand(PowerText().add("0x").hex(s.bits(12, 19), 1, false));
      return s.gpr(rD);
    case 339:
    case 467: {
      const bool from = extendedOpcode == 339;
      if (const char* name = s.simplify ? shortName(s, number, from) : nullptr) {
        s.setMnemonic(name);
        return s.gpr(rD);
      }
      s.setMnemonic(from ? "mfspr" : "mtspr");
      if (from) s.gpr(rD);
      s.numbered("spr", number);
      if (!from) s.gpr(rD);
      return;
    }
    case 323:
      s.setMnemonic("mfdcr");
      s.gpr(rD);
      return s.numbered("dcr", number);
    case 451:
      s.setMnemonic("mtdcr");
      s.numbered("dcr", number);
      return s.gpr(rD);
    case 371:
      // The time-base numbers 268 and 269 have names of their own; any other number prints as it is.
      if (s.simplify && (number == 268 || number == 269)) {
        s.setMnemonic(number == 268 ? "mftb" : "mftbu");
        return s.gpr(rD);
      }
      s.setMnemonic("mftb");
      s.gpr(rD);
      return s.decimal(number);
  }
  s.reject();
}

}  // namespace disasm
}  // namespace vexaov
