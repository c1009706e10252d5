#pragma once
// Debug Status (0), Device ID (1), Ownership Trace (2), Error (8) and Watchpoint (15) of both sets.
#include <cstdint>
#include <string>
#include <vector>

#include "nexus.decoder/SetMsgAnalyzer.h"

namespace Nexus {

// TCODE 0: one information event describing the core's state.
class DebugStatusMsgAnalyzer : public SetMsgAnalyzer {
 public:
  using SetMsgAnalyzer::SetMsgAnalyzer;
  void addTraceEvents(const vexaov::NexusMessage& message, NexusClientInfo& client, std::uint64_t time,
                      EventList& events) override;
  virtual void describeStatus(std::uint32_t sourceId, NexusClientInfo& client, std::string& text,
                              std::uint32_t status);
};

// TCODE 1 (R900 contexts only): the device id, attributed to no source.
class DeviceIdMsgAnalyzer : public SetMsgAnalyzer {
 public:
  using SetMsgAnalyzer::SetMsgAnalyzer;
  void addTraceEvents(const vexaov::NexusMessage& message, NexusClientInfo& client, std::uint64_t time,
                      EventList& events) override;
  NexusClientInfo& getClientInfo(const vexaov::NexusMessage& message, std::uint64_t& time) override;
};

// What an ownership message says: -1 and an empty text stand for "not named".
struct OwnershipRecord {
  int processId = -1;
  int hardwareContextId = -1;
  std::string workMode;
};

// TCODE 2: the source's software (and hardware) context changes.
class OwnershipTraceMsgAnalyzer : public SetMsgAnalyzer {
 public:
  using SetMsgAnalyzer::SetMsgAnalyzer;
  bool isProgramTrace(const vexaov::NexusMessage&) const override { return true; }
  void addTraceEvents(const vexaov::NexusMessage& message, NexusClientInfo& client, std::uint64_t time,
                      EventList& events) override;
  virtual void decodeProcess(const vexaov::NexusMessage& message, OwnershipRecord& record);

 private:
  // The program-trace client of the message's source must be configured.
  void requireProgramClient(const vexaov::NexusMessage& message);
};

// TCODE 8: messages were lost; the client of the lost trace starts afresh.
class ErrorMsgAnalyzer : public SetMsgAnalyzer {
 public:
  using SetMsgAnalyzer::SetMsgAnalyzer;
  // Lost data trace picks the data client, lost program or ownership trace the program client.
  bool isProgramTrace(const vexaov::NexusMessage& message) const override { return (codeBits(message) & 0xC) != 0; }
  bool isDataTrace(const vexaov::NexusMessage& message) const override { return (codeBits(message) & 0x2) != 0; }
  void addTraceEvents(const vexaov::NexusMessage& message, NexusClientInfo& client, std::uint64_t time,
                      EventList& events) override;

  virtual std::uint32_t getErrorType(const vexaov::NexusMessage& message);
  virtual std::uint32_t getErrorCode(const vexaov::NexusMessage& message);
  virtual void getErrorText(const vexaov::NexusMessage& message, std::string& text);

 private:
  // ECODE's bits for the client choice, which must not fail: a missing field reads as 0.
  static std::uint64_t codeBits(const vexaov::NexusMessage& message) {
    return message.getFieldByName("ECODE", 3).lowWord();
  }
  void requireNamedSource(const vexaov::NexusMessage& message, std::uint32_t arch);
};

// TCODE 15: one signal event per watchpoint hit.
class WatchpointMsgAnalyzer : public SetMsgAnalyzer {
 public:
  using SetMsgAnalyzer::SetMsgAnalyzer;
  void addTraceEvents(const vexaov::NexusMessage& message, NexusClientInfo& client, std::uint64_t time,
                      EventList& events) override;
  virtual void getWatchpointHits(const vexaov::NexusMessage& message, std::vector<std::string>& hits);
};

using DebugStatusMsgAnalyzer_OV = InSet<DebugStatusMsgAnalyzer, MessageAnalyzer_OV>;
using DebugStatusMsgAnalyzer_RISCV = InSet<DebugStatusMsgAnalyzer, MessageAnalyzer_RISCV>;
using DeviceIdMsgAnalyzer_OV = InSet<DeviceIdMsgAnalyzer, MessageAnalyzer_OV>;
using OwnershipTraceMsgAnalyzer_OV = InSet<OwnershipTraceMsgAnalyzer, MessageAnalyzer_OV>;
using OwnershipTraceMsgAnalyzer_RISCV = InSet<OwnershipTraceMsgAnalyzer, MessageAnalyzer_RISCV>;
using ErrorMsgAnalyzer_OV = InSet<ErrorMsgAnalyzer, MessageAnalyzer_OV>;
using ErrorMsgAnalyzer_RISCV = InSet<ErrorMsgAnalyzer, MessageAnalyzer_RISCV>;
using WatchpointMsgAnalyzer_OV = InSet<WatchpointMsgAnalyzer, MessageAnalyzer_OV>;
using WatchpointMsgAnalyzer_RISCV = InSet<WatchpointMsgAnalyzer, MessageAnalyzer_RISCV>;

}  // namespace Nexus
