/*
 * Builds one operand's result record from three sources: the row's operand pair, the already
 * formatted text and the relocation data in the descriptor of the field behind it.
 */
#include "disasm/fields/DecoderRecords.h"

#include "disasm/fields/Field.h"
#include "disasm/fields/TemplateText.h"

namespace vexaov {
namespace disasm {
namespace fields {

void fill_operand_record(OperandRecord& record, const OperandPair& pair, const Field& field,
                         const std::string& text) {
  record.placeholder = pair.placeholder;
  record.field_name = pair.field_name;
  // Text longer than the 128-byte buffer is cut, so a 200-character operand keeps its first 127
  // characters and a terminator.
  copy_bounded(record.text, sizeof record.text, text);
  const FieldDescriptor& descriptor = field.descriptor();
  record.relocation_name = descriptor.relocation_name;
  record.relocation_type = descriptor.relocation_type;
  record.relocation_width = descriptor.relocation_width;
  record.is_signed = descriptor.is_signed ? 1 : 0;
}

}  // namespace fields
}  // namespace disasm
}  // namespace vexaov
