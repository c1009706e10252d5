/*
 * Implements the checked accessors that both analyzer sets share: the concrete context, its
 * architecture, a client's program trace record, per-event timestamp words and required fields.
 * Each one throws instead of returning a null or empty value.
 */
#include "nexus.decoder/SetMsgAnalyzer.h"

#include "common/Exception.h"
#include "nexus.decoder/DecoderContext.h"

namespace Nexus {

DecoderContext_OVImpl& SetMsgAnalyzer::context() const {
  DecoderContext_OVImpl* context = contextOV();
  if (!context) VEXAOV_THROW("Invalid Nexus context object");
  return *context;
}

std::uint32_t SetMsgAnalyzer::architecture() const { return context().architecture(); }

NexusClientInfo::ProgramTraceInfo& SetMsgAnalyzer::checkedProgram(NexusClientInfo& client) const {
  // Called only for its throw, so a missing context is reported before a missing program trace
  // record.
  context();
  return programTraceOf(client);
}

std::uint64_t SetMsgAnalyzer::eventWord(std::uint32_t eventNumber) const {
  return eventTimestampWord(m_context->messageIndex(), eventNumber);
}

const vexaov::FixedBitset& SetMsgAnalyzer::requiredField(const vexaov::NexusMessage& message, const char* name,
                                                         unsigned position, const char* missingText) {
  const vexaov::FixedBitset& field = message.getFieldByName(name, position);
  // A field with zero bits counts as absent.
  if (field.size() == 0) VEXAOV_THROW(missingText);
  return field;
}

NexusClientInfo::ProgramTraceInfo& programTraceOf(NexusClientInfo& client) {
  if (!client.programTrace) VEXAOV_THROW("Invalid program trace context info");
  return *client.programTrace;
}

}  // namespace Nexus
