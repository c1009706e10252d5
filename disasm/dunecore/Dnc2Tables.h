#pragma once
#include <cstddef>

#include "disasm/fields/DecoderRecords.h"
#include "disasm/fields/FieldDescriptor.h"
#include "disasm/fields/FieldMap.h"

// The DNC2 decoder's names for the shared field layer and record types, and its static tables.
namespace DNCDisasmLib {

// The shared field layer and record types (Field, FieldMap, OperandRecord, ...) under this decoder's name.
using namespace vexaov::disasm::fields;

using InstructionRecord = vexaov::disasm::fields::InstructionRecordLayout<16>;

extern const FieldDescriptor kDnc2FieldTable[];
extern const std::size_t kDnc2FieldRowCount;  // 162

// The rows shipped so far: every row whose columns are all known. The full instruction set has 3033 rows.
extern const InstructionRecord kDnc2InstructionTable[];
extern const std::size_t kDnc2InstructionRowCount;

}  // namespace DNCDisasmLib
