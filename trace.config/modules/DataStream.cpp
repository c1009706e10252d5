/*
 * Shared base for the trace-sink data streams. Static helpers read the TMC location and the
 * collection mode from a block, and setTmc attaches the TMC, which decides whether the stream
 * counts as loaded. programTmc runs the common TMC sequence with a kind chosen by the caller, and
 * enableModule lets programming succeed at most once.
 */
#include "trace.config/modules/DataStream.h"

#include "common/Log.h"
#include "trace.config/ConfigAttributes.h"
#include "trace.config/ConfigVocabulary.h"

namespace vexaov {

// No block is handed to the base module; the TMC arrives later through setTmc.
DataStream::DataStream(std::string name) : ConfigurationModule(std::move(name), nullptr) {}

bool DataStream::enableModule(Access access) {
  if (m_Programmed) return true;
  bool ok = writeEnableRegisters(access);
  // A failed write leaves m_Programmed false, so the next enable tries again. After a success,
  // every later call returns true without touching the TMC.
  if (ok) m_Programmed = true;
  return ok;
}

bool DataStream::writeDisableRegisters(Access access) {
  if (!requireLoaded()) return false;
  return m_Tmc->disableCapture(access);
}

void DataStream::setTmc(std::shared_ptr<TMC> tmc) {
  m_Tmc = std::move(tmc);
  // Passing a null TMC marks the stream not loaded again, so writeDisableRegisters refuses it.
  markLoaded(m_Tmc != nullptr);
}

bool DataStream::programTmc(Access access, std::uint32_t kind) {
  if (!m_Tmc->unlock(access)) return false;
  // Capture is stopped before the mode and kind change. A failed unlock or stop returns false
  // before anything is set.
  if (!m_Tmc->disableCapture(access)) return false;
  // The TMC is circular only when the stored collection mode equals the overwrite value; any other
  // mode leaves it non-circular.
  m_Tmc->setCircular(m_CollectionMode == vocabulary::kOverwrite);
  m_Tmc->setKind(kind);
  return m_Tmc->configure(access);
}

bool DataStream::missingBlock(Log& logger) {
  logger.Get(std::string("[loadDataStreamSettings] Could not find '") + vocabulary::kDataStreams + "' config block!",
             logERROR);
  return false;
}

bool DataStream::readTmcLocation(const std::shared_ptr<ConfigBlock>& block, Log& logger, TmcLocation& location) {
  namespace v = vocabulary;
  auto fail = [&](const std::string& message) {
    logger.Get(message + blockName(block), logERROR);
    return false;
  };
  // All three lookups succeed before any value is stored, so a failure leaves location unchanged.
  auto enableBuffer = findAttribute<BoolAttribute>(block, v::kEnableBuffer);
  if (!enableBuffer)
    return fail(std::string("[loadDataStreamSettings] Could not find attribute ") + v::kEnableBuffer + " for ");
  auto memorySpace = findAttribute<StringAttribute>(block, v::kMemSpace);
  if (!memorySpace) return fail("[loadDataStreamSettings] No memory space string attribute (MemSpace) could be found for ");
  auto base = findAttribute<Addr64Attribute>(block, v::kModuleBaseAddress);
  if (!base) return fail("[loadDataStreamSettings] Could not find 'Module Base Address' for ");
  location.enableBuffer = enableBuffer->getValue();
  location.memorySpace = ExtAddress::getMemorySpaceId(memorySpace->getValue(false));
  location.baseAddress = base->getValue();
  return true;
}

bool DataStream::readCollectionMode(const std::shared_ptr<ConfigBlock>& block, Log& logger, std::string& mode) {
  auto attribute = findAttribute<EnumAttribute>(block, vocabulary::kTraceCollectionMode);
  if (!attribute) {
    logger.Get("[loadDataStreamSettings]Could not find 'TraceCollectionMode' config block for " + blockName(block),
               logERROR);
    return false;
  }
  auto values = selectedValues(*attribute);
  if (values.empty()) {
    logger.Get("[loadDataStreamSettings]Could not get value for 'TraceCollectionMode' config block for " +
                   blockName(block),
               logERROR);
    return false;
  }
  // When several values are selected, only the first is used. An empty selection is an error, not
  // a default.
  mode = values.front();
  return true;
}

}  // namespace vexaov
