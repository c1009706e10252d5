#pragma once
#include <cstddef>

#include "disasm/fields/DecoderRecords.h"
#include "disasm/fields/FieldDescriptor.h"
#include "disasm/fields/FieldMap.h"

// The KSPU decoder's names for the shared field layer and record types, and its static tables: one instruction
// table and one field table per mode (1 first generation, 2 second generation).
namespace KSPUDisasmLib {

// The shared field layer and record types (Field, FieldMap, OperandRecord, ...) under this decoder's name.
using namespace vexaov::disasm::fields;

using InstructionRecord = vexaov::disasm::fields::InstructionRecordLayout<64>;

// Row kinds: the slot a row decodes.
enum KspuRowKind : std::uint32_t {
  kKspuSlotA = 1,
  kKspuSlotB = 2,
  kKspuFullWidth = 3,
  kKspuFullWidthAlt = 4,
  kKspuScalar = 5,
  kKspuBreakMark = 18,  // X
  kKspuControl = 19,    // Z
  kKspuDone = 20,
  kKspuFullNop = 21,
  kKspuFormat = 22,
};

extern const FieldDescriptor kKspuMode1FieldTable[];
extern const std::size_t kKspuMode1FieldRowCount;  // 153
extern const FieldDescriptor kKspuMode2FieldTable[];
extern const std::size_t kKspuMode2FieldRowCount;  // 224

// The rows shipped so far: the format rows, break marks, control rows and the empty scalar row of each mode. The
// full instruction sets have 577 and 1527 rows.
extern const InstructionRecord kKspuMode1InstructionTable[];
extern const std::size_t kKspuMode1InstructionRowCount;
extern const InstructionRecord kKspuMode2InstructionTable[];
extern const std::size_t kKspuMode2InstructionRowCount;

}  // namespace KSPUDisasmLib
