/*
 * Turns a description read by the XML binding into the parser's SourceTable: each source becomes a
 * shared TCODE map whose MsgSpec entries hold one XmlFieldSpec per field, each with its own copy
 * of the size-rule tree. When a message is split, getSize evaluates those rules against the fields
 * already extracted for that message, so a field's width can depend on the value of an earlier
 * field.
 */
#include "nexus.parser/NexusFieldFormat.h"

#include "analysisdata/FixedBitset.h"
#include "nexus.parser/NexusDescriptionXml.h"
#include "nexus.parser/NexusMessage.h"

namespace Nexus {

// Deep copy of the rule tree, recursing once per nesting level; an element without nested rules
// gives an empty vector.
ConditionalSize ConditionalSize::fromXml(const nexus_field_spec::c_ConditionalSizeType& element) {
  ConditionalSize rule;
  rule.FieldIndex = element.get_FieldIndex();
  rule.FieldValueEquals = element.get_FieldValueEquals();
  rule.Size = element.get_Size();
  rule.nested.reserve(element.size_ConditionalSize());
  for (std::size_t i = 0; i < element.size_ConditionalSize(); ++i)
    rule.nested.push_back(fromXml(element.get_ConditionalSize(i)));
  return rule;
}

XmlFieldSpec::XmlFieldSpec(bool packetBoundary, bool fixedLength, std::uint32_t size, std::string name,
                           std::vector<ConditionalSize> rules)
    : m_PacketBoundary(packetBoundary),
      m_FixedLength(fixedLength),
      m_Size(size),
      m_Name(std::move(name)),
      m_Rules(std::move(rules)) {}

// Example: m_Size 8 and one rule {FieldIndex 2, FieldValueEquals 1, Size 16}; with fields[2]
// holding 1 the result is 16, with 0 it stays 8.
std::uint32_t XmlFieldSpec::getSize(const vexaov::NexusMessage* message) const {
  std::uint32_t size = m_Size;
  if (!message) return size;
  const std::vector<vexaov::FixedBitset>& fields = message->fields();
  for (const ConditionalSize& rule : m_Rules) {
    // FieldIndex indexes the fields extracted so far, so a rule naming a field not yet extracted
    // is skipped rather than read out of range.
    if (rule.FieldIndex >= fields.size()) continue;
    if (fields[rule.FieldIndex].to_ulong() != rule.FieldValueEquals) continue;
    size = rule.Size;
    for (const ConditionalSize& nested : rule.nested) applyNestedCondition(*message, nested, size);
  }
  return size;
}

void XmlFieldSpec::applyNestedCondition(const vexaov::NexusMessage& message, const ConditionalSize& rule,
                                        std::uint32_t& size) {
  const std::vector<vexaov::FixedBitset>& fields = message.fields();
  if (rule.FieldIndex >= fields.size()) return;
  if (fields[rule.FieldIndex].to_ulong() == rule.FieldValueEquals) size = rule.Size;
  for (const ConditionalSize& nested : rule.nested) applyNestedCondition(message, nested, size);
}

SourceTable buildSourceTable(const nexus_field_spec::c_NexusSources& document) {
  SourceTable sources;
  for (std::size_t s = 0; s < document.size_NexusSource(); ++s) {
    const nexus_field_spec::c_NexusSourceType& source = document.get_NexusSource(s);
    auto table = std::make_shared<TCodeTable>();
    for (std::size_t m = 0; m < source.size_NexusMessage(); ++m) {
      const nexus_field_spec::c_NexusMessageType& message = source.get_NexusMessage(m);
      // A TCODE fits in six bits, and the parser keeps per-TCODE arrays of 64 entries indexed by
      // it.
      if (message.get_TCODE() >= 64) continue;
      MsgSpec spec;
      spec.tcode = message.get_TCODE();
      // Every message of a source carries the source's mask; 0 stands for no mask and is never
      // matched by chooseSource.
      spec.sourceMask = source.isset_SourceMask() ? source.get_SourceMask() : 0;
      spec.name = message.get_MessageName();
      spec.fields.reserve(message.size_FieldSpecs());
      for (std::size_t f = 0; f < message.size_FieldSpecs(); ++f) {
        const nexus_field_spec::c_FieldSpecType& field = message.get_FieldSpecs(f);
        std::vector<ConditionalSize> rules;
        rules.reserve(field.size_ConditionalSize());
        for (std::size_t r = 0; r < field.size_ConditionalSize(); ++r)
          rules.push_back(ConditionalSize::fromXml(field.get_ConditionalSize(r)));
        // The f < 64 guard keeps the shift defined; split compares later fields by name instead.
        if (f < 64 && field.get_Name() == "SRC") spec.sourceFields |= std::uint64_t(1) << f;
        spec.fields.push_back(std::make_shared<XmlFieldSpec>(field.get_PacketBoundary(), field.get_FixedLength(),
                                                             field.get_Size(), field.get_Name(), std::move(rules)));
      }
      (*table)[message.get_TCODE()] = std::move(spec);
    }
    sources[source.get_SourceId()] = table;
  }
  return sources;
}

}  // namespace Nexus
