/*
 * Routes trace events into per-source coverage models and writes the report when input ends.
 * processTraceEvent sorts each event by its kind mask: program and change-of-flow events go to
 * handleInstructions, and software context switches go to handleContextSwitch. Both of these find
 * or create the event's CCSource through getSource, which keeps one source per id in m_Sources.
 * handleInstructions hands each executed address to CCSource::processAddress, which advances the
 * source's time and passes the instruction to a CCContext, binding an executable to it first if it
 * has none. processingFinished completes every source's contexts, then CCSerializer writes the
 * report, and the shared CCMessages are finished last.
 */
#include "processors/CodeCoverageProcessor.h"

#include "processors/CCSerializer.h"
#include "processors/ReportNames.h"

namespace vexaov {

namespace {

// Paired start and stop texts bracket the whole event (ALL_CORE) and each single instruction
// (CRITICAL_CODE), so the trace log shows both spans.
constexpr const char* kAllStart = "[PerformanceMetrics][ALL_CORE_PROCESS_INSTRUCTION]: Start processing";
constexpr const char* kAllStop = "[PerformanceMetrics][ALL_CORE_PROCESS_INSTRUCTION]: Stop processing";
constexpr const char* kOneStart = "[PerformanceMetrics][CORE_PROCESS_INSTRUCTION_CRITICAL_CODE]: Start processing";
constexpr const char* kOneStop = "[PerformanceMetrics][CORE_PROCESS_INSTRUCTION_CRITICAL_CODE]: Stop processing";

// Timing marks, written only with the channel at TRACE (decided once per event).
inline void mark(bool enabled, const char* text) {
  if (enabled) codeCoverageLog().Get(text, logTRACE);
}

// Passed for instructions without metrics, so processAddress always receives a reference to a live
// object.
const PerfMetrics kNoMetrics;

// The program event behind an event, found by its class's own overload: a dynamic cast per event costs more than
// the instructions of a short event.
class ProgramEventOf : public TraceEventVisitor {
 public:
  // Both stay null when the event resolves to a non-program overload or only to the base
  // TraceEvent one; processTraceEvent takes a null program as its cue to fall back to
  // dynamic_cast.
  AsmProgramTraceEvent* program = nullptr;
  AsmCOFProgramTraceEvent* changeOfFlow = nullptr;

  void visit(AsmInterruptEvent& event) override { flow(event); }
  void visit(AsmBranchEvent& event) override { flow(event); }
  void visit(AsmFunctionReturnEvent& event) override { flow(event); }
  void visit(AsmFunctionCallEvent& event) override { flow(event); }
  void visit(AsmCOFProgramTraceEvent& event) override { flow(event); }
  void visit(AsmLinearProgramTraceEvent& event) override { program = &event; }
  void visit(InfoEvent&) override {}
  void visit(ErrorEvent&) override {}
  void visit(CustomEvent&) override {}
  void visit(SignalEvent&) override {}
  void visit(SoftwareContextEvent&) override {}
  void visit(HardwareContextEvent&) override {}
  void visit(ContextEvent&) override {}
  void visit(AsmDataValueEvent&) override {}
  void visit(AsmDataAddressEvent&) override {}
  void visit(AsmDataWriteEvent&) override {}
  void visit(AsmDataReadEvent&) override {}
  void visit(AsmDataTraceEvent&) override {}
  void visit(TraceEvent&) override {}

 private:
  // A change-of-flow event is also a program event, so both pointers are set to the same object.
  void flow(AsmCOFProgramTraceEvent& event) {
    program = &event;
    changeOfFlow = &event;
  }
};

}  // namespace

// The first context is created through addContext, which makes a new context active, so a fresh
// source starts with an active context.
CCSource::CCSource(std::string name, std::uint32_t contextId, std::shared_ptr<CCMessages> messages)
    : ExecutionUnit<CCContext>(std::move(name)), m_Messages(std::move(messages)) {
  addContext(contextId);
}

std::shared_ptr<CCContext> CCSource::createContext(std::uint32_t contextId) {
  // The unsigned id is cast to the signed id type CCContext takes.
  return std::make_shared<CCContext>(static_cast<std::int32_t>(contextId), m_Messages);
}

template <typename FindExecutable>
void CCSource::processAddress(FindExecutable findExecutable, std::uint64_t address, std::uint64_t historyValue,
                              const PerfMetrics& metrics, const std::shared_ptr<CCContext>& context,
                              const TraceEvent& event) {
  // With timestamps the time is the instruction's history value; without them it is a running
  // count that goes up by one per instruction. Time advances even when the context turns out to be
  // missing below.
  if (m_HasTimestamps) {
    m_Time = historyValue;
  } else {
    ++m_Time;
  }
  if (!context) {
    if (m_Messages) {
      m_Messages->source.write("[CCSource::processAddress] Invalid context", logERROR);
    } else {
      ccSourceLog().Get("[CCSource::processAddress] Invalid context", logERROR);
    }
    return;
  }
  // findExecutable is called only while the context has no executable bound, so a bound context
  // costs no configuration lookup per instruction.
  if (!context->m_Executable) context->bindExecutable(findExecutable());
  context->processInstruction(address, m_Time, metrics, event);
}

bool CCSource::isUsingMetrics() const {
  // True as soon as any context reports metrics; null contexts are logged and skipped.
  for (const auto& entry : m_Contexts) {
    if (!entry.second) {
      ccSourceLog().Get("[CCSource::isUsingMetrics] Invalid context", logERROR);
      continue;
    }
    if (entry.second->isUsingMetrics()) return true;
  }
  return false;
}

void CCSource::processingFinished(bool bigExecutable) {
  for (const auto& entry : m_Contexts) {
    if (!entry.second) {
      ccSourceLog().Get("[CCSource::processingFinished] Invalid context", logERROR);
      continue;
    }
    entry.second->processingFinished(bigExecutable);
  }
}

CodeCoverageProcessor::CodeCoverageProcessor(const std::string& outputPath, const TraceGeneratorTimestamps& timestamps,
                                             int osKind)
    : m_ReportName(reportFileName(outputPath, ".flatprofiler")),
      m_OsKind(osKind),
      m_TimestampSources(timestamps),
      m_Messages(std::make_shared<CCMessages>()) {
  // A load factor of 1.0 allows on average one source per bucket before the map rehashes.
  m_Sources.max_load_factor(1.0f);
}

std::shared_ptr<CCSource> CodeCoverageProcessor::getSource(std::uint32_t sourceId, std::uint32_t contextId,
                                                           TraceEvent& event) {
  // An existing source is returned without looking at the event, so contextId only matters the
  // first time a source id is seen.
  const auto found = m_Sources.find(sourceId);
  if (found != m_Sources.end()) return found->second;
  const std::shared_ptr<TraceSource> record = event.getTraceSource();
  if (!record) {
    // set::insert reports true only for a new id, so each missing source is logged once, however
    // many of its events arrive.
    if (m_MissingSources.insert(sourceId).second) {
      codeCoverageLog().Get(
          "[CodeCoverageProcessor] Trace source not in the event's data set, its events are skipped : " +
              std::to_string(sourceId),
          logERROR);
    }
    return nullptr;
  }
  auto source = std::make_shared<CCSource>(coverageSourceName(record->getName()), contextId, m_Messages);
  const auto timestamps = m_TimestampSources.find(sourceId);
  // A source id absent from the timestamp table counts as having no timestamps.
  source->m_HasTimestamps = timestamps != m_TimestampSources.end() && timestamps->second;
  m_Sources.emplace(sourceId, source);
  return source;
}

void CodeCoverageProcessor::processTraceEvent(std::shared_ptr<TraceEvent> event) {
  if (!event) return;
  const std::uint64_t kind = event->getKindMask();
  // The visitor finds the concrete type in one virtual call: a branch event lands in flow() and
  // sets both pointers, and a linear event sets only program.
  if (isChangeOfFlowEvent(kind) || isLinearProgramEvent(kind)) {
    ProgramEventOf of;
    event->accept(of);
    if (!of.program) {
      // A class without an overload of its own: the slow way.
      of.changeOfFlow = dynamic_cast<AsmCOFProgramTraceEvent*>(event.get());
      of.program = dynamic_cast<AsmProgramTraceEvent*>(event.get());
    }
    // A change-of-flow event is handled only when it resolves to AsmCOFProgramTraceEvent;
    // otherwise nothing is counted for it, even if program was set.
    if (isChangeOfFlowEvent(kind)) {
      if (of.changeOfFlow) handleInstructions(*of.changeOfFlow, true, of.changeOfFlow->getSourceAddress());
    } else if (of.program) {
      handleInstructions(*of.program, false, 0);
    }
  } else if (isSoftwareContextSwitch(kind)) {
    handleContextSwitch(*event);
  }
}

void CodeCoverageProcessor::handleContextSwitch(TraceEvent& event) {
  const auto sourceId = static_cast<std::uint32_t>(event.getTraceSourceId());
  const auto contextId = static_cast<std::uint32_t>(event.getSoftwareContextId());
  const std::shared_ptr<CCSource> source = getSource(sourceId, contextId, event);
  if (!source) {
    m_Messages->processor.write("Unable to get / create a code coverage source for ID : ", std::to_string(sourceId),
                                logERROR);
    return;
  }
  // Only a context created by this switch gets its name and executable set here; switching back to
  // a known context keeps what it already had.
  if (!source->switchContext(contextId, event.getIndex())) return;
  const std::shared_ptr<CCContext>& context = source->activeContext();
  if (const TraceDataSetPtr dataSet = event.getTraceDataSet()) {
    if (const auto software = dataSet->getSoftwareContext(contextId)) context->m_Name = software->getName();
  }
  const std::shared_ptr<TraceConfiguration> configuration = event.getTraceConfiguration();
  // The executable is looked up at address 0 for the source and context key; without a
  // configuration, null is passed.
  context->bindExecutable(configuration ? configuration->getExec(ExecKey(sourceId, contextId), 0) : nullptr);
}

void CodeCoverageProcessor::handleInstructions(AsmProgramTraceEvent& event, bool changeOfFlow,
                                               std::uint64_t branchSource) {
  // The TRACE level is checked once per event rather than at every mark.
  const bool marks = codeCoverageLog().isEnabled(logTRACE);
  mark(marks, kAllStart);
  const auto sourceId = static_cast<std::uint32_t>(event.getTraceSourceId());
  const auto contextId = static_cast<std::uint32_t>(event.getSoftwareContextId());
  const std::shared_ptr<CCSource> source = getSource(sourceId, contextId, event);
  if (!source) {
    m_Messages->processor.write("Unable to get / create a CCSource for source ID : ", std::to_string(sourceId),
                                logERROR);
    return;
  }
  // A new context becomes active, but an existing one is not activated, so instructions go to
  // whichever context is active, which need not be contextId's.
  source->addContext(contextId);
  const std::shared_ptr<CCContext> context = source->activeContext();
  if (!context) {
    m_Messages->processor.write("Unable to get / create a CCContext for contextID : ", std::to_string(contextId),
                                logERROR);
  }
  const std::shared_ptr<TraceConfiguration> configuration = event.getTraceConfiguration();
  const ExecKey key(sourceId, contextId);
  // A change-of-flow event's instructions all belong to the executable of its source address.
  const auto executableAt = [&](std::uint64_t address) {
    return [&configuration, &key, address]() {
      return configuration ? configuration->getExec(key, address) : nullptr;
    };
  };
  bool sawBranchSource = false;
  // The history value is read only when it is the time, the metrics only when the history records any: both
  // are asked of every instruction otherwise.
  const bool anyMetrics = event.getExecHistory().getMetricsList() != nullptr;
  for (const std::shared_ptr<AsmInstructionInfo>& info : event.getExecHistInstInfo()) {
    const std::uint64_t address = info->getRuntimeAddress();
    // Records whether the branch source address appeared among the instructions, so that it is not
    // counted a second time below.
    sawBranchSource |= changeOfFlow && address == branchSource;
    mark(marks, kOneStart);
    const std::shared_ptr<MetricsInfo> metrics = anyMetrics ? info->getMetrics() : nullptr;
    source->processAddress(executableAt(changeOfFlow ? branchSource : address), address,
                           source->m_HasTimestamps ? info->getHistoryValue() : 0,
                           metrics ? metrics->m_Metrics : kNoMetrics, context, event);
    mark(marks, kOneStop);
  }
  // A branch source missing from the instruction list is counted once on its own, with the event
  // index as its history value and no metrics.
  if (changeOfFlow && !sawBranchSource) {
    mark(marks, kOneStart);
    source->processAddress(executableAt(branchSource), branchSource, event.getIndex(), kNoMetrics, context, event);
    mark(marks, kOneStop);
  }
  mark(marks, kAllStop);
}

bool CodeCoverageProcessor::isUsingMetrics() const {
  for (const auto& entry : m_Sources) {
    if (entry.second && entry.second->isUsingMetrics()) return true;
  }
  return false;
}

void CodeCoverageProcessor::processingFinished() {
  // Every context is completed before the serializer reads the sources.
  for (const auto& entry : m_Sources) entry.second->processingFinished(m_BigExecutables);
  // shared_from_this needs the processor to already be owned by a shared pointer; the inner block
  // destroys the serializer before the messages are finished.
  std::shared_ptr<CodeCoverageProcessor> self = shared_from_this();
  {
    CCSerializer serializer(m_ReportName, self);
    serializer.serialize();
  }
  m_Messages->finish();
}

}  // namespace vexaov
