#pragma once
// The fixed names through which kt9.config finds what it programs: block names and paths, attribute names,
// enumeration values, name fragments of the module creator and memory-space names. Every module uses these
// constants; names are compared exactly (case and blanks included: "Core " and "Debug " end in a blank).

namespace vexaov {
namespace vocabulary {

// Block names and paths (":" separates nested blocks).
constexpr char kTargetAccess[] = "Target Access";
constexpr char kTimestampGenerator[] = "Timestamp Generator";
constexpr char kTraceGeneratorsCore[] = "Trace Generators:CORE";
constexpr char kTraceGeneratorsKpqi[] = "Trace Generators:KPQI";
constexpr char kTraceGeneratorsKdqi[] = "Trace Generators:KDQI";
constexpr char kTraceGeneratorsNocMain[] = "Trace Generators:NOC:MAIN";
constexpr char kTraceGeneratorsStm[] = "Trace Generators:STM";
constexpr char kTraceGeneratorsQuorV[] = "Trace Generators:QUOR-V";
constexpr char kDebugModules[] = "Debug Modules";
constexpr char kSocModules[] = "SoC Modules";
constexpr char kGppFunnel[] = "GPP Funnel";
constexpr char kNocModules[] = "NoC Modules";
constexpr char kDataStreams[] = "Data Streams";

// Name fragments that select a module class.
constexpr char kHsioFunnel[] = "HSIO Funnel";
constexpr char kPort[] = "Port";
constexpr char kSocFunnel[] = "SoC Funnel";
constexpr char kGppClusterFunnel[] = "GPP Cluster Funnel";
constexpr char kObserver[] = "observer";
constexpr char kObs[] = "OBS";
constexpr char kEtf[] = "ETF";
constexpr char kDdr[] = "DDR";
constexpr char kStm[] = "STM";
constexpr char kArmFunnel[] = "ARM Funnel";
constexpr char kPacket[] = "packet";
constexpr char kXaction[] = "xaction";
constexpr char kProbe[] = "Probe";
constexpr char kDebug[] = "Debug ";
constexpr char kCore[] = "Core ";

// Attribute names.
constexpr char kServerAddress[] = "ServerAddress";
constexpr char kServerPort[] = "ServerPort";
constexpr char kTargetAccessMethod[] = "Target Access Method";
constexpr char kResetBeforeConfig[] = "ResetBeforeConfig";
constexpr char kSoc[] = "SOC";
constexpr char kDependency[] = "Dependency";
constexpr char kTraceGeneratorType[] = "Trace Generator Type";
constexpr char kEnableTrace[] = "Enable Trace";
constexpr char kMemSpace[] = "MemSpace";
constexpr char kModuleBaseAddress[] = "Module Base Address";
constexpr char kAtbId[] = "ATB ID";
constexpr char kTimestamp[] = "Timestamp";
constexpr char kCycleCounting[] = "Cycle Counting";
constexpr char kEnableLogging[] = "Enable Logging";
constexpr char kTraceMode[] = "TraceMode";
constexpr char kTraceScenario[] = "TraceScenario";
constexpr char kLockstepRegisterMemSpace[] = "Lockstep Register MemSpace";
constexpr char kLockstepStatusRegister[] = "Lockstep Status Register";
constexpr char kMainLockstepCluster[] = "Main Lockstep Cluster";
constexpr char kTimestampFrequency[] = "Timestamp Frequency";
constexpr char kDataAcquisitionMessages[] = "Data Acquisition Messages";
constexpr char kTraceEncoderSourceId[] = "Trace Encoder Source ID";
constexpr char kTraceEncoderInhibitSourceId[] = "Trace Encoder Inhibit Source ID";
constexpr char kSupportInstructionTraceModes[] = "Support Instruction Trace Modes";
constexpr char kEnablePort[] = "Enable Port";
constexpr char kPortPriority[] = "Port Priority";
constexpr char kStpBaseAddress[] = "STP Base Address";
constexpr char kSyncPeriod[] = "SyncPeriod";
constexpr char kEnablePayload[] = "Enable Payload";
constexpr char kEnableStatistics[] = "Enable Statistics";
constexpr char kEnableIntrusiveMode[] = "Enable Intrusive Mode";
constexpr char kTracePort[] = "Trace Port";
constexpr char kBankEventId[] = "Bank Event ID";
constexpr char kEnableHwEventsTrace[] = "Enable Hw Events Trace";
constexpr char kTraceLocation[] = "TraceLocation";
constexpr char kBufferMode[] = "BufferMode";
constexpr char kEnableBuffer[] = "Enable Buffer";
constexpr char kTraceBufferBaseAddress[] = "Trace Buffer Base Address";
constexpr char kTraceBufferSize[] = "Trace Buffer Size";
constexpr char kTraceCollectionMode[] = "TraceCollectionMode";
constexpr char kEnableTimestampGenerator[] = "Enable Timestamp Generator";
constexpr char kHaltOnDebug[] = "Halt on Debug";
constexpr char kCounterBaseFrequency[] = "Counter Base Frequency";

// Enumeration values that change behaviour.
constexpr char kLogger[] = "Logger";
constexpr char kDwq[] = "DWQ";
constexpr char kBrq[] = "BRQ";
constexpr char kEtm[] = "ETM";
constexpr char kQuorV[] = "QUOR-V";
constexpr char kPassThrough[] = "PassThrough";
constexpr char kOverwrite[] = "Overwrite";
constexpr char kDisabled[] = "Disabled";
constexpr char kTraditionalMode[] = "TraditionalMode";
constexpr char kHistoryMode[] = "HistoryMode";
// Trace scenarios the core trace module tests for. The configuration files' own "DataAdress" (spelled so) does
// not match the first.
constexpr char kDataAddress[] = "DataAddress";
constexpr char kDataValue[] = "DataValue";

// Memory spaces.
constexpr char kRegisterSpaceV6[] = "DAPv6_DM_APB";
constexpr char kRegisterSpaceV5[] = "DAPv5_DM_APB";
constexpr char kLoggerMemorySpace[] = "internal-logger-mem-space";

}  // namespace vocabulary
}  // namespace vexaov
