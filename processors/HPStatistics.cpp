/*
 * Keeps a shadow call stack, a call tree and per-function records for one software context, fed
 * one classified instruction sample at a time. processInstruction first adjusts the sample from
 * its event: an interrupt or a return into a procedure entry becomes a call. It then reconciles
 * the stack with the sample's function, by leaving inlined frames, unwinding to a function already
 * open, or synthesizing a call. Last it dispatches on the kind to add self time, enterFunction or
 * leaveFunction. Tree nodes live in `nodes` and refer to each other by index, with node 0 the
 * root, and frames cache pointers into the std::map records, which stay valid across insertions.
 */
#include "processors/HPStatistics.h"

#include "processors/ITraceEventProcessor.h"
#include "processors/RepeatedMessageLog.h"

namespace vexaov {

// Function-local static, so every statistics object logs to one channel, created on first call.
Log& traceProfilerLog() {
  static Log log("vexaov.traceprofiler");
  return log;
}

namespace {

// Masks tested with isKindOf in processInstruction; an event can match more than one, so the order
// of the tests there decides its classification.
constexpr std::uint64_t kInterruptMask = 0x1160;
constexpr std::uint64_t kFunctionReturnMask = 0x560;
constexpr std::uint64_t kFunctionCallMask = 0x960;

// Null for a null event or a kind mask that is not a change of flow; the dynamic_cast also yields
// null when the event has another concrete type.
const AsmCOFProgramTraceEvent* changeOfFlowOf(const TraceEvent* event) {
  if (!event || !isChangeOfFlowEvent(event->getKindMask())) return nullptr;
  return dynamic_cast<const AsmCOFProgramTraceEvent*>(event);
}

// A missing procedure is not inlined, has no parent and starts nowhere.
bool isInlined(const ov_sym_service::Procedure& p) { return p && p->is_inlined(); }
// True only when the address is the procedure's first address, which the interrupt and return
// checks use to recognise jumps to an entry point.
bool startsAt(const ov_sym_service::Procedure& p, std::uint64_t address) { return p && p->get_address() == address; }

}  // namespace

// A stored time of 0 means unset, so the first nonzero time sets both min and max. For example,
// times 5, 3, 8 leave min 3 and max 8. Metrics are merged with Min and Max on every nonzero call,
// whether or not the time changed.
void PerfStats::recordMinMax(const PerfValue& v) {
  if (v.time == 0) return;
  if (min.time == 0 || min.time > v.time) min.time = v.time;
  min.metrics = mergePerfMetrics(min.metrics, v.metrics, 0, Min);
  if (max.time == 0 || max.time < v.time) max.time = v.time;
  max.metrics = mergePerfMetrics(max.metrics, v.metrics, 0, Max);
}

// Node 0 is the root with id 1, and later nodes take ids from nextNodeId, starting at 2.
// markMaxStacks stops before node 0, so the root carries both max-stack flags from here.
HPStatistics::HPStatistics(RepeatedMessageLog* messages) : m_Fresh(makePerfValue()), m_Messages(messages) {
  CallStat root;
  root.onMaxSizeStack = true;
  root.onMaxCallStack = true;
  root.id = 1;
  root.inclusive = root.exclusive = freshStats();
  nodes.push_back(std::move(root));
}

// No-op when the fresh value already has, or lacks, metrics as asked, which keeps the per-sample
// call cheap. Values built earlier keep whatever metrics they had.
void HPStatistics::setMetricsTracked(bool tracked) {
  if (tracked == !m_Fresh.metrics.empty()) return;
  m_Fresh.metrics = tracked ? makePerfMetrics() : PerfMetrics();
}

PerfStats HPStatistics::freshStats() const {
  PerfStats stats;
  stats.total = stats.min = stats.max = stats.avg = m_Fresh;
  return stats;
}

InstructionSample HPStatistics::emptySample() const {
  InstructionSample sample;
  sample.cost = m_Fresh;
  return sample;
}

// Lookup or create. The returned reference stays valid while other records are inserted, which is
// what lets StackFrame::record cache it.
PerfRecord& HPStatistics::recordOf(std::uint32_t functionId) {
  auto found = functions.find(functionId);
  if (found != functions.end()) return found->second;
  PerfRecord record;
  record.inclusive = record.exclusive = freshStats();
  record.calleeTime = m_Fresh;
  return functions.emplace(functionId, std::move(record)).first->second;
}

// Keyed by call site and callee, so one callee reached from two sites gets two pair records.
PerfRecord& HPStatistics::pairOf(PerfRecord& caller, std::uint64_t callSite, std::uint32_t calleeId) {
  const CallPairKey key(callSite, calleeId);
  auto found = caller.callPairs.find(key);
  if (found != caller.callPairs.end()) return found->second;
  PerfRecord record;
  record.inclusive = record.exclusive = freshStats();
  record.calleeTime = m_Fresh;
  return caller.callPairs.emplace(key, std::move(record)).first->second;
}

// Messages below the channel's enabled level are dropped. Without a RepeatedMessageLog, text and
// detail are concatenated and logged directly.
void HPStatistics::message(const char* text, const std::string& detail, TLogLevel level) {
  Log& log = traceProfilerLog();
  if (!log.isEnabled(level)) return;
  if (m_Messages) {
    m_Messages->write(text, detail, level);
  } else {
    log.Get(text + detail, level);
  }
}

// Without a provider every lookup yields an empty Procedure, which isInlined and startsAt treat as
// not inlined and starting nowhere.
ov_sym_service::Procedure HPStatistics::procedureById(std::uint32_t id) const {
  return provider ? provider->getProcedureById(id) : ov_sym_service::Procedure();
}

ov_sym_service::Procedure HPStatistics::procedureAt(std::uint64_t address) const {
  return provider ? provider->getProcedureAt(address) : ov_sym_service::Procedure();
}

// Id 0 is never reported as open, so a sample whose function is unknown never triggers an unwind
// to it.
bool HPStatistics::isOnStack(std::uint32_t functionId) const {
  if (functionId == 0) return false;
  const auto found = m_FunctionCounts.find(functionId);
  return found != m_FunctionCounts.end() && found->second != 0;
}

// Cached pointers are cleared because a frame copied back onto the stack (as in
// insertMissingCaller) must look its records up again. With A, B, A pushed, the third frame gets
// firstOfFunction false. The bottom frame's site is never counted and its firstOfSite is always
// false.
void HPStatistics::pushFrame(StackFrame frame) {
  frame.record = nullptr;
  frame.pairInCaller = nullptr;
  frame.firstOfFunction = m_FunctionCounts[frame.functionId]++ == 0;
  frame.firstOfSite = !stack.empty() && m_SiteCounts[frame.callSite]++ == 0;
  stack.push_back(std::move(frame));
}

// Mirrors pushFrame. The bottom frame's site was never counted, so it is decremented only while
// frames sit above it.
void HPStatistics::popFrame() {
  const StackFrame& top = stack.back();
  --m_FunctionCounts[top.functionId];
  if (stack.size() > 1) --m_SiteCounts[top.callSite];
  stack.pop_back();
}

void HPStatistics::clearStack() {
  stack.clear();
  m_FunctionCounts.clear();
  m_SiteCounts.clear();
}

// Recomputes only when the event pointer changes; beginEvent presets the cache, so samples of one
// event share one cast.
const HPStatistics::EventView& HPStatistics::viewOf(const TraceEvent* event) {
  if (event != m_LastEvent.event) {
    m_LastEvent.event = event;
    m_LastEvent.mask = event ? event->getKindMask() : 0;
    m_LastEvent.changeOfFlow = changeOfFlowOf(event);
  }
  return m_LastEvent;
}

void HPStatistics::processInstruction(InstructionSample& s) {
  // Past kMaxFrames the sample is dropped whole: no time is charged and the recent-event ring is
  // not advanced.
  if (stack.size() > kMaxFrames) return;
  const EventView& view = viewOf(s.event);
  const std::uint64_t mask = view.mask;
  const AsmCOFProgramTraceEvent* changeOfFlow = view.changeOfFlow;

  // An interrupt becomes a call whose callee is resolved below from the target. A source at a
  // procedure entry is remembered so that a return to it can be matched later.
  if (changeOfFlow && isKindOf(mask, kInterruptMask)) {
    s.kind = InstructionSampleKind::Call;
    s.calleeId = 0;
    const std::uint64_t source = changeOfFlow->getSourceAddress();
    if (source != ov_sym_service::kNoAddress && startsAt(procedureAt(source), source)) {
      interruptEntries.push_back(source);
    }
  }
  // A return to the latest remembered interrupt entry only closes that interrupt. A return to any
  // other procedure entry is treated as a call into it.
  if (changeOfFlow && isKindOf(mask, kFunctionReturnMask)) {
    const std::uint64_t target = changeOfFlow->getTargetAddress();
    if (target != ov_sym_service::kNoAddress && startsAt(procedureAt(target), target)) {
      if (!interruptEntries.empty() && interruptEntries.back() == target) {
        interruptEntries.pop_back();
      } else {
        s.kind = InstructionSampleKind::Call;  // a return into the entry of a procedure enters it
      }
    }
  }

  // The sample left the current node's function without a call or return that explains it.
  if (s.functionId != nodes[currentNode].callee) {
    const ov_sym_service::Procedure p = procedureById(s.functionId);
    const ov_sym_service::Procedure c = procedureById(nodes[currentNode].callee);
    // The current callee is inlined, and the new function is either an inlined sibling under the
    // same parent or that parent itself, so the inlined frame is left first.
    if (isInlined(c) && ((isInlined(p) && p->get_parent_id() == c->get_parent_id()) ||
                         (p && static_cast<std::int64_t>(p->get_id()) == c->get_parent_id()))) {
      leave();
    }
    // The function is already open lower down, so every frame above it is left as though each had
    // returned.
    if (s.functionId != 0 && isOnStack(s.functionId)) {
      leaveUntil(s.functionId);
    } else {
      // An inlined function whose parent is open unwinds to that parent, and the call into it is
      // then synthesized from there.
      if (isInlined(p) && isOnStack(static_cast<std::uint32_t>(p->get_parent_id()))) {
        leaveUntil(static_cast<std::uint32_t>(p->get_parent_id()));
      }
      synthesizeCall(s);
    }
  }

  switch (s.kind) {
    case InstructionSampleKind::Plain:
    case InstructionSampleKind::LocalBranch:
      // A plain sample with no open frame opens a bottom frame for its function, without creating
      // a tree node.
      if (stack.empty()) pushFrame(StackFrame{s.address, s.functionId, m_Fresh, m_Fresh});
      addPerfValue(stack.back().selfTime, s.cost);
      break;
    case InstructionSampleKind::Call:
      // Callee 0, set for interrupts, is resolved from the target address's function for the entry
      // only; the sample's calleeId is reset to 0 afterwards.
      if (s.calleeId == 0 && changeOfFlow && provider) {
        s.calleeId = provider->sampleAt(changeOfFlow->getTargetAddress(), s.event).functionId;
        enterFunction(s);
        s.calleeId = 0;
      } else {
        enterFunction(s);
      }
      break;
    case InstructionSampleKind::Return:
      leaveFunction(s);
      break;
    default:
      break;
  }

  // The ring keeps the last ten samples. A sample without a change of flow records Other with zero
  // addresses. Call is tested before interrupt, and interrupt before return.
  RecentEvent& recent = recentEvents[recentIndex];
  if (changeOfFlow) {
    recent.target = changeOfFlow->getTargetAddress();
    recent.source = changeOfFlow->getSourceAddress();
    recent.kind = isKindOf(mask, kFunctionCallMask)     ? RecentEvent::FunctionCall
                  : isKindOf(mask, kInterruptMask)      ? RecentEvent::Interrupt
                  : isKindOf(mask, kFunctionReturnMask) ? RecentEvent::FunctionReturn
                                                        : RecentEvent::Other;
  } else {
    recent = RecentEvent{0, 0, RecentEvent::Other};
  }
  // synthesizeCall reads the slot just before recentIndex as the previous sample.
  recentIndex = (recentIndex + 1) % recentEvents.size();
}

void HPStatistics::leaveUntil(std::uint32_t functionId) {
  while (!stack.empty() && stack.back().functionId != functionId) leave();
}

// The synthetic call goes from the current callee to the sample's function at the sample's own
// address. The exception is an interrupt just before, whose target instruction is a call from that
// caller to this function; then that instruction's address becomes the site. Its fresh cost
// charges nothing.
void HPStatistics::synthesizeCall(const InstructionSample& s) {
  const std::uint32_t caller = nodes[currentNode].callee;
  std::uint64_t callSite = s.address;
  const RecentEvent& previous = recentEvents[(recentIndex + recentEvents.size() - 1) % recentEvents.size()];
  if (previous.kind == RecentEvent::Interrupt && provider) {
    const InstructionSample entry = provider->sampleAt(previous.target, nullptr);
    if (entry.functionId == caller && entry.calleeId == s.functionId) callSite = entry.address;
  }
  InstructionSample call;
  call.address = callSite;
  call.functionId = caller;
  call.cost = m_Fresh;
  call.calleeId = s.functionId;
  call.kind = InstructionSampleKind::Call;
  enterFunction(call);
}

// With an empty stack the cost goes to the new frame; otherwise it goes to the caller's frame
// before the push.
void HPStatistics::enterFunction(const InstructionSample& s) {
  if (stack.empty()) {
    pushFrame(StackFrame{s.address, s.calleeId, m_Fresh, m_Fresh});
    addPerfValue(stack.back().selfTime, s.cost);
  } else {
    addPerfValue(stack.back().selfTime, s.cost);  // the call instruction belongs to the caller
    pushFrame(StackFrame{s.address, s.calleeId, m_Fresh, m_Fresh});
  }
  // Children are keyed by call site only, so a node is reused whenever the site matches. A stored
  // index of 0 (the root) is treated as absent.
  const auto existing = nodes[currentNode].children.find(s.address);
  if (existing != nodes[currentNode].children.end() && existing->second != 0) {
    currentNode = existing->second;
  } else {
    // Nodes are referred to by index: the push may move them.
    const auto index = static_cast<std::uint32_t>(nodes.size());
    CallStat node;
    node.caller = s.functionId;
    node.callee = s.calleeId;
    node.id = nextNodeId++;
    node.callSite = s.address;
    node.parent = currentNode;
    node.inclusive = node.exclusive = freshStats();
    nodes.push_back(std::move(node));
    nodes[currentNode].children[s.address] = index;
    currentNode = index;
  }
  updateDepth();
}

// callDepth counts every open node, while sizeDepth skips nodes whose caller equals their callee.
// The deepest node of each is kept for markMaxStacks.
void HPStatistics::updateDepth() {
  ++callDepth;
  if (nodes[currentNode].caller != nodes[currentNode].callee) ++sizeDepth;
  if (callDepth > maxCallDepth) {
    maxCallDepth = callDepth;
    maxCallNode = currentNode;
  }
  if (sizeDepth > maxSizeDepth) {
    maxSizeDepth = sizeDepth;
    maxSizeNode = currentNode;
  }
}

// Leaves the top frame with a fresh cost and no event, so insertMissingCaller finds no change of
// flow and does nothing.
void HPStatistics::leave() { leaveFunction(emptySample()); }

void HPStatistics::leaveFunction(const InstructionSample& s) {
  --callDepth;
  // No open node: the stack is dropped and an error logged. callDepth has already been
  // decremented.
  if (currentNode == 0) {
    clearStack();
    message("Invalid current perf function!!!", std::string(), logERROR);
    return;
  }
  if (stack.empty()) {  // frames always outnumber the open nodes; kept safe should that ever fail
    currentNode = 0;
    sizeDepth = callDepth = 0;
    return;
  }
  // May rebuild the bottom of the stack before the pop below.
  const bool insertedCaller = insertMissingCaller(s);
  if (nodes[currentNode].caller != nodes[currentNode].callee) --sizeDepth;

  addPerfValue(stack.back().selfTime, s.cost);
  StackFrame left = stack.back();
  // An unknown function's times are zeroed, so it adds nothing to any node, record or caller.
  if (!provider || !provider->isFunctionKnown(left.functionId)) left.calleeTime = left.selfTime = m_Fresh;
  popFrame();

  // The node's inclusive total gets self plus callee time, and its exclusive total gets self time
  // only.
  CallStat& node = nodes[currentNode];
  ++node.inclusive.count;
  addPerfValue(node.inclusive.total, left.selfTime);
  addPerfValue(node.inclusive.total, left.calleeTime);
  ++node.exclusive.count;
  addPerfValue(node.exclusive.total, left.selfTime);
  currentNode = node.parent;
  if (currentNode == 0) sizeDepth = callDepth = 0;

  // A record's inclusive total gets only self time here; the time of descendants arrives through
  // distributeSelfTime as they leave. For example, A calls B, B has self 4 and A has self 2. When
  // B leaves, B's record and A's record each get +4; when A leaves, A's gets +2, for 6.
  PerfRecord& function = recordOf(left.functionId);
  function.id = left.functionId;
  ++function.inclusive.count;
  addPerfValue(function.inclusive.total, left.selfTime);
  ++function.exclusive.count;
  addPerfValue(function.exclusive.total, left.selfTime);
  function.exclusive.recordMinMax(left.selfTime);

  PerfValue whole = left.calleeTime;
  addPerfValue(whole, left.selfTime);
  function.inclusive.recordMinMax(whole);

  if (!stack.empty()) {
    StackFrame& caller = stack.back();
    if (!caller.record) caller.record = &recordOf(caller.functionId);
    PerfRecord& pair = pairOf(*caller.record, left.callSite, left.functionId);
    pair.calleeId = left.functionId;
    pair.id = caller.functionId;
    ++pair.inclusive.count;
    // The pair gets whole time only when the caller frame was just inserted; otherwise later
    // descendants reach it through distributeSelfTime.
    addPerfValue(pair.inclusive.total, insertedCaller ? whole : left.selfTime);
    pair.inclusive.recordMinMax(whole);
    function.callers[left.callSite] = caller.functionId;
    distributeSelfTime(left);
    addPerfValue(caller.calleeTime, left.calleeTime);
    addPerfValue(caller.calleeTime, left.selfTime);
  } else {
    // The bottom frame left, so the inclusive time is overwritten with this invocation's whole
    // time. Min and max are then rebuilt from the call pairs, after each pair's total is replaced
    // by its callee's inclusive total.
    function.inclusive.total.time = whole.time;
    function.inclusive.min.time = 0;
    function.inclusive.max.time = 0;
    for (auto& entry : function.callPairs) {
      PerfRecord& pair = entry.second;
      const auto callee = functions.find(entry.first.second);
      if (callee != functions.end()) pair.inclusive.total.time = callee->second.inclusive.total.time;
      if (function.inclusive.count > 1) function.inclusive.recordMinMax(pair.inclusive.total);
    }
    if (function.inclusive.count == 1) function.inclusive.recordMinMax(whole);
  }
}

// Every function below `left` and every call pair between two of the remaining frames receives left's self time
// once, however often it occurs on the stack: the first occurrence from the bottom takes it.
void HPStatistics::distributeSelfTime(const StackFrame& left) {
  // left's own record and its own pair are skipped because leaveFunction already credited them.
  // With A, B, A left on the stack, A's record gets left's self time once, from the lowest A.
  const std::size_t n = stack.size();
  for (std::size_t i = 0; i < n; ++i) {
    StackFrame& frame = stack[i];
    if (frame.firstOfFunction && frame.functionId != left.functionId) {
      if (!frame.record) frame.record = &recordOf(frame.functionId);
      addPerfValue(frame.record->inclusive.total, left.selfTime);
    }
    if (i + 1 < n) {
      StackFrame& next = stack[i + 1];
      if (next.firstOfSite && next.callSite != left.callSite) {
        if (!next.pairInCaller) {
          if (!frame.record) frame.record = &recordOf(frame.functionId);
          next.pairInCaller = &pairOf(*frame.record, next.callSite, next.functionId);
        }
        addPerfValue(next.pairInCaller->inclusive.total, left.selfTime);
      }
    }
  }
}

// Handles a return from the only open frame, which means the trace began inside that function and
// its caller was never seen. The caller is the function at the return target, with 1 mapped to 0.
// Its call site is the highest instruction of that procedure below the return address, or, with
// caller 0, the return address minus the instruction size there.
bool HPStatistics::insertMissingCaller(const InstructionSample& s) {
  const AsmCOFProgramTraceEvent* changeOfFlow = viewOf(s.event).changeOfFlow;
  if (s.kind != InstructionSampleKind::Return || stack.size() != 1 || s.functionId != stack.front().functionId ||
      !changeOfFlow) {
    return false;
  }
  const std::uint64_t returnAddress = changeOfFlow->getTargetAddress();
  std::uint32_t caller = provider ? provider->sampleAt(returnAddress, s.event).functionId : 0;
  if (caller == 1) caller = 0;

  std::uint64_t callSite = 0;
  if (caller != 0) {
    const ov_sym_service::Procedure function = procedureAt(returnAddress);
    bool found = false;
    std::uint64_t best = 0;
    if (function) {
      for (const ov_sym_service::Instruction& instruction : provider->getFunctionInstructions(function->get_id())) {
        const std::uint64_t address = instruction.get_runtime_address();
        if (address != 0 && address < returnAddress && (!found || address > best)) {
          best = address;
          found = true;
        }
      }
    }
    if (found) {
      callSite = provider->sampleAt(best, nullptr).address;
    } else {
      message("Address ", std::to_string(returnAddress) + " not found\n", logDEBUG);
    }
  } else if (provider) {
    callSite = returnAddress - provider->getInstructionSize(returnAddress);
  } else {
    callSite = returnAddress;
  }

  // The stack is rebuilt as caller then bottom, and the callee time the bottom frame had already
  // gathered is credited to the caller's record.
  StackFrame bottom = stack.front();
  bottom.callSite = callSite;
  popFrame();
  pushFrame(StackFrame{0, caller, m_Fresh, m_Fresh});
  addPerfValue(recordOf(caller).inclusive.total, bottom.calleeTime);
  pushFrame(std::move(bottom));

  // The new node becomes the parent of the current node and replaces it among the root's children
  // under the new site.
  const auto index = static_cast<std::uint32_t>(nodes.size());
  CallStat entry;
  entry.callee = caller;
  entry.callSite = callSite;
  entry.id = nextNodeId++;
  entry.children[callSite] = currentNode;
  entry.inclusive = entry.exclusive = freshStats();
  nodes.push_back(std::move(entry));

  // The reference is taken after push_back, since the push may reallocate nodes.
  CallStat& current = nodes[currentNode];
  // Erased under the old site before it is overwritten.
  nodes[0].children.erase(current.callSite);
  nodes[0].children[callSite] = index;
  current.callSite = callSite;
  current.parent = index;
  current.caller = caller;
  updateDepth();
  return true;
}

void HPStatistics::unwindAll() {
  while (!stack.empty()) leave();
}

void HPStatistics::markMaxStacks() {
  // Follows parent links from each deepest node up to, but not including, the root. The reset
  // means a second call marks nothing new.
  for (std::uint32_t node = maxCallNode; node != 0; node = nodes[node].parent) nodes[node].onMaxCallStack = true;
  maxCallNode = 0;
  for (std::uint32_t node = maxSizeNode; node != 0; node = nodes[node].parent) nodes[node].onMaxSizeStack = true;
  maxSizeNode = 0;
}

}  // namespace vexaov
