#pragma once
// Complete configuration blocks of every module kind, placed where the simulated target has the block; tests
// change or remove single attributes from them.
#include <cstdint>
#include <memory>
#include <string>

#include "ModuleTestSupport.h"
#include "trace.config/modules/TimestampUtils.h"

namespace tctest {

BlockBuilder coreBlock();     // ETM core "Core 0": tracing on, no timestamps, no cycle counting, no scenario
BlockBuilder encoderBlock();  // RISC-V "QuorVCore 0": ATB ID 0x12, source ID 5, "TraditionalMode"
BlockBuilder funnelBlock();   // "GPP Cluster Funnel 0" in the register space
BlockBuilder observerBlock();  // "Main NoC Observer": SyncPeriod 300, ATB ID 0x31
BlockBuilder probeBlock();     // "Main NoC packet Probe 0": trace port 3, no payload, statistics or intrusive mode
BlockBuilder stmBlock();       // "STM": no timestamps, no hardware events
BlockBuilder onChipBlock(const std::string& bufferMode, const std::string& collectionMode);  // "ETF 0"
BlockBuilder systemMemoryBlock(std::uint64_t address, std::uint64_t size);                   // "DDR 0", "OneBuffer"

// A generator at the simulated timestamp block with the counter enabled.
std::shared_ptr<vexaov::TimestampUtils> timestampGenerator(bool haltOnDebug);

}  // namespace tctest
