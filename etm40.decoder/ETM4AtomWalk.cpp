#include "etm40.decoder/ETM4AtomWalk.h"

#include <typeinfo>
#include <utility>

#include "analysisdata/TraceConfiguration.h"
#include "analysisdata/TraceDataSet.h"
#include "etm40.decoder/ETM4EventCollection.h"
#include "etm40.decoder/ETM4Log.h"

namespace ETM4_0 {
namespace {

constexpr int kKindError = 3, kKindLinear = 6, kKindBranch = 7;

// The executable that holds the code at the current position, or null.
const ov_sym_service::Executable* executableAt(const vexaov::TraceConfiguration* configuration,
                                               const ETM4_0DecoderContext& context) {
  if (!configuration) return nullptr;
  const vexaov::ExecKey key{static_cast<std::int32_t>(context.currentSourceId),
                            static_cast<std::int32_t>(context.currentContextId)};
  return configuration->findExec(key, context.currentAddress);
}

const ov_sym_service::Executable* executableAt(ETM4_0DecoderContext& context) {
  return executableAt(context.dataSetMemo.configuration(context.traceDataSet), context);
}

// The instruction at the current position; empty for an address without decodable code.
ov_sym_service::Instruction instructionAt(const ov_sym_service::Executable& executable, std::uint64_t address) {
  auto instruction = executable->populate_instruction(address, false);
  if (!instruction || instruction->get_size() == 0) return ov_sym_service::Instruction();
  return instruction;
}

// The program position is lost; atoms wait for the next address packet. An error event names why, once per
// departure from known code: walks that find no code again before one finds code make none.
void losePosition(ETM4_0DecoderContext& context, EventList& events, const std::string& reason) {
  if (context.waitingForTarget) {
    context.tmpBranchEvent->targetAddress = kUnknownTarget;
    context.waitingForTarget = false;
  }
  putTraceEventInVector(&context, events);
  context.addressKnown = false;
  if (context.flowLossReported) return;
  context.flowLossReported = true;
  TmpTraceEvent& e = *context.tmpEvent;
  e.kind = kKindError;
  e.errorType = 0;
  e.errorCode = 0;
  e.errorText = "Program flow lost - ETM - " + reason + " at address 0x" + hexText(context.currentAddress);
  identify(context, e, nullptr);
  e.suppressed = false;
  putTraceEventInVector(&context, events);
}

// No image for the source and context: logged once per context ID (every address packet would repeat it); the
// atoms wait for the next address packet, without an error event.
void missingExecutable(ETM4_0DecoderContext& context) {
  if (context.contextsWithoutExecutable.insert(context.currentContextId).second)
    etmLog().Get("Invalid executable for : trace source = " + std::to_string(context.currentSourceId) +
                     " context id = " + std::to_string(context.currentContextId) + " address = 0x" +
                     hexText(context.currentAddress),
                 vexaov::logERROR);
  context.addressKnown = false;
}

// The straight-line instructions walked so far, becoming one linear event. Instructions are counted and go into
// the history together, as one run of entries per timestamp.
class LinearBlock {
 public:
  explicit LinearBlock(ETM4_0DecoderContext& context) : m_Ctx(context) {}
  void add(std::uint64_t address) { addRun(address, 1); }
  // `count` instructions one after the other from `address`.
  void addRun(std::uint64_t address, std::uint32_t count) {
    if (empty()) m_Start = address;
    if (m_Pending != 0 && m_PendingValue != m_Ctx.timestampTotal) flush();
    m_PendingValue = m_Ctx.timestampTotal;
    m_Pending += count;
  }
  bool empty() const { return m_Pending == 0 && m_History.size() == 0; }
  // Prepares the block in `tmpEvent` (handed over by the next hand-over) and starts a new one. Code was found: a
  // later loss is a new departure.
  void prepare(const char* text, std::int32_t key) {
    if (empty()) return;
    m_Ctx.flowLossReported = false;
    flush();
    TmpTraceEvent& e = *m_Ctx.tmpEvent;
    e.kind = kKindLinear;
    e.text = text;
    identify(m_Ctx, e, nullptr);
    e.key = key;
    e.execHistory = std::move(m_History);
    e.startAddress = m_Ctx.linearStartAddress = m_Start;
    e.suppressed = false;
    m_History = vexaov::ExecHistory();
  }

 private:
  void flush() {
    m_History.pushBackRun(m_Pending, false, m_PendingValue);
    m_Pending = 0;
  }

  ETM4_0DecoderContext& m_Ctx;
  vexaov::ExecHistory m_History;
  std::uint64_t m_Start = 0;
  std::uint32_t m_Pending = 0;
  std::uint64_t m_PendingValue = 0;
};

const char* const kLinearText = "P-header packet (format 1) - ETM ";

void advance(ETM4_0DecoderContext& context, std::uint32_t size) {
  context.previousAddress = context.currentAddress;
  context.currentAddress += size;
}

}  // namespace

void prepareBranchEvent(ETM4_0DecoderContext& context, EventList& events, bool indirect) {
  (void)events;
  if (!contextUsable(&context)) return;
  context.flowLossReported = false;
  TmpTraceEvent& b = *context.tmpBranchEvent;
  b.kind = kKindBranch;
  b.text = "Branch packet (normal) - ETM ";
  identify(context, b, nullptr);
  b.index = context.timestampTotal;
  b.execHistory = vexaov::ExecHistory();  // cleared without a call
  b.execHistory.pushBack(true, context.timestampTotal, nullptr);
  b.startAddress = b.endAddress = context.currentAddress;
  b.suppressed = false;
  context.branchSourceAddress = context.currentAddress;
  context.waitingForTarget = indirect;
  if (!indirect) b.targetAddress = context.branchTargetAddress;
  context.tmpEvent->key = context.exceptionKeysEnabled ? static_cast<std::int32_t>(context.exceptionKeyCounter) : -1;
  context.exceptionKeyCounter = (context.exceptionKeyCounter + 1) % context.exceptionKeyModulus;
}

void completeBranchEvent(ETM4_0DecoderContext& context, EventList& events) {
  if (!contextUsable(&context)) return;
  context.tmpBranchEvent->targetAddress = context.currentAddress;
  context.waitingForTarget = false;
  putTraceEventInVector(&context, events);
}

void pushReturnAddress(ETM4_0DecoderContext& context, std::uint64_t address) {
  auto& stack = context.returnStack;
  stack.insert(stack.begin(), address);
  if (stack.size() > kReturnStackDepth) stack.resize(kReturnStackDepth);
}

std::uint64_t popReturnAddress(ETM4_0DecoderContext& context) {
  const std::uint64_t address = context.returnStack.front();
  context.returnStack.erase(context.returnStack.begin());
  return address;
}

void setPosition(ETM4_0DecoderContext& context, EventList& events, std::uint64_t address) {
  context.currentAddress = address;
  context.addressKnown = true;
  if (context.waitingForTarget) completeBranchEvent(context, events);
}

void breakPosition(ETM4_0DecoderContext& context, EventList& events) {
  if (!contextUsable(&context)) return;
  if (context.waitingForTarget) {
    context.tmpBranchEvent->targetAddress = kUnknownTarget;
    context.waitingForTarget = false;
    if (context.traceDataSet) putTraceEventInVector(&context, events);
  }
  context.addressKnown = false;
}

bool resolvePosition(ETM4_0DecoderContext& context, EventList& events) {
  if (!context.addressKnown) return false;
  if (!context.waitingForTarget) return true;
  // Without the trace unit's return stack every taken return has its address packet: wait for it.
  if (!context.returnStackEnabled) return false;
  if (context.returnStack.empty()) {
    losePosition(context, events, "no return address for an indirect branch");
    return false;
  }
  context.previousAddress = context.currentAddress;
  context.currentAddress = popReturnAddress(context);
  completeBranchEvent(context, events);
  return true;
}

void walkAtoms(ETM4_0DecoderContext& context, std::uint32_t pattern, std::uint32_t count, EventList& events) {
  if (!contextUsable(&context)) return;
  putTraceEventInVector(&context, events);
  if (!context.traceDataSet) {
    etmLog().Get("[createAsmProgTraceEventforETMAtom] Invalid TraceSataSet", vexaov::logERROR);
    return;
  }
  const vexaov::TraceConfiguration* configuration = context.dataSetMemo.configuration(context.traceDataSet);
  StraightRuns& runs = context.dataSetMemo.runs();
  // The plain configuration finds executables by source and context alone, which stay during the walk: one
  // look-up serves every atom.
  const bool byKeyAlone = configuration && typeid(*configuration) == typeid(vexaov::TraceConfigurationImpl);
  const ov_sym_service::Executable* walkExecutable = nullptr;
  const bool keys = context.exceptionKeysEnabled;
  LinearBlock block(context);
  for (std::uint32_t atom = 0; atom < count; ++atom) {
    if (!resolvePosition(context, events)) return;
    const auto* executable = walkExecutable ? walkExecutable : executableAt(configuration, context);
    if (!executable) {
      missingExecutable(context);
      return;
    }
    if (byKeyAlone) walkExecutable = executable;
    const bool taken = (pattern >> atom) & 1u;
    std::uint32_t steps = 0;
    StraightRuns::Table& known = runs.of(executable);
    // The straight run walked below one instruction at a time, kept for the next walk from the same address.
    const std::uint64_t start = context.currentAddress;
    std::uint32_t walkedCount = 0, walkedBytes = 0, walkedLastSize = 0;
    bool recording = true;
    const auto keep = [&](ov_sym_service::Instruction_Impl* stop) {
      if (recording) known.record(start, walkedCount, walkedBytes, walkedLastSize, keys, stop);
    };
    // The instruction where a known run stops.
    ov_sym_service::Instruction_Impl* stop = nullptr;
    if (const StraightRuns::Run* run = known.find(start, keys)) {
      if (run->count <= kWalkStepLimit) {
        if (run->count != 0) {
          block.addRun(start, run->count);
          context.previousAddress = start + run->bytes - run->lastSize;
          context.currentAddress = start + run->bytes;
          steps = run->count;
        }
        stop = run->stop;
        recording = false;
      }
    }
    for (;; ++steps) {
      if (steps == kWalkStepLimit) {
        block.prepare(kLinearText, -1);
        losePosition(context, events, "no waypoint within " + std::to_string(kWalkStepLimit) + " instructions");
        return;
      }
      const ov_sym_service::Instruction instruction =
          stop ? ov_sym_service::Instruction(stop) : instructionAt(*executable, context.currentAddress);
      stop = nullptr;
      if (!instruction) {
        keep(nullptr);
        block.prepare(kLinearText, -1);
        losePosition(context, events, "no instruction");
        return;
      }
      auto* impl = instruction.get_impl();
      const std::uint32_t size = impl->get_size();
      if (keys && !impl->is_waypoint() && (impl->is_load() || impl->is_store())) {
        keep(impl);
        // With keys, every load and store is a P0 element of its own.
        block.prepare(kLinearText, -1);
        putTraceEventInVector(&context, events);
        block.add(context.currentAddress);
        block.prepare("Load/Store instruction", static_cast<std::int32_t>(nextKey(context)));
        putTraceEventInVector(&context, events);
        advance(context, size);
        break;
      }
      if (!impl->is_waypoint()) {
        block.add(context.currentAddress);
        ++walkedCount;
        walkedBytes += size;
        walkedLastSize = size;
        advance(context, size);
        continue;
      }
      keep(impl);
      const bool call = impl->is_call(), ret = impl->is_return();
      if (!taken && (call || ret) && etmDebug())
        etmLog().Get("decoder [createAsmProgTraceEventforETMAtom] ****** we expect here an atom of type E, but it is "
                     "an atom of type N",
                     vexaov::logDEBUG);
      block.prepare(kLinearText, -1);
      putTraceEventInVector(&context, events);
      // After a barrier the program goes on with the next instruction, whatever the atom.
      if (!taken || impl->is_barrier()) {
        block.add(context.currentAddress);
        advance(context, size);
        break;
      }
      ov_sym_service::Instruction target;
      if (call && impl->as_call())
        target = impl->as_call()->get_target();
      else if (impl->is_branch() && impl->as_branch())
        target = impl->as_branch()->get_target();
      const bool indirect = !target;
      if (!indirect) context.branchTargetAddress = target->get_runtime_address();
      prepareBranchEvent(context, events, indirect);
      if (call) pushReturnAddress(context, context.currentAddress + size);
      if (!indirect) {
        context.previousAddress = context.currentAddress;
        context.currentAddress = context.branchTargetAddress;
        completeBranchEvent(context, events);
      }
      break;
    }
  }
  block.prepare(kLinearText,
                context.exceptionKeysEnabled ? static_cast<std::int32_t>(context.exceptionKeyCounter) : -1);
}

ForwardWalk walkToAddress(ETM4_0DecoderContext& context, EventList& events, std::uint64_t address,
                          std::uint32_t limit, std::uint32_t exactCount) {
  ForwardWalk walk;
  if (!contextUsable(&context) || !context.traceDataSet) return walk;
  if (!resolvePosition(context, events)) return walk;
  // A walk that must reach its address (no exact count) loses the position where the code is unknown.
  const bool mustReach = exactCount == 0;
  walk.arrived = context.currentAddress == address;
  const auto* executable = executableAt(context);
  if (!executable) {
    if (mustReach && !walk.arrived && context.currentAddress < address) missingExecutable(context);
    return walk;
  }
  LinearBlock block(context);
  // A walk to an address goes forward only; a counted walk goes where the code leads.
  while (!walk.arrived && walk.steps < limit && (!mustReach || context.currentAddress < address)) {
    auto instruction = instructionAt(*executable, context.currentAddress);
    if (!instruction) {
      if (mustReach) {
        putTraceEventInVector(&context, events);
        block.prepare(kLinearText, -1);
        losePosition(context, events, "no instruction");
        return walk;
      }
      break;
    }
    block.add(context.currentAddress);
    ++walk.steps;
    walk.onWaypoint = instruction->is_waypoint();
    advance(context, instruction->get_size());
    walk.arrived = context.currentAddress == address;
    if (walk.onWaypoint) break;
  }
  if (exactCount != 0 && (walk.steps != exactCount || !(walk.arrived || walk.onWaypoint))) {
    walk.kept = false;
    return walk;
  }
  putTraceEventInVector(&context, events);
  block.prepare(kLinearText, -1);
  putTraceEventInVector(&context, events);
  walk.kept = walk.steps != 0;
  return walk;
}

}  // namespace ETM4_0
