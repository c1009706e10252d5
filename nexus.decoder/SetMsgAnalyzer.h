#pragma once
// The base of the data, status, error, watchpoint, timestamp, performance and TQPU task analyzers: the concrete
// context of the analyzer's set, and the ids and timestamp words their events share.
#include <cstdint>
#include <string>

#include "nexus.decoder/MsgAnalyzer.h"

namespace Nexus {

class SetMsgAnalyzer : public MsgAnalyzer {
 public:
  using MsgAnalyzer::MsgAnalyzer;
  // The concrete context (null when the analyzer has none) and the set the analyzer belongs to.
  virtual DecoderContext_OVImpl* contextOV() const = 0;
  virtual bool isRiscv() const = 0;

 protected:
  // The concrete context; throws "Invalid Nexus context object" without one.
  DecoderContext_OVImpl& context() const;
  std::uint32_t architecture() const;
  // The client's program trace record after the context check; throws "Invalid program trace context info".
  NexusClientInfo::ProgramTraceInfo& checkedProgram(NexusClientInfo& client) const;
  // The timestamp word of this message's event number n.
  std::uint64_t eventWord(std::uint32_t eventNumber) const;
  // The text of a field that must be present: throws `missingText` when the field has no bits.
  static const vexaov::FixedBitset& requiredField(const vexaov::NexusMessage& message, const char* name,
                                                  unsigned position, const char* missingText);
};

// The program trace record of a client; throws "Invalid program trace context info" without one.
NexusClientInfo::ProgramTraceInfo& programTraceOf(NexusClientInfo& client);

// Binds an analyzer to its set: the network-processor set (MessageAnalyzer_OV) or the RISC-V set.
template <typename Analyzer, typename Set>
class InSet : public Analyzer, public Set {
 public:
  InSet(DecoderContextImpl* context, DecoderContext_OVImpl* contextOV) : Analyzer(context), Set(contextOV) {}
  DecoderContext_OVImpl* contextOV() const override { return this->m_contextOV; }
  bool isRiscv() const override { return Set::kRiscv; }
};

}  // namespace Nexus
