/*
 * Turns a stream of trace events into call statistics per trace source and software context, and
 * at the end writes the call-tree and profile reports. Program and change-of-flow events feed each
 * history instruction through prepareAndProcessInstruction. That function holds back a conditional
 * return until the next address decides whether it was taken, then processInstruction turns time
 * and metric deltas into a cost for HPStatistics. Context-switch events change the active context
 * of their source, and sources are created on their first event. processingFinished settles
 * waiting returns, marks the max stacks, unwinds every context and then saves both reports.
 */
#include "processors/HierarchicalProcessor.h"

#include <algorithm>

#include "processors/HPSerializer.h"
#include "processors/ReportNames.h"

namespace vexaov {

namespace {

// Callers test isEnabled(logTRACE) first, so the message is logged only when tracing is on.
void traceLine(const char* text) { hierarchicalProcessorLog().Get(text, logTRACE); }

constexpr const char* kStartInstruction =
    "[processAsmTraceEvent][CORE_PROCESS_INSTRUCTION_HIERARCHICAL_PROFILER]: Start processing";
constexpr const char* kStopInstruction =
    "[processAsmTraceEvent][CORE_PROCESS_INSTRUCTION_HIERARCHICAL_PROFILER]: Stop processing";

}  // namespace

// The statistics and the provider log through the shared Messages object, which the processor owns
// through a unique_ptr, so its address stays fixed.
HierarchicalProcessor::CoreContext::CoreContext(std::uint32_t id, Messages* messages)
    : SoftwareContext(static_cast<std::int32_t>(id)),
      m_Statistics(&messages->statistics),
      m_Elapsed(makePerfValue()),
      m_TotalExclusive(makePerfValue()),
      m_Messages(messages) {}

// One provider per context, built from the event's source and context ids, and handed to the
// statistics so their symbol lookups work.
void HierarchicalProcessor::CoreContext::createInstructionProvider(std::shared_ptr<TraceConfiguration> configuration,
                                                                   const TraceEvent& event) {
  m_InstructionProvider = std::make_shared<InstructionProvider>(std::move(configuration),
                                                                static_cast<std::uint32_t>(event.getTraceSourceId()),
                                                                event.getSoftwareContextId(), &m_Messages->processor);
  m_Statistics.setInstructionProvider(m_InstructionProvider);
}

HierarchicalProcessor::InternalData::InternalData(std::string name, Messages* messages)
    : ExecutionUnit<CoreContext>(std::move(name)), m_Messages(messages) {}

std::shared_ptr<HierarchicalProcessor::CoreContext> HierarchicalProcessor::InternalData::createContext(
    std::uint32_t contextId) {
  return std::make_shared<CoreContext>(contextId, m_Messages);
}

// True once any context of the source has a provider; used to detect the source's first provider.
bool HierarchicalProcessor::InternalData::hasInstructionProvider() const {
  for (const auto& entry : m_Contexts) {
    if (entry.second->m_InstructionProvider) return true;
  }
  return false;
}

// Copies the contexts and sorts them by ascending id, so contexts are finished in id order.
std::vector<std::shared_ptr<HierarchicalProcessor::CoreContext>> HierarchicalProcessor::InternalData::contextsById()
    const {
  std::vector<std::pair<std::uint32_t, std::shared_ptr<CoreContext>>> byId(m_Contexts.begin(), m_Contexts.end());
  std::sort(byId.begin(), byId.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::shared_ptr<CoreContext>> result;
  result.reserve(byId.size());
  for (auto& entry : byId) result.push_back(std::move(entry.second));
  return result;
}

HierarchicalProcessor::HierarchicalProcessor(std::string outputPath, TraceGeneratorTimestamps timestampSources,
                                             int osKind)
    : m_OutputPath(std::move(outputPath)),
      m_OsKind(osKind),
      m_TimestampSources(std::move(timestampSources)),
      m_Messages(std::make_unique<Messages>()) {}

// Null events are ignored. Change of flow is tested first, so such an event never reaches the
// program branch, and a failed cast drops the event without a message.
void HierarchicalProcessor::processTraceEvent(std::shared_ptr<TraceEvent> event) {
  if (!event) return;
  const std::uint64_t kind = event->getKindMask();
  if (isChangeOfFlowEvent(kind)) {
    if (auto* changeOfFlow = dynamic_cast<AsmCOFProgramTraceEvent*>(event.get())) {
      processAsmTraceEvent(event, kind, *changeOfFlow, changeOfFlow);
    }
  } else if (isProgramEvent(kind)) {
    if (auto* program = dynamic_cast<AsmProgramTraceEvent*>(event.get())) {
      processAsmTraceEvent(event, kind, *program, nullptr);
    }
  } else if (isSoftwareContextSwitch(kind)) {
    processContextEvent(*event);
  }
}

// Names the unit from the source name, adds the event's context, and stores the unit under the
// source id.
std::shared_ptr<HierarchicalProcessor::InternalData> HierarchicalProcessor::createInternalData(
    std::uint32_t sourceId, const std::string& sourceName, std::int32_t contextId) {
  auto data = std::make_shared<InternalData>(coverageSourceName(sourceName), m_Messages.get());
  data->addContext(static_cast<std::uint32_t>(contextId));
  m_Sources[sourceId] = data;
  return data;
}

// Known sources come from the map. A source absent from the event's data set is logged once per
// id, through the set insert, and its events are dropped.
HierarchicalProcessor::InternalData* HierarchicalProcessor::sourceFor(const TraceEvent& event) {
  const auto sourceId = static_cast<std::uint32_t>(event.getTraceSourceId());
  const auto found = m_Sources.find(sourceId);
  if (found != m_Sources.end()) return found->second.get();
  const std::shared_ptr<TraceSource> source = event.getTraceSource();
  if (!source) {
    if (m_MissingSources.insert(sourceId).second) {
      hierarchicalProcessorLog().Get(
          "[HierarchicalProcessor] Trace source not in the event's data set, its events are skipped : " +
              std::to_string(sourceId),
          logERROR);
    }
    return nullptr;
  }
  return createInternalData(sourceId, source->getName(), event.getSoftwareContextId()).get();
}

void HierarchicalProcessor::processAsmTraceEvent(const std::shared_ptr<TraceEvent>& event, std::uint64_t kind,
                                                 AsmProgramTraceEvent& program,
                                                 const AsmCOFProgramTraceEvent* changeOfFlow) {
  const bool isChangeOfFlow = changeOfFlow != nullptr;
  const std::uint64_t cofSourceAddress = isChangeOfFlow ? changeOfFlow->getSourceAddress() : 0;
  const bool trace = hierarchicalProcessorLog().isEnabled(logTRACE);
  if (trace) traceLine("[processAsmTraceEvent][HierarchicalProcessor]: Start processing");
  InternalData* source = sourceFor(*event);
  if (!source) return;
  const auto timestampEntry = m_TimestampSources.find(static_cast<std::uint32_t>(event->getTraceSourceId()));
  // Without a true entry for the source, time is the running instruction count.
  const bool timestamps = timestampEntry != m_TimestampSources.end() && timestampEntry->second;

  CoreContext& context = *source->activeContext();
  // Must precede the samples, so that the statistics' cached view belongs to this event.
  context.m_Statistics.beginEvent(event.get(), kind, changeOfFlow);
  // Only when no context of the source has a provider yet are the source's count, last time and
  // metrics reset.
  if (!context.m_InstructionProvider) {
    if (!source->hasInstructionProvider()) {
      source->m_InstructionCount = 0;
      source->m_LastTime = 0;
      source->m_LastMetrics = makePerfMetrics();
    }
    context.createInstructionProvider(event->getTraceConfiguration(), *event);
  }

  // Source time to context time: the time the context spent switched out does not count. A time below that
  // offset is logged and taken as 0: wrapped round it would charge one instruction nearly 2^64 and leave the source
  // unable to attribute time afterwards.
  const auto contextTime = [&](std::uint64_t t) -> std::uint64_t {
    if (t >= context.m_InactiveTime) return t - context.m_InactiveTime;
    if (hierarchicalProcessorLog().isEnabled(logERROR)) {
      m_Messages->processor.write("Negative context timestamp : ",
                                  std::to_string(t) + " - " + std::to_string(context.m_InactiveTime) + "\n", logERROR);
    }
    return 0;
  };

  // Records whether the change of flow's source address appeared in the instruction history.
  bool seen = false;
  for (const std::shared_ptr<AsmInstructionInfo>& instruction : program.getExecHistInstInfo()) {
    ++source->m_InstructionCount;
    const std::uint64_t address = instruction->getRuntimeAddress();
    // The count advances even with timestamps, so it always reflects the instructions fed so far.
    const std::uint64_t t = contextTime(timestamps ? instruction->getHistoryValue() : source->m_InstructionCount);
    if (isChangeOfFlow && address == cofSourceAddress) seen = true;
    if (trace) traceLine(kStartInstruction);
    prepareAndProcessInstruction(address, instruction->getMetrics(), t, event, *source);
    if (trace) traceLine(kStopInstruction);
  }
  if (isChangeOfFlow && !seen) {
    // The source instruction of the change of flow is missing from the history. Counted in instructions it is one
    // more instruction; with timestamps it takes the event's index.
    std::uint64_t t = event->getIndex();
    if (!timestamps) t = contextTime(++source->m_InstructionCount);
    if (trace) traceLine(kStartInstruction);
    prepareAndProcessInstruction(cofSourceAddress, nullptr, t, event, *source);
    if (trace) traceLine(kStopInstruction);
  }
  if (trace) traceLine("[processAsmTraceEvent][ALL_CORE_PROCESS_INSTRUCTION]: Stop processing");
}

void HierarchicalProcessor::prepareAndProcessInstruction(std::uint64_t address,
                                                         const std::shared_ptr<MetricsInfo>& metrics,
                                                         std::uint64_t time, const std::shared_ptr<TraceEvent>& event,
                                                         InternalData& source) {
  CoreContext& context = *source.activeContext();
  InstructionSample sample = context.m_InstructionProvider
                                 ? context.m_InstructionProvider->sampleAt(address, event.get())
                                 : InstructionSample();
  // The event and metrics are held by shared_ptr, so they stay alive until the return is resolved.
  // A return already waiting is settled by this address first.
  if (sample.kind == InstructionSampleKind::ConditionalReturn) {
    // Whether it was taken shows only in the next instruction; one still waiting is settled by this address.
    if (!context.m_PendingReturn.done) resolvePendingReturn(source, context, &address);
    context.m_PendingReturn = PendingReturn{false, address, metrics, time, event};
    return;
  }
  // Settling the waiting return before this instruction keeps the samples in program order.
  if (!context.m_PendingReturn.done) resolvePendingReturn(source, context, &address);
  processInstruction(sample, metrics, time, event.get(), source, context);
}

// For example, a held return at 0x100 followed by 0x104 of size 4 gives 0x100, not above 0x100, so
// it stays Plain; a next instruction at 0x200 gives 0x1FC, so it becomes Return. With no next
// address it stays Plain.
void HierarchicalProcessor::resolvePendingReturn(InternalData& source, CoreContext& context,
                                                 const std::uint64_t* nextAddress) {
  PendingReturn held = std::move(context.m_PendingReturn);
  context.m_PendingReturn = PendingReturn();
  const InstructionProvider* provider = context.m_InstructionProvider.get();
  InstructionSample sample = provider ? provider->sampleAt(held.address, held.event.get()) : InstructionSample();
  sample.kind = InstructionSampleKind::Plain;
  if (nextAddress && provider) {
    // Taken when the next instruction is not the one after it (nor one below it).
    const std::uint64_t size = provider->getInstructionSize(*nextAddress);
    if (*nextAddress - size > held.address) sample.kind = InstructionSampleKind::Return;
  }
  processInstruction(sample, held.metrics, held.time, held.event.get(), source, context);
}

void HierarchicalProcessor::processInstruction(InstructionSample& sample, const std::shared_ptr<MetricsInfo>& metrics,
                                               std::uint64_t time, TraceEvent* event, InternalData& source,
                                               CoreContext& context) {
  static const PerfMetrics kNoMetrics;
  const PerfMetrics& m = metrics ? metrics->m_Metrics : kNoMetrics;
  // Metric kinds are taken from the first instruction's metrics only. Metrics are tracked when any
  // of the kinds 'd', 'e', 'f', 'o' or 'p' is marked.
  if (source.m_FirstInstruction) {
    source.m_FirstInstruction = false;
    source.m_MetricCount = 1;
    source.m_MetricKinds = collectMetricKinds(m, source.m_MetricCount);
    source.m_MetricsTracked = false;
    for (char kind : {'d', 'e', 'f', 'o', 'p'}) source.m_MetricsTracked |= isMarked(source.m_MetricKinds, kind);
  }
  sample.event = event;
  // An all-ones last time takes this time and these metrics as the baseline, so the instruction
  // costs 0.
  if (source.m_LastTime == ~std::uint64_t(0)) {
    source.m_LastTime = time;
    source.m_LastMetrics = m;
  }
  HPStatistics& statistics = context.m_Statistics;
  statistics.setMetricsTracked(source.m_MetricsTracked);
  // Only a later time charges cost. For example, last 100 and time 130 cost 30; a following 120
  // costs 0 and leaves the last time at 130.
  const bool advances = time > source.m_LastTime;
  if (advances) {
    sample.cost.time = time - source.m_LastTime;
    context.m_Elapsed.time += sample.cost.time;
    sample.cost.metrics.clear();
    if (source.m_MetricsTracked) {
      const MetricKinds& kinds = source.m_MetricKinds;
      // 'p' and 'o' use the difference from the last metrics, while 'e', 'd' and 'f' use the
      // current metrics as they are. With kinds of both groups marked, the sample keeps the
      // current metrics and elapsed adds both.
      if (isMarked(kinds, 'p') || isMarked(kinds, 'o')) {
        sample.cost.metrics = mergePerfMetrics(m, source.m_LastMetrics, 0, Subtract);
        context.m_Elapsed.metrics = mergePerfMetrics(context.m_Elapsed.metrics, sample.cost.metrics, 0, Add);
      }
      if (isMarked(kinds, 'e') || isMarked(kinds, 'd') || isMarked(kinds, 'f')) {
        sample.cost.metrics = m;
        context.m_Elapsed.metrics = mergePerfMetrics(context.m_Elapsed.metrics, m, 0, Add);
      }
    }
  } else {
    sample.cost = statistics.fresh();
  }
  statistics.processInstruction(sample);
  if (advances) {
    source.m_LastTime = time;
    if (!m.empty() || !source.m_LastMetrics.empty()) source.m_LastMetrics = m;
  }
}

// Nothing happens unless switchContext accepts the switch. The active context then takes its name
// from the data set's context of that id, when there is one.
void HierarchicalProcessor::processContextEvent(TraceEvent& event) {
  InternalData* source = sourceFor(event);
  if (!source) return;
  const std::int32_t contextId = event.getSoftwareContextId();
  if (!source->switchContext(static_cast<std::uint32_t>(contextId), event.getIndex())) return;
  if (const std::shared_ptr<TraceDataSet> dataSet = event.getTraceDataSet()) {
    if (const std::shared_ptr<TraceSoftwareContext> named =
            dataSet->getSoftwareContext(static_cast<std::uint32_t>(contextId))) {
      source->activeContext()->m_Name = named->getName();
    }
  }
}

void HierarchicalProcessor::processingFinished() {
  for (const auto& entry : m_Sources) {
    // Marking the max stacks before unwinding uses the deepest nodes recorded while entering.
    // Unwinding then closes every open frame so that the records are complete before serialising.
    for (const std::shared_ptr<CoreContext>& context : entry.second->contextsById()) {
      // A conditional return still waiting at the end: nothing followed it, so it was not taken.
      if (!context->m_PendingReturn.done) resolvePendingReturn(*entry.second, *context, nullptr);
      context->m_Statistics.markMaxStacks();
      context->m_Statistics.unwindAll();
    }
  }
  // The .calltree report is written before .perf, and both message logs are finished only after
  // the reports.
  HPCallSerializer(m_Sources, m_OsKind).save(reportFileName(m_OutputPath, ".calltree"));
  HPPerfSerializer(m_Sources, m_OsKind).save(reportFileName(m_OutputPath, ".perf"));
  m_Messages->processor.finish();
  m_Messages->statistics.finish();
}

}  // namespace vexaov
