#pragma once
// Timestamp Correlation (56) and Performance Profile (35) of both sets.
#include <cstdint>
#include <vector>

#include "nexus.decoder/SetMsgAnalyzer.h"

namespace Nexus {

// TCODE 56: one information event naming the correlation request.
class TstampCorrelationMsgAnalyzer : public SetMsgAnalyzer {
 public:
  using SetMsgAnalyzer::SetMsgAnalyzer;
  std::uint32_t getSrcId(const vexaov::NexusMessage& message) const override;
  void addTraceEvents(const vexaov::NexusMessage& message, NexusClientInfo& client, std::uint64_t time,
                      EventList& events) override;
};

// The base of the messages a TQPU core sends for all its tasks: their client is the core's (task bits cleared,
// core-level bit 0x100 set).
class PerformanceProfileMsgAnalyzer : public SetMsgAnalyzer {
 public:
  using SetMsgAnalyzer::SetMsgAnalyzer;
  std::uint32_t getSrcId(const vexaov::NexusMessage& message) const override {
    return (static_cast<std::uint32_t>(message.getSrcId()) & 0xF0u) | 0x100u;
  }
  virtual void getProfileValues(const vexaov::NexusMessage& message, std::vector<std::uint64_t>& values) = 0;
};

// TCODE 35: one TQPU performance profile event with the sampled counters.
class PerformanceProfileMsgAnalyzerImpl : public PerformanceProfileMsgAnalyzer {
 public:
  using PerformanceProfileMsgAnalyzer::PerformanceProfileMsgAnalyzer;
  void addTraceEvents(const vexaov::NexusMessage& message, NexusClientInfo& client, std::uint64_t time,
                      EventList& events) override;
  void getProfileValues(const vexaov::NexusMessage& message, std::vector<std::uint64_t>& values) override;
};

using TstampCorrelationMsgAnalyzer_OV = InSet<TstampCorrelationMsgAnalyzer, MessageAnalyzer_OV>;
using TstampCorrelationMsgAnalyzer_RISCV = InSet<TstampCorrelationMsgAnalyzer, MessageAnalyzer_RISCV>;
using PerformanceProfileMsgAnalyzer_OV = InSet<PerformanceProfileMsgAnalyzerImpl, MessageAnalyzer_OV>;
using PerformanceProfileMsgAnalyzer_RISCV = InSet<PerformanceProfileMsgAnalyzerImpl, MessageAnalyzer_RISCV>;

}  // namespace Nexus
