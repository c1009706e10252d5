// TQPU and STM events: kinds, visitor dispatch, accessors and text tables.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "analysisdata/STMEvents.h"
#include "analysisdata/TQPUEvents.h"
#include "analysisdata/TQPUTextTables.h"
#include "analysisdata/tests/RecordingVisitor.h"

namespace vexaov {
namespace {

// Every event in these tests is built with this same timestamp, and no expectation reads it back.
const std::uint64_t kTqpuTs = 0;

// Builds one event for a kind name from the kind table. TQPU makers pass 0 as the second argument
// and STM makers pass -1. Every maker passes a null data set, which is why viewRowFacts on these
// events answers false further down. The map is rebuilt on each call.
std::shared_ptr<TraceEvent> makeTqpuEvent(const std::string& kind) {
  // The task execute, accelerator call and task allocate lambdas capture this by reference. That
  // works because the chosen lambda runs before the function returns.
  const ExecHistory history;
  using Maker = std::function<std::shared_ptr<TraceEvent>()>;
  const std::map<std::string, Maker> makers = {
      {"task execute", [&] { return createTQPUTaskExecuteEvent(nullptr, 0, 1, -1, -1, kTqpuTs, 0, 0x10, 0, history, -1); }},
      {"accelerator call", [&] { return createTQPUAcceleratorCallEvent(nullptr, 0, 1, -1, -1, kTqpuTs, 0, 4, 0x10, 0, history); }},
      {"task allocate", [&] { return createTQPUTaskAllocateEvent(nullptr, 0, 1, -1, -1, kTqpuTs, 0, 0x10, 0, history, 0); }},
      {"task state", [] { return createTQPUTaskStateEvent(nullptr, 0, 1, -1, -1, kTqpuTs, 0, {1}); }},
      {"task ready", [] { return createTQPUTaskReadyEvent(nullptr, 0, 1, -1, -1, kTqpuTs, 0, {1}); }},
      {"performance profile", [] { return createTQPUPerformanceProfileEvent(nullptr, 0, 1, -1, -1, kTqpuTs, 0, 0, 0, {1, 2}); }},
      {"order scope", [] { return createTQPUOrderScopeEvent(nullptr, 0, 1, -1, -1, kTqpuTs, 0, "o", 1, 2); }},
      {"accelerator grant", [] { return createTQPUAcceleratorGrantEvent(nullptr, 0, 1, -1, -1, kTqpuTs, 0, "g", 3); }},
      {"TQPU info", [] { return createTQPUInfoEvent(nullptr, 0, 1, -1, -1, kTqpuTs, 0, "i"); }},
      {"data", [] { return createSTMDataEvent(nullptr, -1, 1, -1, -1, kTqpuTs, 0, "Data", 1, 8, false, 4); }},
      {"user", [] { return createSTMUserEvent(nullptr, -1, 1, -1, -1, kTqpuTs, 0, "User", 1, 6); }},
      {"info", [] { return createSTMInfoEvent(nullptr, -1, 1, -1, -1, kTqpuTs, 0, "Info", 14); }},
      {"text", [] { return createSTMTextEvent(nullptr, -1, 1, -1, -1, kTqpuTs, 0, "Text", 2); }},
  };
  // std::map::at throws std::out_of_range for a kind that has no maker. A misspelt kind in any
  // test table therefore ends that test with an exception rather than a failed expectation.
  return makers.at(kind)();
}

// One row per event kind. The kind string is the key makeTqpuEvent looks up, and typeName and mask
// are what getTypeName and getKindMask must answer for that event.
struct TqpuKindRow {
  const char* kind;
  const char* typeName;
  std::uint64_t mask;
};

// Copied from the TQPU and STM kind tables (13 rows).
const TqpuKindRow kTqpuKinds[] = {
  {"task execute", "Task Execute", 0x208000E0},
  {"accelerator call", "Accelerator Call", 0x108000E0},
  {"task allocate", "Task Allocate", 0x88000E0},
  {"task state", "Task State", 0x2800001},
  {"task ready", "Task Ready", 0x80800001},
  {"performance profile", "Performance Profile", 0x40800001},
  {"order scope", "Order Scope", 0x1800002},
  {"accelerator grant", "Accelerator Grant", 0x4800002},
  {"TQPU info", "TQPU Info", 0x100800002},
  {"data", "STM Data", 0x180000000002},
  {"user", "STM User", 0x280000000002},
  {"info", "STM Info", 0x480000000002},
  {"text", "STM Text", 0x880000000002},
};

// Guards the row count so the loops below cover all 13 kinds that makeTqpuEvent can build.
TEST(TQPUAndSTMEvents, KindTableIsComplete) { EXPECT_EQ(sizeof kTqpuKinds / sizeof kTqpuKinds[0], 13u); }

// Each row's event must report its mask and type name, count as a kind of a base mask taken from
// that mask, and have empty left- and right-hand keys.
TEST(TQPUAndSTMEvents, EveryKindAnswersItsMaskAndTypeNameAndKeepsItsBaseKind) {
  for (const TqpuKindRow& row : kTqpuKinds) {
    SCOPED_TRACE(row.kind);
    auto event = makeTqpuEvent(row.kind);
    EXPECT_EQ(event->getKindMask(), row.mask);
    EXPECT_EQ(event->getTypeName(), row.typeName);
    // If all three bits of 0xE0 are set, the base is 0xE0; otherwise it is the low two bits. For
    // example, task execute 0x208000E0 gives 0xE0, task state 0x2800001 gives 0x1, and STM data
    // 0x180000000002 gives 0x2.
    const std::uint64_t base = (row.mask & 0xE0) == 0xE0 ? 0xE0 : (row.mask & 0x3);
    EXPECT_TRUE(isKindOf(event->getKindMask(), base));
    EXPECT_EQ(event->getLeftHandKey(), "");
    EXPECT_EQ(event->getRightHandKey(), "");
  }
}

// STM kinds hand their type name and (empty) keys to rows as constants, the same texts as the getters; the views
// stay valid after the event is gone.
TEST(TQPUAndSTMEvents, STMKindsViewTheirKeyCellsAsConstants) {
  for (const TqpuKindRow& row : kTqpuKinds) {
    SCOPED_TRACE(row.kind);
    auto event = makeTqpuEvent(row.kind);
    std::string_view type = "unset", leftKey = "unset", rightKey = "unset";
    const bool viewed = event->viewKeyCells(type, leftKey, rightKey);
    // In this table, only the four STM rows carry the 0x80000000000 bit. TQPU info's 0x100800002
    // does not, so the nine TQPU kinds must answer false and leave the views untouched.
    EXPECT_EQ(viewed, isKindOf(row.mask, 0x80000000002ull));
    if (!viewed) continue;
    // The views are read only after the test drops its reference to the event. Reading them before
    // the reset would let views that point into the event pass as well.
    event.reset();
    EXPECT_EQ(type, row.typeName);
    EXPECT_EQ(leftKey, "");
    EXPECT_EQ(rightKey, "");
  }
}

// Rows read an STM event's data set, source id, index and key texts in one call: the same answers as the getters.
// Without a data set there is nothing to keep names by, and the call answers false.
TEST(TQPUAndSTMEvents, STMKindsViewTheirRowFactsInOneCall) {
  // A real data set, unlike the null one makeTqpuEvent passes, is what lets viewRowFacts answer
  // true here.
  const auto dataSet = createTraceDataSet(0);
  // Each event gets a distinct source id (0x20003 to 0x20006) and index (41 to 44), so facts
  // copied from the wrong event or field would show up as a mismatch.
  const std::shared_ptr<TraceEvent> events[] = {
      createSTMDataEvent(dataSet, -1, 0x20003, -1, -1, kTqpuTs, 41, "Data", 1, 8, false, 4),
      createSTMUserEvent(dataSet, -1, 0x20004, -1, -1, kTqpuTs, 42, "User", 1, 6),
      createSTMInfoEvent(dataSet, -1, 0x20005, -1, -1, kTqpuTs, 43, "Info", 1),
      createSTMTextEvent(dataSet, -1, 0x20006, -1, -1, kTqpuTs, 44, "Text", 1),
  };
  for (const auto& event : events) {
    SCOPED_TRACE(event->getTypeName());
    TraceEvent::RowFacts facts;
    // ASSERT_TRUE ends the whole test on failure, because the checks below would otherwise read an
    // unfilled RowFacts.
    ASSERT_TRUE(event->viewRowFacts(facts));
    // RowFacts holds a raw pointer, compared here with the address owned by the shared data set.
    EXPECT_EQ(facts.dataSet, dataSet.get());
    EXPECT_EQ(facts.sourceId, event->getTraceSourceId());
    EXPECT_EQ(facts.index, event->getIndex());
    EXPECT_EQ(facts.typeName, event->getTypeName());
    EXPECT_EQ(facts.leftHandKey, "");
    EXPECT_EQ(facts.rightHandKey, "");
  }
  TraceEvent::RowFacts facts;
  // Both an STM kind and a TQPU kind built without a data set must refuse.
  EXPECT_FALSE(makeTqpuEvent("data")->viewRowFacts(facts));
  EXPECT_FALSE(makeTqpuEvent("TQPU info")->viewRowFacts(facts));
}

using BaseVisitor = testsupport::RecordingVisitor<TraceEventVisitor>;

// The using-declaration keeps the RecordingVisitor overloads visible next to these overrides. The
// test expects the events this class does not override to be recorded under their base class name,
// such as InfoEvent. Each override records the same string makeTqpuEvent uses as its key, so
// expectations can compare against the case's kind directly.
class TQPUVisitor : public testsupport::RecordingVisitor<TQPUTraceEventVisitor> {
 public:
  using RecordingVisitor::visit;
  void visit(TQPUInfoEvent&) override { calls.push_back("TQPU info"); }
  void visit(TQPUPerformanceProfileEvent&) override { calls.push_back("performance profile"); }
  void visit(TQPUAcceleratorGrantEvent&) override { calls.push_back("accelerator grant"); }
  void visit(TQPUOrderScopeEvent&) override { calls.push_back("order scope"); }
  void visit(TQPUTaskAllocateEvent&) override { calls.push_back("task allocate"); }
  void visit(TQPUTaskReadyEvent&) override { calls.push_back("task ready"); }
  void visit(TQPUTaskStateEvent&) override { calls.push_back("task state"); }
  void visit(TQPUAcceleratorCallEvent&) override { calls.push_back("accelerator call"); }
  void visit(TQPUTaskExecuteEvent&) override { calls.push_back("task execute"); }
};

// Follows the same pattern as TQPUVisitor, for the four STM kinds only.
class STMVisitor : public testsupport::RecordingVisitor<STMTraceEventVisitor> {
 public:
  using RecordingVisitor::visit;
  void visit(STMTextEvent&) override { calls.push_back("text"); }
  void visit(STMInfoEvent&) override { calls.push_back("info"); }
  void visit(STMUserEvent&) override { calls.push_back("user"); }
  void visit(STMDataEvent&) override { calls.push_back("data"); }
};

TEST(TQPUAndSTMEvents, OwnVisitorGetsItsOverloadOtherVisitorsTheBaseClass) {
  // fallback is the base class name a visitor records when it has no overload for the kind. tqpu
  // selects which of the two family visitors must reach its own overload; the other one must
  // record the fallback.
  struct Case {
    const char* kind;
    const char* fallback;
    bool tqpu;
  };
  const Case cases[] = {
      {"task execute", "AsmLinearProgramTraceEvent", true}, {"accelerator call", "AsmLinearProgramTraceEvent", true},
      {"task allocate", "AsmLinearProgramTraceEvent", true}, {"task state", "CustomEvent", true},
      {"task ready", "CustomEvent", true},                  {"performance profile", "CustomEvent", true},
      {"order scope", "InfoEvent", true},                   {"accelerator grant", "InfoEvent", true},
      {"TQPU info", "InfoEvent", true},                     {"data", "InfoEvent", false},
      {"user", "InfoEvent", false},                         {"info", "InfoEvent", false},
      {"text", "InfoEvent", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    auto event = makeTqpuEvent(c.kind);
    // Each visitor is fresh, so comparing against a one-element vector also proves that accept
    // dispatched exactly once.
    BaseVisitor base;
    event->accept(base);
    EXPECT_EQ(base.calls, std::vector<std::string>{c.fallback});
    TQPUVisitor tqpu;
    event->accept(tqpu);
    // For example, "data" has tqpu false, so TQPUVisitor records "InfoEvent" while STMVisitor
    // records "data".
    EXPECT_EQ(tqpu.calls, std::vector<std::string>{c.tqpu ? c.kind : c.fallback});
    STMVisitor stm;
    event->accept(stm);
    EXPECT_EQ(stm.calls, std::vector<std::string>{c.tqpu ? c.fallback : c.kind});
  }
}

TEST(TQPUEvents, TaskStatesAndTheirTexts) {
  // The three input states 0, 9 and 4 come back as sixteen slots. Slots 0 and 2 carry states 0 and
  // 4 with their names. Slot 1, whose input 9 lies past the eight-entry name tables, carries
  // 0xFFFFFFFF with an empty text. Slots with no input at all carry 0xFFFFFFFF and "Invalid".
  auto event = createTQPUTaskStateEvent(nullptr, 0, 1, -1, -1, kTqpuTs, 0, {0, 9, 4});
  std::vector<std::uint64_t> states;
  std::vector<std::string> texts;
  event->getTaskStates(states, texts);
  std::vector<std::uint64_t> expectedStates(16, 0xFFFFFFFFu);
  expectedStates[0] = 0;
  expectedStates[2] = 4;
  std::vector<std::string> expectedTexts(16, "Invalid");
  expectedTexts[0] = "Unassigned (U)";
  expectedTexts[1] = "";
  expectedTexts[2] = "CPU_Executing (P)";
  EXPECT_EQ(states, expectedStates);
  EXPECT_EQ(texts, expectedTexts);
  std::uint32_t state = 0;
  std::string text = "kept";
  event->getTaskState(1, state, text);  // not a state: text untouched
  EXPECT_EQ(state, 0xFFFFFFFFu);
  EXPECT_EQ(text, "kept");
  // With no states at all, the text is just "Task".
  EXPECT_EQ(createTQPUTaskStateEvent(nullptr, 0, 1, -1, -1, kTqpuTs, 0, {})->toString(), "Task");
}

TEST(TQPUEvents, TaskReadyAndAllocationAccessors) {
  // Only the low 32 bits of the first word count: 0x1234500008005 yields 0x00008005.
  EXPECT_EQ(createTQPUTaskReadyEvent(nullptr, 0, 1, -1, -1, kTqpuTs, 0, {0x1234500008005ull})->getFinishedTasks(),
            0x00008005u);
  auto empty = createTQPUTaskReadyEvent(nullptr, 0, 1, -1, -1, kTqpuTs, 0, {});
  // With no words, the finished-task value is 0xFFFFFFFF and the text is empty.
  EXPECT_EQ(empty->getFinishedTasks(), 0xFFFFFFFFu);
  EXPECT_EQ(empty->toString(), "");
  const ExecHistory history;
  const std::uint64_t epid = (std::uint64_t(0x123456) << 32) | (2u << 22);
  auto allocate = createTQPUTaskAllocateEvent(nullptr, 0, 1, -1, -1, kTqpuTs, 0, 0x40, 2, history, epid);
  EXPECT_EQ(allocate->getEPID(), 0x123456u);
  EXPECT_EQ(allocate->getAllocationWord(), epid);
  EXPECT_EQ(allocate->getAddress(), 0x40u);
  EXPECT_EQ(allocate->getImageIndex(), 2);
  const std::uint64_t fqid = std::uint64_t(0x123456) << 32;
  EXPECT_EQ(createTQPUTaskAllocateEvent(nullptr, 0, 1, -1, -1, kTqpuTs, 0, 0x40, 2, history, fqid)->getEPID(),
            0xFFFFFFFFu);
  auto call = createTQPUAcceleratorCallEvent(nullptr, 0, 1, -1, -1, kTqpuTs, 0, 0xF, 0x40, 1, history);
  EXPECT_EQ(call->getCallFlags(), 0xF);
  // Flags 0xF set four bits, and the text holds one sentence per flag, in this order.
  EXPECT_EQ(call->toString(), "HVQ Command. Accelerator Command. Null Accelerator Call. Inhibited.");
  auto scope = createTQPUOrderScopeEvent(nullptr, 0, 1, -1, -1, kTqpuTs, 0, "s", 4, 5);
  EXPECT_EQ(scope->getCode(), 4);
  EXPECT_EQ(scope->getOrderScope(), 5);
  EXPECT_EQ(scope->getText(), "s");
  EXPECT_EQ(createTQPUAcceleratorGrantEvent(nullptr, 0, 1, -1, -1, kTqpuTs, 0, "g", 3)->getAcceleratorId(), 3);
  // The task-execute event keeps the linear event's text.
  EXPECT_EQ(createTQPUTaskExecuteEvent(nullptr, 0, 1, -1, -1, kTqpuTs, 0, ~std::uint64_t(0), 0, history, 1)->toString(),
            "Address = ?.");
}

TEST(TQPUEvents, PerformanceProfileAccessors) {
  struct Case {
    std::uint8_t cksrc;
    std::uint8_t sync;
    std::vector<std::uint64_t> data;
    std::uint8_t ckdf;
    std::uint8_t syncValue;
    std::string syncText;
    std::vector<std::uint64_t> values;
    std::vector<std::string> names;
  };
  // Traced results per row. With three data words, CKDF is 3 and the names are PMC1 to PMC3. With
  // a single word, CKDF is 255 and no values are reported. A sync of 7 lies past the four sync
  // texts and yields 255 with an empty text. Values keep only their low 32 bits (0x100000001
  // becomes 1). CKSRC 6 reports 0xFFFFFFFF and "Invalid" for every word.
  const Case cases[] = {
      {1, 2, {5, 6, 7}, 3, 2, tqpu::kSyncTexts[2], {5, 6, 7}, {"PMC1", "PMC2", "PMC3"}},
      {1, 0, {5}, 255, 0, "Normal Message", {}, {}},
      {0, 7, {0x100000001ull, 2}, 2, 255, "", {1, 2}, {"PC", "PMC0"}},
      {5, 1, {1, 2, 3}, 3, 1, "Reserved", {1, 2, 3}, {"JXT Task State Capture G", "JXT Task State Capture H", ""}},
      {6, 3, {1, 2}, 2, 3, "Reserved", {0xFFFFFFFFu, 0xFFFFFFFFu}, {"Invalid", "Invalid"}},
  };
  for (const Case& c : cases) {
    // The cast makes the trace print the uint8 as a number rather than as a character.
    SCOPED_TRACE(int(c.cksrc));
    auto event = createTQPUPerformanceProfileEvent(nullptr, 0, 1, -1, -1, kTqpuTs, 0, c.cksrc, c.sync, c.data);
    EXPECT_EQ(event->getCKSRC(), c.cksrc);
    EXPECT_EQ(event->getCKDF(), c.ckdf);
    std::uint8_t sync = 0;
    std::string syncText;
    event->getSync(sync, syncText);
    EXPECT_EQ(sync, c.syncValue);
    EXPECT_EQ(syncText, c.syncText);
    std::vector<std::uint64_t> values;
    std::vector<std::string> names;
    event->getCKData(values, names);
    EXPECT_EQ(values, c.values);
    EXPECT_EQ(names, c.names);
    // The custom values keep the layout [CKSRC], [SYNC], [count - 1], data.
    ASSERT_EQ(event->getValues().size(), 4u);
    // For example, three data words give {2} and a single word gives {0}.
    EXPECT_EQ(event->getValues()[2], std::vector<std::uint64_t>{c.data.size() - 1});
    // No performance-profile event here carries a name.
    EXPECT_EQ(event->getName(), "");
  }
}

// Pins the table lengths and a few entries. The last register name is empty, like the third name
// reported in the CKSRC 5 case.
TEST(TQPUEvents, TextTablesHaveTheirSizes) {
  EXPECT_EQ(sizeof tqpu::kTaskStateLongNames / sizeof(char*), 8u);
  EXPECT_EQ(sizeof tqpu::kTaskStateShortNames / sizeof(char*), 8u);
  EXPECT_EQ(sizeof tqpu::kSyncTexts / sizeof(char*), 4u);
  EXPECT_EQ(sizeof tqpu::kProfileRegisterNames / sizeof(char*), 18u);
  EXPECT_STREQ(tqpu::kTaskStateLongNames[7], "Waiting_for_Accelerator, Inhibited (WAI)");
  EXPECT_STREQ(tqpu::kTaskStateShortNames[5], "WPI");
  EXPECT_STREQ(tqpu::kProfileRegisterNames[9], "JXT Task State Capture A");
  EXPECT_STREQ(tqpu::kProfileRegisterNames[17], "");
}

TEST(STMEvents, AccessorsReturnWhatTheFactoryGot) {
  // Arguments after the text are the data, size, marker flag and opcode. The checks read each one
  // back, together with the source id and index.
  auto data = createSTMDataEvent(nullptr, -1, 0x10002, -1, -1, kTqpuTs, 5, "Data", 0xBEEF, 16, true, 4);
  EXPECT_EQ(data->getData(), 0xBEEFu);
  EXPECT_EQ(data->getSize(), 16);
  EXPECT_TRUE(data->hasMarker());
  EXPECT_EQ(data->getOpcode(), 4);
  EXPECT_EQ(data->getText(), "Data");
  EXPECT_EQ(data->getTraceSourceId(), 0x10002);
  EXPECT_EQ(data->getIndex(), 5u);
  auto user = createSTMUserEvent(nullptr, -1, 1, -1, -1, kTqpuTs, 0, "User", 77, 9);
  EXPECT_EQ(user->getData(), 77u);
  EXPECT_EQ(user->getOpcode(), 9);
  // For an info event, the last factory argument is the opcode.
  EXPECT_EQ(createSTMInfoEvent(nullptr, -1, 1, -1, -1, kTqpuTs, 0, "FLAG", 14)->getOpcode(), 14);
  auto text = createSTMTextEvent(nullptr, -1, 1, -1, -1, kTqpuTs, 0, "hello", 3);
  EXPECT_EQ(text->getOpcode(), 3);
  EXPECT_EQ(text->getText(), "hello");
  // Reached as an STM base through its own interface.
  const STMBaseEvent& base = *text;
  EXPECT_EQ(base.getOpcode(), 3);
}

}  // namespace
}  // namespace vexaov
