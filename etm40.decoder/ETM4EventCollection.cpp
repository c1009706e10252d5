/*
 * Turns the context's pending temporary events into trace events and gives them timestamps.
 * putTraceEventInVector builds the pending non-branch event with makeEvent, then the pending
 * branch event unless a branch target is still awaited. It marks each one handed over so a later
 * call does not emit it again. advanceTimestamp keeps a running total of raw timestamp growth.
 * addTimestampToETMTraceEvent writes that total into both pending events before putting them. When
 * the pending event's source is not of the ETM type, it also rebuilds the newest indexable
 * own-source event already in the list, giving it the total as its index.
 */
#include "etm40.decoder/ETM4EventCollection.h"

#include <cstdlib>

#include "analysisdata/TraceEvents.h"
#include "etm40.decoder/ETM4Log.h"

namespace ETM4_0 {
namespace {

constexpr int kEtmSourceType = 1;

}  // namespace

// Logs a different message for a null context than for missing internal data. It always returns
// false, so contextUsable can return its result.
bool reportUnusableContext(const ETM4_0DecoderContext* context) {
  if (!context)
    etmLog().Get("Invalid decoder context", vexaov::logERROR);
  else
    etmLog().Get("Invalid decoder context internal data", vexaov::logERROR);
  return false;
}

namespace {

// The kind selects the factory, and unknown kinds give nullptr. Kinds 6 and 7 use the event's own
// index, while the other kinds use the index argument. The ids are narrowed to 32-bit signed
// values.
std::shared_ptr<vexaov::TraceEvent> makeEvent(const ETM4_0DecoderContext& context, const TmpTraceEvent& e,
                                              std::uint64_t index, int key) {
  const auto& set = context.traceDataSet;
  const auto cfg = static_cast<std::int32_t>(e.configurationId);
  const auto src = static_cast<std::int32_t>(e.sourceId);
  const auto sw = static_cast<std::int32_t>(e.softwareContextId);
  const auto hw = static_cast<std::int32_t>(e.hardwareContextId);
  switch (e.kind) {
    case 1:
      return vexaov::createInfoEvent(set, cfg, src, sw, hw, e.timestamp, index, e.text, key);
    case 3:
      return vexaov::createErrorEvent(set, cfg, src, sw, hw, e.timestamp, index, e.errorType, e.errorCode, e.errorText);
    case 6:
      return vexaov::createAsmLinearProgramTraceEvent(set, cfg, src, sw, hw, e.timestamp, e.index, e.startAddress, 0,
                                                      e.execHistory, key);
    case 7:
      return vexaov::createAsmBranchEvent(set, cfg, src, sw, hw, e.timestamp, e.index, e.startAddress, e.endAddress, 0,
                                          e.targetAddress, 0, e.execHistory, key);
    case 8:
      return vexaov::createSoftwareContextEvent(set, cfg, src, sw, hw, e.timestamp, index, sw);
    case 9:
      return vexaov::createAsmDataAddressEvent(set, cfg, src, sw, hw, e.timestamp, index, e.dataAddress, e.bigEndian,
                                               e.dataIndex, static_cast<int>(e.dataWord), key, e.text);
    case 10:
      return vexaov::createAsmDataValueEvent(set, cfg, src, sw, hw, e.timestamp, index, e.dataValue,
                                             static_cast<int>(e.dataWord), e.text);
    default:
      return nullptr;
  }
}

// The suppressed flag stops putTraceEventInVector from emitting the same pending event twice.
// Resetting the exec history keeps the next event from starting with stale history.
void handOver(TmpTraceEvent& e) {
  e.suppressed = true;
  // The same as clear, without a call: every hand-over does it.
  e.execHistory = vexaov::ExecHistory();
}

// The key a key text shows (all 32 bits, as the event stored it); `none` for an empty text.
int keyOf(const std::string& text, int none) {
  // strtoul reads decimal, and non-numeric text gives 0. The value passes through 32 bits, so a
  // text of 4294967295 comes back as -1.
  return text.empty() ? none : static_cast<int>(static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 10)));
}

// A copy of an event of this decoder with a new index; empty for the kinds that cannot carry one.
std::shared_ptr<vexaov::TraceEvent> withIndex(const std::shared_ptr<vexaov::TraceEvent>& event, std::uint64_t index) {
  // The event is rebuilt through the factory of the first type it casts to. Keys are recovered
  // from their text form: info and program-trace kinds default to -1, data kinds to 0.
  const auto set = event->getTraceDataSet();
  const int cfg = event->getTraceConfigurationId(), src = event->getTraceSourceId();
  const int sw = event->getSoftwareContextId(), hw = event->getHardwareContextId();
  const std::uint64_t& ts = event->getTimestamp();
  if (auto info = std::dynamic_pointer_cast<vexaov::InfoEvent>(event))
    return vexaov::createInfoEvent(set, cfg, src, sw, hw, ts, index, info->getText(), keyOf(info->getRightHandKey(), -1));
  if (auto custom = std::dynamic_pointer_cast<vexaov::CustomEvent>(event))
    return vexaov::createCustomEvent(set, cfg, src, sw, hw, ts, index, custom->getValues(), custom->getName());
  if (auto linear = std::dynamic_pointer_cast<vexaov::AsmLinearProgramTraceEvent>(event))
    return vexaov::createAsmLinearProgramTraceEvent(set, cfg, src, sw, hw, ts, index, linear->getAddress(),
                                                    linear->getImageIndex(), linear->getExecHistory(),
                                                    keyOf(linear->getRightHandKey(), -1));
  if (auto branch = std::dynamic_pointer_cast<vexaov::AsmBranchEvent>(event))
    return vexaov::createAsmBranchEvent(set, cfg, src, sw, hw, ts, index, branch->getAddress(),
                                        branch->getSourceAddress(), branch->getSourceImageIndex(),
                                        branch->getTargetAddress(), branch->getTargetImageIndex(),
                                        branch->getExecHistory(), keyOf(branch->getRightHandKey(), -1));
  if (auto address = std::dynamic_pointer_cast<vexaov::AsmDataAddressEvent>(event))
    return vexaov::createAsmDataAddressEvent(set, cfg, src, sw, hw, ts, index, address->getAddress(),
                                             address->isBigEndian(), address->getElementIndex(),
                                             keyOf(address->getLeftHandKey(), 0), keyOf(address->getRightHandKey(), 0),
                                             address->getText());
  if (auto value = std::dynamic_pointer_cast<vexaov::AsmDataValueEvent>(event))
    return vexaov::createAsmDataValueEvent(set, cfg, src, sw, hw, ts, index, value->getValue(),
                                           keyOf(value->getLeftHandKey(), 0), value->getText());
  return nullptr;
}

// A source counts as this decoder's only if it exists and has the ETM source type.
bool isOwnSource(const vexaov::TraceDataSet& set, std::uint32_t sourceId) {
  auto source = set.getTraceSource(sourceId);
  return source && source->getType() == kEtmSourceType;
}

}  // namespace

void putTraceEventInVector(ETM4_0DecoderContext* context, EventList& events) {
  if (!contextUsable(context)) return;
  if (!context->traceDataSet) {
    etmLog().Get("[putTraceEventInVector] Invalid TraceDataSet", vexaov::logERROR);
    return;
  }
  TmpTraceEvent& e = *context->tmpEvent;
  // Events are dropped, with an error logged, when their source id is not found in the data set.
  const vexaov::TraceSource* source = context->dataSetMemo.source(context->traceDataSet, e.sourceId);
  if (!source) {
    etmLog().Get("[putTraceEventInVector] Invalid TraceSource", vexaov::logERROR);
    return;
  }
  if (!e.suppressed) {
    // Sources of other types get index 0 here.
    const std::uint64_t index = source->getType() == kEtmSourceType ? e.index : 0;
    if (auto event = makeEvent(*context, e, index, e.key)) {
      events.push_back(std::move(event));
      handOver(e);
    } else if (e.kind != 0 && etmDebug()) {
      etmLog().Get("ERROR in put TraceEvent to vector", vexaov::logDEBUG);
    }
  }
  // While a branch target is awaited, the branch event stays pending so that its target can still
  // be filled in.
  if (context->waitingForTarget) return;
  TmpTraceEvent& branch = *context->tmpBranchEvent;
  if (branch.kind == 7 && !branch.suppressed) {
    // The branch event uses the non-branch event's key.
    events.push_back(makeEvent(*context, branch, branch.index, e.key));
    handOver(branch);
  } else if (branch.kind != 0 && branch.kind != 7 && etmDebug()) {
    etmLog().Get("ERROR in put TraceEvent to vector - branch", vexaov::logDEBUG);
  }
}

// Example: raw values 100, 150, 120 and 130 give totals 0, 50, 50 and 60. A value that did not
// grow adds nothing, but it becomes the new base.
void advanceTimestamp(std::uint64_t raw, ETM4_0DecoderContext& context) {
  if (context.firstTimestamp) {
    context.timestampTotal = 0;
    context.firstTimestamp = false;
  } else if (raw > context.lastRawTimestamp) {
    context.timestampTotal += raw - context.lastRawTimestamp;
  }
  context.lastRawTimestamp = raw;
}

void addTimestampToETMTraceEvent(std::uint64_t total, ETM4_0DecoderContext* context, EventList& events) {
  if (!contextUsable(context)) return;
  if (!context->traceDataSet) {
    etmLog().Get("[addTimestampToETMTraceEvent] Invalid TraceDataSet", vexaov::logERROR);
    return;
  }
  const auto& set = *context->traceDataSet;
  auto source = set.getTraceSource(context->tmpEvent->sourceId);
  if (!source) {
    etmLog().Get("[addTimestampToETMTraceEvent] Invalid TraceSource", vexaov::logERROR);
    return;
  }
  if (source->getType() != kEtmSourceType) {
    if (etmDebug())
      etmLog().Get("^^^^^^^^^^^^^ TIMESTAMP for ETM found but current tmpEvent is not an ETM event ~~~~~~~~",
                   vexaov::logDEBUG);
    constexpr std::uint64_t kIndexable = vexaov::EventKind::Custom | vexaov::EventKind::Info |
                                         vexaov::EventKind::AsmLinear | vexaov::EventKind::AsmBranch |
                                         vexaov::EventKind::DataTrace;
    // Scans newest first and skips null events, events of other sources, and kinds outside
    // kIndexable. Only the first event that withIndex can copy is replaced.
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
      if (!*it || !isOwnSource(set, static_cast<std::uint32_t>((*it)->getTraceSourceId()))) continue;
      if (((*it)->getKindMask() & kIndexable) == 0) continue;
      if (auto copy = withIndex(*it, total)) {
        *it = std::move(copy);
        break;
      }
    }
  }
  // Both pending events take the total before they are put. The branch event keeps it even if it
  // stays pending.
  context->tmpEvent->index = total;
  context->tmpBranchEvent->index = total;
  putTraceEventInVector(context, events);
}

}  // namespace ETM4_0
