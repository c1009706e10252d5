/*
 * Builders for a complete, loadable settings block of each module kind, named as the tests expect
 * in their messages. Tests then strip or retype one attribute with without, text, flag or choice
 * before calling build. Base addresses come from the shared k...Base constants, so write lines can
 * be matched to modules. The timestamp generator is the only block built here, because trace
 * generator factories take a ready TimestampUtils.
 */
#include "ModuleBlocks.h"

namespace tctest {

// Trace is off by default; the MemSpace case in MissingAttribute switches it on before removing
// MemSpace.
BlockBuilder funnelBlock() {
  return BlockBuilder("GPP Cluster Funnel 0")
      .flag("Enable Trace", false)
      .text("MemSpace", "DAPv6_DM_APB")
      .addr("Module Base Address", kFunnelBase);
}

// Each mode is a one-entry choice list, so exactly one value is selected. MissingAttribute passes
// "Internal" and "OneBuffer".
BlockBuilder onChipBlock(const std::string& bufferMode, const std::string& collectionMode) {
  return BlockBuilder("ETF 0")
      .choice("BufferMode", {bufferMode})
      .flag("Enable Buffer", true)
      .text("MemSpace", "AXI")
      .addr("Module Base Address", kTmcBase)
      .choice("TraceCollectionMode", {collectionMode});
}

// Shares the ETF's base constant. The caller's buffer address and size pass through unchanged, and
// the collection mode is fixed to OneBuffer.
BlockBuilder systemMemoryBlock(std::uint64_t address, std::uint64_t size) {
  return BlockBuilder("DDR 0")
      .flag("Enable Buffer", true)
      .text("MemSpace", "AXI")
      .addr("Module Base Address", kTmcBase)
      .addr("Trace Buffer Base Address", address)
      .addr("Trace Buffer Size", size)
      .choice("TraceCollectionMode", {"OneBuffer"});
}

// TraceScenario and TraceMode are present with nothing selected, which the core loader accepts.
// Replacing TraceMode with a flag is what fails.
BlockBuilder coreBlock() {
  return BlockBuilder("Core 0")
      .flag("Enable Trace", true)
      .text("MemSpace", "AXI")
      .addr("Module Base Address", kEtmBase)
      .text("Trace Generator Type", "ETM")
      .u32("ATB ID", 0x10)
      .flag("Timestamp", false)
      .flag("Cycle Counting", false)
      .choice("TraceScenario", {})
      .choice("TraceMode", {})
      .flag("Enable Logging", false);
}

// ATB ID is 0x31, the 49 that the kind-swap case writes back as text.
BlockBuilder observerBlock() {
  return BlockBuilder("Main NoC Observer")
      .flag("Enable Trace", false)
      .addr("Module Base Address", kObserverBase)
      .addr("STP Base Address", kObserverStpBase)
      .text("MemSpace", "APB")
      .u32("SyncPeriod", 300)
      .u32("ATB ID", 0x31);
}

BlockBuilder probeBlock() {
  return BlockBuilder("Main NoC packet Probe 0")
      .flag("Enable Trace", true)
      .text("MemSpace", "APB")
      .flag("Enable Payload", false)
      .addr("Module Base Address", kProbeBase)
      .flag("Enable Statistics", false)
      .flag("Enable Intrusive Mode", false)
      .u32("Trace Port", 3);
}

// The core's attributes plus the encoder's own. Two trace scenarios are selected and exactly one
// instruction trace mode.
BlockBuilder encoderBlock() {
  return BlockBuilder("QuorVCore 0")
      .flag("Enable Trace", true)
      .text("MemSpace", "AXI")
      .addr("Module Base Address", kQuorVBase)
      .text("Trace Generator Type", "QUOR-V")
      .u32("ATB ID", 0x12)
      .flag("Timestamp", false)
      .flag("Cycle Counting", false)
      .choice("TraceScenario", {"ProgramTrace", "DataTrace"})
      .choice("TraceMode", {})
      .flag("Enable Logging", false)
      .flag("Trace Encoder Inhibit Source ID", false)
      .flag("Data Acquisition Messages", false)
      .u32("Trace Encoder Source ID", 5)
      .u32("Timestamp Frequency", 0)
      .choice("Support Instruction Trace Modes", {"TraditionalMode"});
}

BlockBuilder stmBlock() {
  return BlockBuilder("STM")
      .flag("Enable Trace", true)
      .text("MemSpace", "AXI")
      .addr("Module Base Address", kStmBase)
      .flag("Timestamp", false);
}

// haltOnDebug is the only setting callers vary. The counter base frequency is 0 in every generator
// built here.
std::shared_ptr<vexaov::TimestampUtils> timestampGenerator(bool haltOnDebug) {
  return std::make_shared<vexaov::TimestampUtils>(BlockBuilder("Timestamp Generator")
                                                      .addr("Module Base Address", kTimestampBase)
                                                      .flag("Enable Timestamp Generator", true)
                                                      .flag("Halt on Debug", haltOnDebug)
                                                      .text("MemSpace", "APB")
                                                      .u32("Counter Base Frequency", 0)
                                                      .build());
}

}  // namespace tctest
