#pragma once
// Data Write (5), Data Read (6), Data Acquisition (7), Data Write with Sync (13) and Data Read with Sync (14) of
// both sets.
#include <cstdint>

#include "analysisdata/TraceEvents.h"
#include "nexus.decoder/SetMsgAnalyzer.h"

namespace Nexus {

// TCODE 13, and the shared event of the read and write messages: one data event at the source's data address.
class DataWriteWithSyncMsgAnalyzer : public SetMsgAnalyzer {
 public:
  using SetMsgAnalyzer::SetMsgAnalyzer;
  bool isDataTrace(const vexaov::NexusMessage&) const override { return true; }
  void addTraceEvents(const vexaov::NexusMessage& message, NexusClientInfo& client, std::uint64_t time,
                      EventList& events) override;

  // Size in bytes and value words from DSZ and DATA; the read and plain write messages carry no value.
  virtual void getDataValue(const vexaov::NexusMessage& message, int& size, vexaov::ValueWords& words);
  // Full form: the message's full address becomes the data address.
  virtual void updatePC(const vexaov::NexusMessage& message, NexusClientInfo& client);
  virtual std::uint64_t getAddressField(const vexaov::NexusMessage& message, NexusClientInfo& client);
  virtual bool isReadForm() const { return false; }

 protected:
  // Compressed form: the unique address XOR the last data address, once a full address is known.
  void updateFromUniqueAddress(std::uint64_t unique, NexusClientInfo& client);
  // UADDR of the plain messages, and FADDR of Data Read with Sync: only TQPU and MC cores send them.
  std::uint64_t coreAddressField(const vexaov::NexusMessage& message, const char* name, const char* missingText);
  std::uint64_t uniqueAddressField(const vexaov::NexusMessage& message) {
    return coreAddressField(message, "UADDR", "Invalid UADDR field");
  }
};

// TCODE 5.
class DataWriteMsgAnalyzer : public DataWriteWithSyncMsgAnalyzer {
 public:
  using DataWriteWithSyncMsgAnalyzer::DataWriteWithSyncMsgAnalyzer;
  void getDataValue(const vexaov::NexusMessage&, int&, vexaov::ValueWords&) override {}
  void updatePC(const vexaov::NexusMessage& message, NexusClientInfo& client) override {
    updateFromUniqueAddress(uniqueAddressField(message), client);
  }
};

// TCODE 14.
class DataReadWithSyncMsgAnalyzer : public DataWriteWithSyncMsgAnalyzer {
 public:
  using DataWriteWithSyncMsgAnalyzer::DataWriteWithSyncMsgAnalyzer;
  void getDataValue(const vexaov::NexusMessage&, int&, vexaov::ValueWords&) override {}
  std::uint64_t getAddressField(const vexaov::NexusMessage& message, NexusClientInfo& client) override;
  bool isReadForm() const override { return true; }
};

// TCODE 6.
class DataReadMsgAnalyzer : public DataReadWithSyncMsgAnalyzer {
 public:
  using DataReadWithSyncMsgAnalyzer::DataReadWithSyncMsgAnalyzer;
  void updatePC(const vexaov::NexusMessage& message, NexusClientInfo& client) override {
    updateFromUniqueAddress(uniqueAddressField(message), client);
  }
};

// TCODE 7: one custom event with the tag and data words; the program-trace client is used.
class DataAcquisitionMsgAnalyzer : public SetMsgAnalyzer {
 public:
  using SetMsgAnalyzer::SetMsgAnalyzer;
  void addTraceEvents(const vexaov::NexusMessage& message, NexusClientInfo& client, std::uint64_t time,
                      EventList& events) override;
  virtual void getAcquisitionValues(const vexaov::NexusMessage& message, vexaov::CustomValues& values);
};

using DataWriteWithSyncMsgAnalyzer_OV = InSet<DataWriteWithSyncMsgAnalyzer, MessageAnalyzer_OV>;
using DataWriteWithSyncMsgAnalyzer_RISCV = InSet<DataWriteWithSyncMsgAnalyzer, MessageAnalyzer_RISCV>;
using DataWriteMsgAnalyzer_OV = InSet<DataWriteMsgAnalyzer, MessageAnalyzer_OV>;
using DataWriteMsgAnalyzer_RISCV = InSet<DataWriteMsgAnalyzer, MessageAnalyzer_RISCV>;
using DataReadWithSyncMsgAnalyzer_OV = InSet<DataReadWithSyncMsgAnalyzer, MessageAnalyzer_OV>;
using DataReadWithSyncMsgAnalyzer_RISCV = InSet<DataReadWithSyncMsgAnalyzer, MessageAnalyzer_RISCV>;
using DataReadMsgAnalyzer_OV = InSet<DataReadMsgAnalyzer, MessageAnalyzer_OV>;
using DataReadMsgAnalyzer_RISCV = InSet<DataReadMsgAnalyzer, MessageAnalyzer_RISCV>;
using DataAcquisitionMsgAnalyzer_OV = InSet<DataAcquisitionMsgAnalyzer, MessageAnalyzer_OV>;
using DataAcquisitionMsgAnalyzer_RISCV = InSet<DataAcquisitionMsgAnalyzer, MessageAnalyzer_RISCV>;

}  // namespace Nexus
