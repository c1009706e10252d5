/*
 * Turns Nexus data-trace messages into trace events. addTraceEvents decodes the value with
 * getDataValue, then moves the client's data address with updatePC, and emits one read or write
 * event at that address. Full-address forms take the address from getAddressField, while
 * compressed forms XOR a unique address into the last known one through updateFromUniqueAddress.
 * The client's DataTraceInfo keeps currentAddress and lastAddress between messages, so a
 * compressed message only resolves after an earlier full address. Acquisition messages instead
 * yield one custom event holding the tag and data words.
 */
#include "nexus.decoder/DataMsgAnalyzers.h"

#include "common/Exception.h"
#include "nexus.decoder/DecoderContext.h"
#include "nexus.decoder/NexusLog.h"

namespace Nexus {

namespace {

// Every address update goes through here, so a client that has no data-trace record makes the
// message throw instead of emitting an event.
NexusClientInfo::DataTraceInfo& dataTraceOf(NexusClientInfo& client) {
  if (!client.dataTrace) VEXAOV_THROW("Invalid data trace context info");
  return *client.dataTrace;
}

// Does nothing for a client with no program-trace record.
void markSynchronized(NexusClientInfo& client) {
  if (client.programTrace) client.programTrace->synchronized = true;
}

}  // namespace

void DataWriteWithSyncMsgAnalyzer::addTraceEvents(const vexaov::NexusMessage& message, NexusClientInfo& client,
                                                  std::uint64_t time, EventList& events) {
  if (isReadForm()) context();
  int size = 0;
  vexaov::ValueWords words;
  // The value is decoded first: a bad DSZ or DATA leaves the data address as it was.
  getDataValue(message, size, words);
  // The address update must come before currentAddress is read so the event carries this message's
  // address; when a compressed update is skipped, the event reuses the previous address.
  updatePC(message, client);
  const std::uint64_t address = dataTraceOf(client).currentAddress;
  const auto sourceId = static_cast<std::int32_t>(client.sourceId);
  if (isReadForm()) {
    events.push_back(vexaov::createAsmDataReadEvent(m_context->getTraceDataSet(), -1, sourceId, -1, -1, eventWord(1),
                                                    time, address, size, words));
  } else {
    events.push_back(vexaov::createAsmDataWriteEvent(m_context->getTraceDataSet(), -1, sourceId, -1, -1,
                                                     eventWord(1), time, address, size, words));
  }
}

void DataWriteWithSyncMsgAnalyzer::getDataValue(const vexaov::NexusMessage& message, int& size,
                                                vexaov::ValueWords& words) {
  const std::uint32_t arch = architecture();
  const std::uint32_t code = requiredField(message, "DSZ", arch <= 1 ? 3 : 2, "Invalid DSZ field").to_ulong();
  // Codes 0 to 8 are byte counts as they stand. On architectures above 1, codes 9 to 11 give 16 <<
  // (code - 9): 9 gives 16, 10 gives 32 and 11 gives 64. Any other code throws, and so does code 9
  // on architecture 0 or 1.
  if (code <= 8) {
    size = static_cast<int>(code);
  } else if (code <= 11 && arch > 1) {
    size = 16 << (code - 9);
  } else {
    VEXAOV_THROW("Nexus trace invalid data write size: %d", static_cast<int>(code));
  }
  const vexaov::FixedBitset& data = requiredField(message, "DATA", 4, "Invalid DATA field");
  // Sizes above 8 push the two 32-bit halves of the field's low 64-bit word, low half first.
  if (size > 8) {
    words.push_back(data.lowWord() & 0xFFFFFFFFu);
    words.push_back(data.lowWord() >> 32);
    return;
  }
  std::uint32_t value = data.to_ulong();
  // The value is narrowed to 32 bits. Only sizes 1 to 3 are masked: size 2 keeps the mask 0xFFFF.
  // Sizes 0 and 4 to 8 keep all 32 bits.
  if (size >= 1 && size <= 3) value &= (1u << (8 * size)) - 1;
  words.push_back(value);
}

void DataWriteWithSyncMsgAnalyzer::updatePC(const vexaov::NexusMessage& message, NexusClientInfo& client) {
  const std::uint64_t address = getAddressField(message, client);
  NexusClientInfo::DataTraceInfo& data = dataTraceOf(client);
  // Both addresses are set, so later compressed messages XOR against this full address.
  data.lastAddress = data.currentAddress = address;
}

std::uint64_t DataWriteWithSyncMsgAnalyzer::getAddressField(const vexaov::NexusMessage& message,
                                                            NexusClientInfo& client) {
  // RISC-V still requires FADDR to be present but yields kUnknownAddress. This also makes
  // lastAddress unknown, so compressed updates are skipped until a usable full address arrives.
  if (isRiscv()) {
    markSynchronized(client);
    context();
    requiredField(message, "FADDR", 3, "Invalid FADDR field");
    // The RISC-V form carries no usable data address.
    return kUnknownAddress;
  }
  const std::uint32_t arch = architecture();
  const std::uint64_t full = requiredField(message, "FADDR", arch <= 1 ? 4 : 3, "Invalid FADDR field").lowWord();
  // Architectures 0 and 1 use the low 32 bits of FADDR directly.
  if (arch <= 1) return full & 0xFFFFFFFFu;
  // R900: the low 12 bits select within one of the two comparator windows of the source.
  const std::uint32_t sourceId = getSrcId(message);
  const auto& bases = context().dataComparatorBases();
  auto it = bases.find(sourceId);
  if (it == bases.end()) VEXAOV_THROW("Unknown data address comparator masks for Nexus client %d", sourceId);
  // Bit 12 picks the second base and a clear bit picks the first, and both bases already have
  // their low 12 bits cleared. Example: with FADDR 0x1234 the result is second base | 0x234. A
  // source with no configured bases throws.
  return (full & 0xFFFu) | ((full & 0x1000u) ? it->second.second : it->second.first);
}

void DataWriteWithSyncMsgAnalyzer::updateFromUniqueAddress(std::uint64_t unique, NexusClientInfo& client) {
  NexusClientInfo::DataTraceInfo& data = dataTraceOf(client);
  // While the last address is unknown, currentAddress stays as it was. Example: last 0x1000 with
  // unique 0x0010 gives 0x1010.
  if (data.lastAddress == kUnknownAddress) return;
  const std::uint64_t next = unique ^ data.lastAddress;
  logDebug([&] {
    return std::string(isRiscv() ? "[DataReadMsgAnalyzer_RISCV::updatePC] update PC from 0x"
                                 : "[DataReadMsgAnalyzer_OV::updatePC] update PC from 0x") +
           hexDigits(data.currentAddress) + " to 0x" + hexDigits(next);
  });
  data.lastAddress = data.currentAddress = next;
}

std::uint64_t DataWriteWithSyncMsgAnalyzer::coreAddressField(const vexaov::NexusMessage& message, const char* name,
                                                             const char* missingText) {
  const std::uint32_t arch = architecture();
  // Only architectures 0 and 1, outside RISC-V, reach the field read; every other case throws
  // before it.
  if (isRiscv() || arch > 1) VEXAOV_THROW("Unsupported architecture");
  return requiredField(message, name, 4, missingText).lowWord();
}

std::uint64_t DataReadWithSyncMsgAnalyzer::getAddressField(const vexaov::NexusMessage& message,
                                                           NexusClientInfo& client) {
  if (isRiscv()) markSynchronized(client);
  return coreAddressField(message, "FADDR", "Invalid FADDR field");
}

void DataAcquisitionMsgAnalyzer::addTraceEvents(const vexaov::NexusMessage& message, NexusClientInfo& client,
                                                std::uint64_t time, EventList& events) {
  vexaov::CustomValues values;
  // The values are gathered before the event is built, so a missing tag or data field throws
  // before anything is pushed.
  getAcquisitionValues(message, values);
  context();
  events.push_back(vexaov::createCustomEvent(m_context->getTraceDataSet(), -1,
                                             static_cast<std::int32_t>(client.sourceId), -1, -1, eventWord(1), time,
                                             values, std::string()));
}

void DataAcquisitionMsgAnalyzer::getAcquisitionValues(const vexaov::NexusMessage& message,
                                                      vexaov::CustomValues& values) {
  // The tag field is IDTAG on architectures above 1 and DQTAG otherwise; each value is pushed as
  // that field's word list.
  const char* tagName = architecture() > 1 ? "IDTAG" : "DQTAG";
  values.push_back(requiredField(message, tagName, 2, "Invalid IDTAG/DQTAG field").toWords());
  values.push_back(requiredField(message, "DQDATA", 3, "Invalid DQDATA field").toWords());
}

}  // namespace Nexus
