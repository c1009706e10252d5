/*
 * Programs the trace encoder of one QuorV core from its configuration block. The constructor reads
 * the block first, and the register set is then placed at the module base address and memory space
 * that the read stores. writeEnableRegisters steps teControl from zero, through encoder-active, to
 * the configured mode bits. It then fills the implementation, timestamp, overflow, core-select and
 * ATB sink registers, and last sets the tracing bits only when trace is enabled.
 * writeDisableRegisters returns the same six registers to their defaults.
 */
#include "trace.config/modules/QuorVTraceModule.h"

#include <algorithm>

#include "common/Log.h"
#include "trace.config/ConfigAttributes.h"
#include "trace.config/ConfigVocabulary.h"
#include "trace.config/modules/CoreTraceAttributes.h"
#include "trace.config/modules/CoreTraceMessages.h"

namespace vexaov {
namespace {

Log logger(kCoreTraceLogChannel);

// teControl bits.
const std::uint32_t kEncoderActive = 0x1;
const std::uint32_t kEncoderAndInstructionTracing = 0x6;
const std::uint32_t kDataAcquisition = 0x80;
const std::uint32_t kSourceIdInhibit = 0x8000;
const std::uint32_t kReservedBit13 = 0x2000;
const std::uint32_t kInstructionModeMask = 0x70;
const std::uint32_t kTraditionalMode = 0x30;
const std::uint32_t kHistoryMode = 0x60;

// teImpl: bits 31:20 carry (source ID OR 0x40); bits beyond bit 31 are lost.
const std::uint32_t kSourceIdMarker = 0x40;

}  // namespace

QuorVTraceModule::QuorVTraceModule(std::string name, std::shared_ptr<ConfigBlock> block,
                                   std::shared_ptr<TimestampUtils> timestamps)
    : ConfigurationModule(std::move(name), block), m_TimestampGenerator(std::move(timestamps)) {
  // Must run before the RegisterSet below, which is built from the base address and memory space
  // this read stores; after a failed read m_Core keeps its earlier contents.
  readModuleConfiguration(block);
  m_Registers = RegisterSet(registertables::quorV, m_Core.moduleBaseAddress, getMemorySpace());
}

bool QuorVTraceModule::readModuleConfiguration(std::shared_ptr<ConfigBlock> block) {
  namespace v = vocabulary;
  // A missing generator is only logged and the load goes on; none of this module's register writes
  // use it.
  if (!m_TimestampGenerator) logger.Get(timestampGeneratorMissingMessage(), logERROR);
  CoreTraceAttributeReader reader(block, logger);
  CoreTraceAttributes core;
  // The location and trace settings come first, and a false from the reader ends the load before
  // any member changes.
  if (!reader.readLocation(core) || !reader.readTraceSettings(core)) return false;
  auto inhibit = findAttribute<BoolAttribute>(block, v::kTraceEncoderInhibitSourceId);
  if (!inhibit)
    return reader.missing("[readModuleConfiguration]Could not find 'Trace Encoder Inhibit Source ID' attribute! for ");
  auto dataAcquisition = findAttribute<BoolAttribute>(block, v::kDataAcquisitionMessages);
  if (!dataAcquisition)
    return reader.missing("[readModuleConfiguration]Could not find 'Data Acquisition Messages' attribute! for ");
  auto sourceId = findAttribute<UInt32Attribute>(block, v::kTraceEncoderSourceId);
  if (!sourceId)
    return reader.missing("[readModuleConfiguration]Could not find 'Trace Encoder Source ID' attribute! for ");
  auto frequency = findAttribute<UInt32Attribute>(block, v::kTimestampFrequency);
  if (!frequency) return reader.missing(attributeNotFound(v::kTimestampFrequency));
  auto instructionModes = findAttribute<EnumAttribute>(block, v::kSupportInstructionTraceModes);
  if (!instructionModes)
    return reader.missing(
        "[readModuleConfiguration]Could not find 'Support Instruction Trace Modes' config block for ");
  std::vector<std::string> instructionMode = selectedValues(*instructionModes);
  if (instructionMode.empty())
    return reader.missing(
        "[readModuleConfiguration]Could not get value for 'Support Instruction Trace Modes' config block for ");

  // Reached only when every attribute was found, so all members are assigned together here.
  m_Core = std::move(core);
  // Both lists are kept last selected value first.
  std::reverse(m_Core.traceModes.begin(), m_Core.traceModes.end());
  std::reverse(m_Core.traceScenarios.begin(), m_Core.traceScenarios.end());
  m_InhibitSourceId = inhibit->getValue();
  m_DataAcquisitionMessages = dataAcquisition->getValue();
  m_TraceSourceId = sourceId->getValue();
  m_TimestampFrequency = frequency->getValue();
  // Only the first selected instruction trace mode is kept.
  m_InstructionTraceMode = instructionMode.front();
  setTraceEnabled(m_Core.traceEnabled);
  setMemorySpace(ExtAddress::getMemorySpaceId(m_Core.memorySpace));
  setName(m_Core.blockName);
  markLoaded();
  return true;
}

bool QuorVTraceModule::writeEnableRegisters(Access access) {
  if (!requireLoaded()) return false;
  const auto& control = m_Registers["QuorV_teControl"];
  // teControl is written as 0 and then with only the active bit, before any mode bit is set.
  std::uint32_t value = 0;
  control.write(access, value);
  value |= kEncoderActive;
  control.write(access, value);

  if (m_InhibitSourceId) value |= kSourceIdInhibit;
  value &= ~kReservedBit13;
  if (m_DataAcquisitionMessages) value |= kDataAcquisition;
  // Mode texts are compared exactly; any other text leaves the mode bits as they are.
  if (m_InstructionTraceMode == vocabulary::kDisabled) {
    value &= ~kInstructionModeMask;
  } else if (m_InstructionTraceMode == vocabulary::kTraditionalMode) {
    value = (value & ~kInstructionModeMask) | kTraditionalMode;
  } else if (m_InstructionTraceMode == vocabulary::kHistoryMode) {
    value = (value & ~kInstructionModeMask) | kHistoryMode;
  }
  control.write(access, value);

  // Example: source ID 5 gives (0x05 | 0x40) << 20 = 0x04500000.
  m_Registers["QuorV_teImpl"].write(access, (m_TraceSourceId | kSourceIdMarker) << 20);
  m_Registers["QuorV_tsControl"].write(access, m_Core.timestamps ? 1 : 0);
  m_Registers["QuorV_OVCR"].write(access, 0);
  m_Registers["QuorV_ST_CORESEL"].write(access, 0);
  // Example: ATB ID 3 is written as 0x300.
  m_Registers["QuorV_ATBTraceSink"].write(access, m_Core.atbId << 8);
  // Example: with inhibit on, no data acquisition and traditional mode, value is 0x8001 and then
  // 0x8031. This write makes it 0x8037 when the module is enabled and leaves it 0x8031 when it is
  // not.
  value = isEnabled() ? value | kEncoderAndInstructionTracing : value & ~kEncoderAndInstructionTracing;
  control.write(access, value);
  return true;
}

bool QuorVTraceModule::writeDisableRegisters(Access access) {
  if (!requireLoaded()) return false;
  // Each name must exist in the quorV table, or the lookup throws std::out_of_range before the
  // remaining registers are reset.
  for (const char* name : {"QuorV_teControl", "QuorV_teImpl", "QuorV_tsControl", "QuorV_OVCR", "QuorV_ST_CORESEL",
                           "QuorV_ATBTraceSink"})
    m_Registers[name].writeDefault(access);
  return true;
}

}  // namespace vexaov
