/*
 * Configures a TMC used as an on-chip buffer or as a pass-through FIFO. The load reads the buffer
 * mode, the TMC location and the collection mode, creating the TMC once its location is known.
 * writeEnableRegisters hands the TMC kind chosen from the buffer mode to programTmc.
 */
#include "common/Log.h"
#include "trace.config/ConfigAttributes.h"
#include "trace.config/ConfigVocabulary.h"
#include "trace.config/modules/DataStream.h"

namespace vexaov {
namespace {
Log logger("vexaov.ov.kt9.config.TobraModule");
}  // namespace

TobraModule::TobraModule(std::string name, std::shared_ptr<ConfigBlock> block) : DataStream(std::move(name)) {
  setConfigBlock(block);
  loadDataStreamSettings(block);
}

bool TobraModule::loadDataStreamSettings(std::shared_ptr<ConfigBlock> block) {
  if (!block) return missingBlock(logger);
  auto bufferMode = findAttribute<EnumAttribute>(block, vocabulary::kBufferMode);
  if (!bufferMode) {
    logger.Get(std::string("[loadDataStreamSettings] Could not find attribute ") + vocabulary::kBufferMode, logERROR);
    return false;
  }
  auto modes = selectedValues(*bufferMode);
  if (modes.empty()) {
    logger.Get("[loadDataStreamSettings] No trace location selected", logERROR);
    return false;
  }
  // Only the first selected buffer mode is used.
  m_BufferMode = modes.front();
  TmcLocation location;
  if (!readTmcLocation(block, logger, location)) return false;
  setName(block->getName());
  setTmc(std::make_shared<TMC>(location.baseAddress, location.memorySpace));
  // The TMC is already set when this read fails.
  if (!readCollectionMode(block, logger, m_CollectionMode)) return false;
  setTraceEnabled(location.enableBuffer);
  return true;
}

bool TobraModule::writeEnableRegisters(Access access) {
  if (!requireLoaded()) return false;
  // Any mode other than pass-through programs the on-chip buffer kind.
  return programTmc(access, m_BufferMode == vocabulary::kPassThrough ? TMC::Fifo : TMC::OnChipBuffer);
}

}  // namespace vexaov
