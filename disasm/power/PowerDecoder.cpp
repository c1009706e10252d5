// Entry point of the Power decoder: byte order and short input, the dispatch on the primary opcode, the
// undecodable output and the flow analysis that classifies branches, calls and returns.
#include "disasm/power/PowerDecoder.h"

#include <cstring>

#include "disasm/power/PowerDecodeState.h"
#include "disasm/power/PowerDecoderParts.h"
#include "disasm/power/PowerFamilies.h"

namespace vexaov {
namespace disasm {
namespace {

using FamilyHandler = void (*)(PowerDecodeState&);

// A zero result makes powerDecodeClassicWord print the word as undecodable.
void undecodableFamily(PowerDecodeState& s) { s.reject(); }

// Indexed by the primary opcode, word >> 26, so all 64 values have a handler.
constexpr FamilyHandler kPrimaryHandlers[64] = {
    decodeContext,           undecodableFamily,       decodeImmediateOrMemory, decodeImmediateOrMemory,  // 0-3
    decodePrimary4,          undecodableFamily,       undecodableFamily,       decodeImmediateOrMemory,  // 4-7
    decodeImmediateOrMemory, undecodableFamily,       decodeImmediateOrMemory, decodeImmediateOrMemory,  // 8-11
    decodeImmediateOrMemory, decodeImmediateOrMemory, decodeImmediateOrMemory, decodeImmediateOrMemory,  // 12-15
    decodeConditionalBranch, decodeSystemCall,        decodeBranch,            decodePrimary19,          // 16-19
    decodeRotate32,          decodeRotate32,          decodeRotate32,          decodeRotate32,           // 20-23
    decodeImmediateOrMemory, decodeImmediateOrMemory, decodeImmediateOrMemory, decodeImmediateOrMemory,  // 24-27
    decodeImmediateOrMemory, decodeImmediateOrMemory, decodeRotate64,          decodePrimary31,          // 28-31
    decodeImmediateOrMemory, decodeImmediateOrMemory, decodeImmediateOrMemory, decodeImmediateOrMemory,  // 32-35
    decodeImmediateOrMemory, decodeImmediateOrMemory, decodeImmediateOrMemory, decodeImmediateOrMemory,  // 36-39
    decodeImmediateOrMemory, decodeImmediateOrMemory, decodeImmediateOrMemory, decodeImmediateOrMemory,  // 40-43
    decodeImmediateOrMemory, decodeImmediateOrMemory, decodeImmediateOrMemory, decodeImmediateOrMemory,  // 44-47
    decodeImmediateOrMemory, decodeImmediateOrMemory, decodeImmediateOrMemory, decodeImmediateOrMemory,  // 48-51
    decodeImmediateOrMemory, decodeImmediateOrMemory, decodeImmediateOrMemory, decodeImmediateOrMemory,  // 52-55
    decodeQuantisedMemory,   decodeQuantisedMemory,   decodeMemory64,          decodeSinglePrecision,    // 56-59
    decodeQuantisedMemory,   decodeQuantisedMemory,   decodeMemory64,          decodePrimary63,          // 60-63
};

// BO with both bit 16 and bit 4 set branches unconditionally: bo 20 gives 0, and bo 12 gives
// kPowerConditional.
std::uint16_t branchCondition(std::uint32_t word) {
  const std::uint32_t bo = (word >> 21) & 0x1F;
  return (bo & 0x14) == 0x14 ? 0 : kPowerConditional;
}

std::uint16_t decodeWith(const PowerTableSet& tables, const PowerVleTableSet& vleTables, const std::uint8_t* bytes,
                         std::uint64_t address, std::uint32_t count, std::uint64_t flags, char* mnemonic, char* operands, char* comment,
                         std::int32_t* length, std::uint8_t* hasTarget, std::uint64_t* target) {
  // Outputs are cleared first so that a short-input return leaves empty texts and no target on the
  // classic path.
  if (hasTarget) *hasTarget = 0;
  if (target) *target = 0;
  mnemonic[0] = operands[0] = comment[0] = '\0';
  // Fewer than four bytes are copied into a zero-filled buffer so that the four-byte reads below
  // stay within it.
  std::uint8_t scratch[4] = {0, 0, 0, 0};
  const std::uint8_t* code = bytes;
  if (count < 4) {
    std::memcpy(scratch, bytes, count);
    code = scratch;
  }
  std::uint32_t decodedLength;
  std::uint16_t result = 0;
  bool known = false;
  std::uint64_t destination = 0;
  // The VLE decoder reports its own length, result and target.
  if (flags & kPowerVle) {
    const PowerVleDecoded vle = powerDecodeVle(tables, vleTables, code, address, flags, mnemonic, operands, comment);
    decodedLength = vle.length;
    result = vle.result;
    known = vle.hasTarget;
    destination = vle.target;
  } else {
    decodedLength = 4;
    // The word is assembled in the byte order chosen by kPowerLittleEndian.
    const std::uint32_t word = (flags & kPowerLittleEndian)
               ? static_cast<std::uint32_t>(code[3]) << 24 | static_cast<std::uint32_t>(code[2]) << 16 |
                     static_cast<std::uint32_t>(code[1]) << 8 | code[0]
               : static_cast<std::uint32_t>(code[0]) << 24 | static_cast<std::uint32_t>(code[1]) << 16 |
                     static_cast<std::uint32_t>(code[2]) << 8 | code[3];
    // With fewer than four bytes nothing is decoded, and the length test below then reports short
    // input.
    if (count >= 4) {
      result = powerDecodeClassicWord(tables, code, address, flags, word, mnemonic, operands, comment);
      // Flow bits are added only to a decoded result. That includes undecodable words, since their
      // result also carries kPowerDecoded. The mask keeps flow, conditional, link and return.
      if (result & kPowerDecoded) result |= powerClassicFlow(word, address, &known, &destination) & kPowerFlowBits;
    }
  }
  // Short input is judged after decoding, so a VLE form longer than `count` gives length 0,
  // kPowerShortInput and no target.
  if (decodedLength > count) {
    *length = 0;
    return kPowerShortInput;
  }
  *length = static_cast<std::int32_t>(decodedLength);
  // A target is reported only when the decode knows it statically; each output pointer is
  // optional.
  if (known) {
    if (hasTarget) *hasTarget = 1;
    if (target) *target = destination;
  }
  return result;
}

}  // namespace

void powerWriteUndecodable(char* mnemonic, char* operands, char* comment, const std::uint8_t* bytes, unsigned size,
                           std::uint32_t value) {
  // Four bytes print as "dc.l" and two as "dc.w", with size * 2 hex digits, e.g. "0x0000abcd" for
  // four.
  std::strcpy(mnemonic, size == 4 ? "dc.l" : "dc.w");
  PowerText text;
  text.add("0x").hex(value, static_cast<int>(size * 2), false);
  std::strcpy(operands, text.c_str());
  PowerText note;
  note.add("; Invalid opcode '");
  for (unsigned i = 0; i < size; ++i) {
    // Each byte outside printable ASCII shows as ".".
    note.add(bytes[i] >= 0x20 && bytes[i] <= 0x7E ? static_cast<char>(bytes[i]) : '.');
  }
  note.add('\'');
  std::strcpy(comment, note.c_str());
}

std::uint16_t powerDecodeClassicWord(const PowerTableSet& tables, const std::uint8_t* bytes, std::uint64_t address,
                                     std::uint64_t flags, std::uint32_t word, char* mnemonic, char* operands,
                                     char* comment) {
  PowerDecodeState state(tables, flags, word, address, bytes, mnemonic, operands, comment);
  // The top six bits choose the family handler, which fills the texts and the result.
  kPrimaryHandlers[word >> 26](state);
  // A nonzero result is returned unchanged; zero falls through to the undecodable output.
  if (state.result != 0) return state.result;
  powerWriteUndecodable(mnemonic, operands, comment, bytes, 4, word);
  return kPowerDecoded | kPowerUndecodable;
}

std::uint16_t powerClassicFlow(std::uint32_t word, std::uint64_t address, bool* hasTarget, std::uint64_t* target) {
  const bool link = word & 1u;
  const bool absolute = word & 2u;
  switch (word >> 26) {
    // The target is the sign-extended displacement plus the address unless absolute: address
    // 0x1000 with displacement -4 gives 0xFFC. An absolute -4 wraps to 0xFFFFFFFFFFFFFFFC.
    case 18:
      *hasTarget = true;
      *target = static_cast<std::uint64_t>(powerSignExtend(word & 0x03FFFFFCu, 26)) + (absolute ? 0 : address);
      return kPowerFlow | (link ? kPowerLink : 0);
    // Same rule with the 16-bit displacement, plus the conditional bit from BO.
    case 16:
      *hasTarget = true;
      *target = static_cast<std::uint64_t>(powerSignExtend(word & 0xFFFCu, 16)) + (absolute ? 0 : address);
      return kPowerFlow | (link ? kPowerLink : 0) | branchCondition(word);
    case 19:
      // Bits 1 to 10 select the extended opcode, and register targets stay unknown.
      switch ((word >> 1) & 0x3FF) {
        // Without link, bits 11 and 12 both zero mark the form as a return.
        case 16:
          return kPowerFlow | branchCondition(word) |
                 (link ? kPowerLink : ((word >> 11) & 3u) == 0 ? kPowerReturn : 0);
        case 528:
          return kPowerFlow | branchCondition(word) | (link ? kPowerLink : 0);
        // These four are flagged as flow and return, whatever their link bit.
        case 38:
        case 39:
        case 50:
        case 51:
          return kPowerFlow | kPowerReturn;
      }
      // Any other extended opcode of primary 19 carries no flow bits.
      return 0;
  }
  return 0;
}

std::uint16_t power_decode_instruction(const std::uint8_t* bytes, std::uint64_t address, std::uint32_t count,
                                       std::uint64_t flags, char* mnemonic, char* operands, char* comment,
                                       std::int32_t* length, std::uint8_t* hasTarget, std::uint64_t* target) {
  // Both builds share decodeWith and differ only in the table sets they pass.
  return decodeWith(standardPowerTables(), standardVleTables(), bytes, address, count, flags, mnemonic, operands,
                    comment, length, hasTarget, target);
}

std::uint16_t power_decode_instruction_extended(const std::uint8_t* bytes, std::uint64_t address, std::uint32_t count,
                                                std::uint64_t flags, char* mnemonic, char* operands, char* comment,
                                                std::int32_t* length, std::uint8_t* hasTarget, std::uint64_t* target) {
  return decodeWith(extendedPowerTables(), extendedVleTables(), bytes, address, count, flags, mnemonic, operands,
                    comment, length, hasTarget, target);
}

}  // namespace disasm
}  // namespace vexaov
