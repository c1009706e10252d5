#pragma once
// What a decoder context keeps per configured Nexus source: timestamp state, program-flow state and data-trace
// state.
#include <cstdint>
#include <deque>
#include <memory>

#include "analysisdata/SymbolServicesInterface.h"
#include "nexus.decoder/PlainRuns.h"

namespace Nexus {

constexpr std::uint64_t kUnknownAddress = ~std::uint64_t(0);

struct NexusClientInfo {
  struct ProgramTraceInfo {
    ProgramTraceInfo(std::shared_ptr<ov_sym_service::Executable> exe, std::uint32_t configuration,
                     bool conditional, std::uint32_t depth)
        : executable(std::move(exe)), configurationId(configuration), conditionalHistory(conditional),
          returnStackDepth(depth) {}

    // After a failed message: the addresses are unknown and the return list is empty; the rest stays.
    void reset() {
      currentAddress = lastAddress = kUnknownAddress;
      returnStack.clear();
    }

    std::shared_ptr<ov_sym_service::Executable> executable;
    std::uint64_t currentAddress = kUnknownAddress;
    std::uint64_t lastAddress = kUnknownAddress;
    // Return addresses of calls in progress, newest at the front.
    std::deque<std::uint64_t> returnStack;
    std::uint32_t configurationId = 0;
    std::uint32_t softwareContextId = 0xFFFFFFFFu;
    std::uint32_t hardwareContextId = 0xFFFFFFFFu;
    bool conditionalHistory = true;
    std::uint32_t returnStackDepth = 3;
    bool synchronized = false;
    PlainRuns plainRuns;  // straight runs the walk has passed, for the next walk through them
  };

  struct DataTraceInfo {
    std::uint64_t lastAddress = kUnknownAddress;
    std::uint64_t currentAddress = kUnknownAddress;
  };

  NexusClientInfo() = default;
  NexusClientInfo(std::uint32_t id, bool timestamps) : sourceId(id), timestampsEnabled(timestamps) {}

  std::uint32_t sourceId = 0;
  bool timestampsEnabled = false;
  bool absoluteTimestamps = true;
  std::uint64_t lastTimestamp = 0;
  std::uint64_t elapsedTime = 0;
  std::uint64_t timestampBase = 0;
  bool addressRangeHit = false;
  std::shared_ptr<ProgramTraceInfo> programTrace;
  std::shared_ptr<DataTraceInfo> dataTrace;
};

}  // namespace Nexus
