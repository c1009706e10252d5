/*
 * Configures a TMC that routes trace into a buffer in system memory. The load reads the location,
 * the buffer base address and the byte size, and refuses values the TMC registers cannot hold. It
 * stores them only after every check has passed. writeEnableRegisters hands the buffer to the TMC
 * as a word count and then programs it.
 */
#include "common/Log.h"
#include "trace.config/ConfigAttributes.h"
#include "trace.config/ConfigVocabulary.h"
#include "trace.config/modules/DataStream.h"

namespace vexaov {
namespace {

Log logger("vexaov.ov.kt9.config.TobraModuleDDR");

// DBAHI holds address bits 32 to 39; RSZ a 32-bit word count.
const std::uint64_t kAddressLimit = 1ull << 40;
const std::uint64_t kWordCountLimit = 1ull << 32;

}  // namespace

TobraModuleDDR::TobraModuleDDR(std::string name, std::shared_ptr<ConfigBlock> block) : DataStream(std::move(name)) {
  setConfigBlock(block);
  loadDataStreamSettings(block);
}

bool TobraModuleDDR::loadDataStreamSettings(std::shared_ptr<ConfigBlock> block) {
  namespace v = vocabulary;
  if (!block) return missingBlock(logger);
  TmcLocation location;
  if (!readTmcLocation(block, logger, location)) return false;
  setTmc(std::make_shared<TMC>(location.baseAddress, location.memorySpace));

  const std::string name = block->getName();
  // A missing attribute ends the load; a zero value is only reported.
  auto readByteValue = [&](const char* attribute, std::uint64_t& value) {
    auto found = findAttribute<Addr64Attribute>(block, attribute);
    if (!found) {
      logger.Get(std::string("[loadDataStreamSettings] Could not find '") + attribute + "' config block for " + name,
                 logERROR);
      return false;
    }
    value = found->getValue();
    if (value == 0)
      logger.Get(std::string("[loadDataStreamSettings] Could not get value for '") + attribute +
                     "' config block for " + name,
                 logERROR);
    return true;
  };
  // A zero address or size passes both reads and is stored like any other value.
  std::uint64_t address = 0, size = 0;
  if (!readByteValue(v::kTraceBufferBaseAddress, address)) return false;
  if (!readByteValue(v::kTraceBufferSize, size)) return false;
  auto refuse = [&](const std::string& message) {
    logger.Get(message + name, logERROR);
    // Clears the TMC created above, so a refused buffer leaves the module without one.
    setTmc(nullptr);
    return false;
  };
  if (address >= kAddressLimit)
    return refuse("[loadDataStreamSettings] Trace buffer base address needs more than 40 bits for ");
  // Example: 16 GiB, 0x400000000 bytes, is 2^32 words and is refused, while 0x3FFFFFFFC bytes,
  // 0xFFFFFFFF words, passes.
  if (size / 4 >= kWordCountLimit)
    return refuse("[loadDataStreamSettings] Trace buffer size needs more than 32 bits of words for ");
  if (!readCollectionMode(block, logger, m_CollectionMode)) return false;

  m_TraceBufferBaseAddress = address;
  m_TraceBufferSize = size;
  setName(name);
  setTraceEnabled(location.enableBuffer);
  return true;
}

bool TobraModuleDDR::writeEnableRegisters(Access access) {
  if (!requireLoaded()) return false;
  // Bytes become words by integer division, which drops a remainder: 10 bytes give 2 words.
  m_Tmc->setBuffer(m_TraceBufferBaseAddress, static_cast<std::uint32_t>(m_TraceBufferSize / 4));
  return programTmc(access, TMC::SystemMemory);
}

}  // namespace vexaov
