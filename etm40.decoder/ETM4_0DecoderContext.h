#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "analysisdata/ExecHistory.h"
#include "etm40.decoder/ETM4ContextMap.h"
#include "etm40.decoder/ETM4DataSetMemo.h"

namespace vexaov {
class ConfigBlock;
class TraceDataSet;
class TraceEvent;
}  // namespace vexaov

namespace ETM4_0 {

class TraceSourceCfg;
class P0Element;

using EventList = std::vector<std::shared_ptr<vexaov::TraceEvent>>;
using CoreConfigCallback = std::pair<std::uint32_t, std::shared_ptr<TraceSourceCfg>> (*)(
    const std::shared_ptr<vexaov::ConfigBlock>&, std::string);

// One entry of an address history: the address and its instruction set (0 IS0, 1 IS1).
struct AddressEntry {
  std::uint64_t address = 0;
  std::uint8_t instructionSet = 0;
};

// One event under construction; handed over to the events list by putTraceEventInVector.
struct TmpTraceEvent {
  // Marks the event handed over and clears what it described; identifiers and timestamp stay.
  void reset();

  std::uint32_t configurationId = 0;
  std::uint32_t sourceId = 0xFFFFFFFFu;
  std::uint32_t softwareContextId = 0xFFFFFFFFu;
  std::uint32_t hardwareContextId = 0xFFFFFFFFu;
  std::uint64_t index = 0;
  std::uint64_t timestamp = ~std::uint64_t(0);
  std::string text;
  // 0 none, 1 info, 2 custom, 3 error, 5 signal, 6 linear, 7 branch, 8 software context, 9 data address,
  // 10 data value.
  std::int32_t kind = 0;
  std::uint64_t errorCode = 0;
  std::uint64_t errorType = 0;
  std::string errorText;
  std::uint64_t endAddress = 0;
  std::uint64_t startAddress = 0;
  std::uint64_t targetAddress = 0;
  std::uint32_t dataIndex = 0;
  std::int32_t key = 0;
  std::uint64_t dataAddress = 0;
  std::uint64_t dataValue = 0;
  std::uint32_t dataWord = 0;
  bool bigEndian = false;
  vexaov::ExecHistory execHistory;
  bool suppressed = false;
};

// What the source's own configuration says for every event: whether it exists and its hardware context ID.
struct SourceCfgMemo {
  bool known = false;  // false: look it up again
  bool found = false;
  std::uint32_t hardware = 0;
};

// The whole decoding state of one ETMv4 trace source.
class ETM4_0DecoderContext {
 public:
  ETM4_0DecoderContext(std::string&& name, CoreConfigCallback callback);
  virtual ~ETM4_0DecoderContext();
  ETM4_0DecoderContext(const ETM4_0DecoderContext&) = delete;
  ETM4_0DecoderContext& operator=(const ETM4_0DecoderContext&) = delete;

  std::shared_ptr<vexaov::TraceDataSet> getTraceDataSet() const { return traceDataSet; }
  // Moves the entries down and writes the new entry 0; the oldest is lost.
  static void pushAddress(std::vector<AddressEntry>& history, AddressEntry entry) {
    if (history.size() < 3) history.resize(3);
    history[2] = history[1];
    history[1] = history[0];
    history[0] = entry;
  }

  CoreConfigCallback coreConfigCallback;
  std::vector<std::shared_ptr<P0Element>> p0Elements;
  std::shared_ptr<std::vector<std::uint8_t>> byteBuffer;
  bool isSynced = false;
  bool cycleCountEnabled = false;
  std::uint32_t cycleCountThreshold = 0;
  std::uint32_t cycleCountTotal = 0;
  std::uint32_t lastCycleCount = 0;
  // VMID of the last context element; up to 32 bits wide (vmidBytes).
  std::uint32_t vmid = 0;
  std::uint32_t currentContextId = 0;
  std::uint32_t commitCount = 0;
  std::vector<AddressEntry> addressHistory;
  std::vector<AddressEntry> dataAddressHistory;
  std::vector<std::uint64_t> returnStack;
  std::uint64_t currentAddress = 0;
  std::uint64_t previousAddress = 0;
  bool waitingForTarget = false;
  // The walk knows where the program is: set by an address packet, cleared when the position is lost.
  bool addressKnown = false;
  // A loss of the position was reported as an error row and no walk has found code since: the program is still in
  // code no image covers, and every further walk there is lost without a row.
  bool flowLossReported = false;
  std::uint64_t linearStartAddress = 0;
  std::uint64_t branchSourceAddress = 0;
  std::uint64_t branchTargetAddress = 0;
  std::uint64_t rawTimestamp = 0;
  std::uint64_t timestampTotal = 0;
  std::uint64_t lastRawTimestamp = 0;
  bool firstTimestamp = true;
  // Decoding waits for an A-sync packet until the configuration says the source has none.
  bool hasASync = true;
  std::shared_ptr<TmpTraceEvent> tmpEvent;
  std::shared_ptr<TmpTraceEvent> tmpBranchEvent;
  std::uint8_t dataSlotModulus = 2;
  std::uint8_t exceptionKeyModulus = 32;
  bool exceptionKeysEnabled = false;
  std::uint32_t exceptionKeyCounter = 0;
  std::uint32_t dataAddressSlot = 0;
  std::uint32_t dataKey = 0;
  std::uint32_t dataValueSlot = 0;
  std::uint64_t dataAddress = 0;
  bool dataBigEndian = false;
  std::uint32_t dataTransferIndex = 0;
  std::uint64_t dataValueWord = 0;
  bool dataAddressMissing = false;
  // Events name the data set's "Unknown" source until the configuration gives the ATB ID.
  std::uint32_t currentSourceId = 0xFFFFFFFFu;
  std::string sourceName;
  std::uint32_t uncommittedCount = 0;
  std::int32_t coreKind = 0;
  std::shared_ptr<vexaov::TraceDataSet> traceDataSet;
  std::uint32_t maxSpeculationDepth = 0;
  std::map<std::uint32_t, std::shared_ptr<TraceSourceCfg>> sourceConfigs;
  std::map<std::string, std::int32_t> sourceIds;
  // Cleared (known false) wherever sourceConfigs, sourceIds or a configuration's properties change.
  mutable SourceCfgMemo sourceCfgMemo;
  ContextMap contextMap;
  std::string traceScenario;
  // TRCIDR0.COMMOPT: 1 (the default) when cycle-count packets carry no commits.
  bool commitOption1 = true;
  // TRCCONFIGR.RS: the trace unit leaves out the target of a return its return stack predicts. Off (the default,
  // as the trace configuration programs it) every taken return gets its address packet and no stack entry is used.
  bool returnStackEnabled = false;
  // Answers of traceDataSet kept while it lives, with the runs of code the atom walk passed before.
  DataSetMemo dataSetMemo;
  // Context IDs whose missing executable was logged.
  std::set<std::uint32_t> contextsWithoutExecutable;
  // Zeros of an A-sync search that the end of an earlier chunk cut, held as a count instead of in byteBuffer; they
  // are the first buffered bytes.
  std::size_t pendingZeros = 0;
  // Bytes at the front of byteBuffer already taken out by packetDecoded: the buffered bytes are the pending zeros
  // and byteBuffer from here on. The packet decoder compacts byteBuffer once per call.
  std::size_t bufferStart = 0;
  // Widths of the VMID and context ID fields of context packets (TRCIDR2 VMIDSIZE and CIDSIZE), in bytes.
  std::uint8_t vmidBytes = 1;
  std::uint8_t contextIdBytes = 4;
};

// Returns every member with a constant initial value to it and resets both temporary events.
void setMembersDefaults(ETM4_0DecoderContext& context);

// Number of buffered bytes (pending zeros and byteBuffer from bufferStart on).
std::size_t bufferedByteCount(const ETM4_0DecoderContext& context);
// Takes the first `length` buffered bytes out. When fewer are buffered, empties the buffer and returns false.
bool takeBufferedBytes(ETM4_0DecoderContext& context, std::size_t length);
// Drops the bytes before bufferStart from byteBuffer.
void compactByteBuffer(ETM4_0DecoderContext& context);

}  // namespace ETM4_0
