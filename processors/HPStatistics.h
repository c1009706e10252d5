#pragma once
// The call-tree statistics of one software context: a shadow call stack fed one classified instruction at a
// time, the tree of call sites, and per function and per call pair the inclusive and exclusive times.
#include <array>
#include <boost/unordered_map.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "common/Log.h"
#include "processors/InstructionProvider.h"
#include "processors/PerfMetrics.h"

namespace vexaov {

class RepeatedMessageLog;

// Log channel of the statistics.
Log& traceProfilerLog();

struct PerfStats {
  PerfValue total, min, max, avg;
  std::uint32_t count = 0;

  // Minimum and maximum of the times and, independently, of the metrics (a stored 0 is not yet set); nothing for
  // a time of 0.
  void recordMinMax(const PerfValue& v);
};

struct PerfRecord;

struct StackFrame {
  std::uint64_t callSite = 0;
  std::uint32_t functionId = 0;
  PerfValue calleeTime;  // functions called from this frame and already left
  PerfValue selfTime;    // this frame's own instructions

  // Set when pushed, so that leaving a frame walks the stack once: no lower frame has this function id; no frame
  // above the bottom one and below this one has this call site.
  bool firstOfFunction = false;
  bool firstOfSite = false;
  // The function record of this frame and the caller's call-pair record of it, looked up on first use.
  PerfRecord* record = nullptr;
  PerfRecord* pairInCaller = nullptr;
};

struct CallStat {
  bool onMaxSizeStack = false;
  bool onMaxCallStack = false;
  std::uint32_t caller = 0;
  std::uint32_t callee = 0;
  std::uint32_t id = 0;
  std::map<std::uint64_t, std::uint32_t> children;  // call site -> node index
  std::uint64_t callSite = 0;
  std::uint32_t parent = 0;  // node index
  PerfStats inclusive, exclusive;
};

using CallPairKey = std::pair<std::uint64_t, std::uint32_t>;  // call site, callee function id

struct PerfRecord {
  std::uint32_t id = 0;  // the function, or for a call pair the caller
  std::uint32_t calleeId = 0;
  std::map<CallPairKey, PerfRecord> callPairs;
  std::map<std::uint64_t, std::uint32_t> callers;  // call site -> caller seen last there
  PerfStats inclusive, exclusive;
  PerfValue calleeTime;
};

struct RecentEvent {
  enum Kind : int { Interrupt = 0, FunctionCall = 1, FunctionReturn = 2, Other = 3, Nothing = 4 };
  std::uint64_t target = 0;
  std::uint64_t source = 0;
  int kind = Nothing;
};

class HPStatistics {
 public:
  // Past this many open frames a context ignores every further sample.
  static constexpr std::size_t kMaxFrames = 10000;

  explicit HPStatistics(RepeatedMessageLog* messages = nullptr);

  // Consumes one instruction sample; may rewrite its kind and callee.
  void processInstruction(InstructionSample& s);
  void setInstructionProvider(std::shared_ptr<InstructionProvider> instructionProvider) {
    provider = std::move(instructionProvider);
  }
  // Whether values carry metrics: without, every fresh value is time 0 with no metrics (nothing of them reaches a
  // report), which keeps the per-instruction work free of allocation.
  void setMetricsTracked(bool tracked);
  // The samples that follow come from this event (its kind mask and, for a change of flow, that view of it), which
  // spares a cast per sample. Also forgets the event seen before, whose memory a new event may reuse.
  void beginEvent(const TraceEvent* event, std::uint64_t mask, const AsmCOFProgramTraceEvent* changeOfFlow) {
    m_LastEvent = EventView{event, mask, changeOfFlow};
  }
  void markMaxStacks();
  void unwindAll();
  bool isOnStack(std::uint32_t functionId) const;

  // The function record of the id, created with fresh statistics when absent.
  PerfRecord& recordOf(std::uint32_t functionId);
  // The call pair (call site, callee) of a caller's record, created when absent.
  PerfRecord& pairOf(PerfRecord& caller, std::uint64_t callSite, std::uint32_t calleeId);
  const PerfValue& fresh() const { return m_Fresh; }

  std::int32_t maxSizeDepth = 0, maxCallDepth = 0, sizeDepth = 0, callDepth = 0;
  std::uint32_t nextNodeId = 2;
  std::vector<StackFrame> stack;
  std::uint32_t currentNode = 0;
  std::uint32_t maxCallNode = 0, maxSizeNode = 0;
  std::array<RecentEvent, 10> recentEvents{};
  std::uint32_t recentIndex = 0;
  std::vector<std::uint64_t> interruptEntries;
  std::map<std::uint32_t, PerfRecord> functions;
  std::vector<CallStat> nodes;
  std::shared_ptr<InstructionProvider> provider;

 private:
  void enterFunction(const InstructionSample& s);
  void leaveFunction(const InstructionSample& s);
  void leave();
  bool insertMissingCaller(const InstructionSample& s);
  void updateDepth();
  // Leaves until the top frame has the id or the stack is empty.
  void leaveUntil(std::uint32_t functionId);
  void synthesizeCall(const InstructionSample& s);
  void distributeSelfTime(const StackFrame& left);

  void pushFrame(StackFrame frame);
  void popFrame();
  void clearStack();
  PerfStats freshStats() const;
  InstructionSample emptySample() const;
  void message(const char* text, const std::string& detail, TLogLevel level);

  ov_sym_service::Procedure procedureById(std::uint32_t id) const;
  ov_sym_service::Procedure procedureAt(std::uint64_t address) const;

  // The kind mask and change-of-flow view of the last event seen: the instructions of one event come in a row.
  struct EventView {
    const TraceEvent* event = nullptr;
    std::uint64_t mask = 0;
    const AsmCOFProgramTraceEvent* changeOfFlow = nullptr;
  };
  const EventView& viewOf(const TraceEvent* event);

  PerfValue m_Fresh;
  RepeatedMessageLog* m_Messages;
  EventView m_LastEvent;
  boost::unordered_map<std::uint32_t, std::uint32_t> m_FunctionCounts;  // open frames per function id
  boost::unordered_map<std::uint64_t, std::uint32_t> m_SiteCounts;      // open frames above the bottom per site
};

}  // namespace vexaov
