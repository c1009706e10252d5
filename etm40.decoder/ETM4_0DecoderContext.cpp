/*
 * Holds the helpers behind the decoding context: the shared log, hex formatting, reset of the
 * temporary events and of the context, and the accounting of buffered bytes. The buffered bytes
 * are a count of pending zeros followed by byteBuffer from bufferStart on. takeBufferedBytes
 * consumes the zeros first and then only advances bufferStart, and compactByteBuffer later erases
 * the consumed front of byteBuffer in one step.
 */
#include "etm40.decoder/ETM4_0DecoderContext.h"

#include <algorithm>
#include <cstdio>

#include "analysisdata/TraceDataSet.h"
#include "etm40.decoder/ETM4Config.h"
#include "etm40.decoder/ETM4Log.h"

namespace ETM4_0 {

vexaov::Log& etmLog() {
  // A function-local static, built on the first call and shared by every caller afterwards.
  static vexaov::Log log("ETM 4.0 Decoder");
  return log;
}

std::string hexText(std::uint64_t value) {
  char text[24];
  // Lowercase without prefix, so 4096 gives "1000"; 24 characters hold the 16 digits of any 64-bit
  // value and the terminator.
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
  return text;
}

void TmpTraceEvent::reset() {
  suppressed = true;
  index = 0;
  text.clear();
  errorText.clear();
  kind = 0;
  errorCode = errorType = 0;
  endAddress = startAddress = targetAddress = 0;
  dataIndex = 0;
  dataAddress = dataValue = 0;
  dataWord = 0;
  key = 0;
  bigEndian = false;
}

ETM4_0DecoderContext::ETM4_0DecoderContext(std::string&& name, CoreConfigCallback callback)
    : coreConfigCallback(callback),
      byteBuffer(std::make_shared<std::vector<std::uint8_t>>()),
      tmpEvent(std::make_shared<TmpTraceEvent>()),
      tmpBranchEvent(std::make_shared<TmpTraceEvent>()),
      sourceName(std::move(name)) {
  // Runs after the buffer and both temporary events exist, so the reset calls inside reach them.
  setMembersDefaults(*this);
}

ETM4_0DecoderContext::~ETM4_0DecoderContext() {
  sourceConfigs.clear();
  p0Elements.clear();
}

void setMembersDefaults(ETM4_0DecoderContext& c) {
  c.p0Elements.clear();
  // The buffer is cleared rather than replaced, so the shared vector stays the same object.
  if (c.byteBuffer) c.byteBuffer->clear();
  c.isSynced = false;
  c.pendingZeros = 0;
  c.bufferStart = 0;
  c.cycleCountEnabled = false;
  c.cycleCountThreshold = c.cycleCountTotal = c.lastCycleCount = 0;
  c.vmid = 0;
  c.currentContextId = 0;
  c.commitCount = 0;
  // Three zeroed entries, the size pushAddress keeps.
  c.addressHistory.assign(3, AddressEntry{});
  c.dataAddressHistory.clear();
  c.returnStack.clear();
  c.currentAddress = c.previousAddress = 0;
  c.waitingForTarget = false;
  c.addressKnown = false;
  c.flowLossReported = false;
  c.linearStartAddress = c.branchSourceAddress = c.branchTargetAddress = 0;
  c.rawTimestamp = c.timestampTotal = c.lastRawTimestamp = 0;
  c.firstTimestamp = true;
  c.dataSlotModulus = 2;
  c.exceptionKeyModulus = 32;
  c.exceptionKeysEnabled = false;
  c.exceptionKeyCounter = 0;
  c.dataAddressSlot = c.dataKey = c.dataValueSlot = 0;
  c.dataAddress = 0;
  c.dataBigEndian = false;
  c.dataTransferIndex = 0;
  c.dataValueWord = 0;
  c.dataAddressMissing = false;
  c.uncommittedCount = 0;
  c.coreKind = 0;
  c.maxSpeculationDepth = 0;
  // The context map is emptied too, so a map set by setContextMap does not survive this call;
  // members set from the configuration, such as hasASync, currentSourceId, vmidBytes and
  // contextIdBytes, are not touched.
  c.contextMap.clear();
  if (c.tmpEvent) {
    if (etmDebug()) etmLog().Get("[setMembersDefaults]: reset tmp event", vexaov::logDEBUG);
    c.tmpEvent->reset();
  }
  if (c.tmpBranchEvent) {
    if (etmDebug()) etmLog().Get("[setMembersDefaults]: reset tmp branch event", vexaov::logDEBUG);
    c.tmpBranchEvent->reset();
  }
}

namespace {

std::size_t storedBytes(const ETM4_0DecoderContext& c) {
  // Zero when there is no buffer or bufferStart is at or past its end.
  return c.byteBuffer && c.byteBuffer->size() > c.bufferStart ? c.byteBuffer->size() - c.bufferStart : 0;
}

}  // namespace

std::size_t bufferedByteCount(const ETM4_0DecoderContext& c) { return c.pendingZeros + storedBytes(c); }

bool takeBufferedBytes(ETM4_0DecoderContext& c, std::size_t length) {
  const std::size_t stored = storedBytes(c);
  // Asking for more than is buffered consumes all of it and fails: with 2 pending zeros and 3
  // stored bytes, length 6 leaves no zeros and advances bufferStart by 3.
  if (length > c.pendingZeros + stored) {
    c.pendingZeros = 0;
    c.bufferStart += stored;
    return false;
  }
  // Zeros go first: with 2 pending zeros, length 5 takes both and advances bufferStart by 3.
  const std::size_t zeros = std::min(length, c.pendingZeros);
  c.pendingZeros -= zeros;
  c.bufferStart += length - zeros;
  return true;
}

void compactByteBuffer(ETM4_0DecoderContext& c) {
  if (c.bufferStart == 0) return;
  // The erase is clamped to the buffer's size, so a bufferStart past the end just empties the
  // buffer.
  if (c.byteBuffer)
    c.byteBuffer->erase(c.byteBuffer->begin(),
                        c.byteBuffer->begin() + static_cast<std::ptrdiff_t>(std::min(c.bufferStart, c.byteBuffer->size())));
  c.bufferStart = 0;
}

}  // namespace ETM4_0
