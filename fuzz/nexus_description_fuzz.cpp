// Random documents through the Nexus message description reader; a document read without error is built into the
// field-format table, and every field's size is asked for a message whose fields hold small values.
#include <cstdint>
#include <cstdlib>

#include "analysisdata/FixedBitset.h"
#include "nexus.parser/NexusFieldFormat.h"
#include "nexus.parser/NexusDescriptionXml.h"
#include "nexus.parser/NexusMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  nexus_field_spec::c_NexusSources document;
  if (document.unmarshal(reinterpret_cast<const char*>(data), size) != 0) return 0;
  const Nexus::SourceTable table = Nexus::buildSourceTable(document);
  std::vector<vexaov::FixedBitset> fields;
  std::vector<std::string> names;
  for (unsigned i = 0; i < 8; ++i) {
    fields.emplace_back(6, i % 4);
    names.push_back("F");
  }
  const vexaov::NexusMessage message("M", names, fields);
  for (const auto& source : table) {
    if (!source.second) std::abort();
    for (const auto& spec : *source.second) {
      if (spec.first >= 64) std::abort();
      for (const auto& field : spec.second.fields) (void)field->getSize(&message);
    }
  }
  return 0;
}
