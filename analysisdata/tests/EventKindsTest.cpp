// Kind masks, type names and visitor dispatch of every event kind.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "analysisdata/TraceEvents.h"
#include "analysisdata/TraceEventsImpl.h"
#include "analysisdata/tests/EventTestSupport.h"
#include "analysisdata/tests/RecordingVisitor.h"

namespace vexaov {
namespace {

using testsupport::makeEvent;

// One row per concrete event class: the name makeEvent takes, the mask getKindMask must return and
// the getTypeName text; the table drives the mask, type name and visitor tests below.
struct KindRow {
  const char* className;
  std::uint64_t mask;
  const char* typeName;
};

// Copied from the kind table of the event classes.
const KindRow kKinds[] = {
  {"AsmLinearProgramTraceEvent", 0xE0, "Linear"},
  {"AsmBranchEvent", 0x360, "Branch"},
  {"AsmFunctionReturnEvent", 0x560, "Function Return"},
  {"AsmFunctionCallEvent", 0x960, "Function Call"},
  {"AsmInterruptEvent", 0x1160, "Interrupt"},
  {"HardwareContextEvent", 0x6000, "Hardware Context"},
  {"SoftwareContextEvent", 0xA000, "Software Context"},
  {"AsmDataAddressEvent", 0x30000, "Data Address"},
  {"AsmDataValueEvent", 0x30000, "Data Value"},
  {"AsmDataReadEvent", 0x70000, "Data Read"},
  {"AsmDataWriteEvent", 0xB0000, "Data Write"},
  {"CustomEvent", 0x1, "Custom"},
  {"InfoEvent", 0x2, "Info"},
  {"SignalEvent", 0x4, "Signal"},
  {"ErrorEvent", 0x10, "Error"},
};

// Fails when a row is added or dropped without updating the count, so the loops over kKinds cannot
// quietly miss a kind.
TEST(EventKinds, TableHasEveryConcreteKind) { EXPECT_EQ(sizeof kKinds / sizeof kKinds[0], 15u); }

TEST(EventKinds, EveryKindAnswersItsMaskAndTypeName) {
  for (const KindRow& row : kKinds) {
    SCOPED_TRACE(row.className);
    // An unknown class name makes makeEvent return null, and the ASSERT then ends the whole test,
    // not just this iteration. AsmDataAddressEvent and AsmDataValueEvent share mask 0x30000, so
    // only the type name tells them apart.
    std::shared_ptr<TraceEvent> event = makeEvent(row.className);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->getKindMask(), row.mask);
    EXPECT_EQ(event->getTypeName(), row.typeName);
  }
}

// Each expected result equals whether every bit of classMask is also set in the event's mask from
// kKinds: 0x360 & 0x160 is 0x160, so a branch passes, while 0xE0 & 0x160 is 0x60, so a linear
// event fails; 0x6000 & 0xA000 is 0x2000, so a hardware context fails against the software context
// mask.
TEST(EventKinds, KindTestsUsedByTheProcessors) {
  struct Case {
    const char* className;
    std::uint64_t classMask;
    bool expected;
  };
  const Case cases[] = {
    {"AsmBranchEvent", 0x160, true},          {"AsmFunctionCallEvent", 0x160, true},
    {"AsmFunctionReturnEvent", 0x160, true},  {"AsmInterruptEvent", 0x160, true},
    {"AsmLinearProgramTraceEvent", 0x160, false}, {"AsmLinearProgramTraceEvent", 0xE0, true},
    {"AsmBranchEvent", 0x60, true},           {"AsmLinearProgramTraceEvent", 0x60, true},
    {"InfoEvent", 0x60, false},               {"SoftwareContextEvent", 0xA000, true},
    {"HardwareContextEvent", 0xA000, false},  {"AsmDataAddressEvent", 0x30000, true},
    {"AsmDataValueEvent", 0x30000, true},     {"AsmDataReadEvent", 0x30000, true},
    {"CustomEvent", 0x2, false},
  };
  for (const Case& c : cases) {
    // std::to_string prints the mask in decimal, so 0x160 shows as 352 in failure messages.
    SCOPED_TRACE(std::string(c.className) + " vs " + std::to_string(c.classMask));
    EXPECT_EQ(isKindOf(makeEvent(c.className)->getKindMask(), c.classMask), c.expected);
  }
}

using RecordingVisitor = testsupport::RecordingVisitor<TraceEventVisitor>;

// Expects exactly one recorded call, named after the event's own class, so accept must reach the
// most derived overload and must not also call a base-class overload.
TEST(EventVisitors, AcceptCallsOnlyTheOverloadOfTheEventsOwnClass) {
  for (const KindRow& row : kKinds) {
    SCOPED_TRACE(row.className);
    RecordingVisitor visitor;
    makeEvent(row.className)->accept(visitor);
    EXPECT_EQ(visitor.calls, std::vector<std::string>{row.className});
  }
}

TEST(EventVisitors, AnalysisDataVisitorSeesEveryEventAsTraceData) {
  for (const KindRow& row : kKinds) {
    SCOPED_TRACE(row.className);
    RecordingVisitor visitor;
    std::shared_ptr<TraceEvent> event = makeEvent(row.className);
    // The cast selects the accept overload taking AnalysisDataVisitor&, through which every kind
    // must produce one TraceData call instead of its class-specific one.
    event->accept(static_cast<AnalysisDataVisitor&>(visitor));
    EXPECT_EQ(visitor.calls, std::vector<std::string>{"TraceData"});
  }
}

// A visitor that gives the change-of-flow family one treatment by forwarding.
class FamilyVisitor : public RecordingVisitor {
 public:
  using RecordingVisitor::visit;
  // The cast to AsmCOFProgramTraceEvent& selects that overload; without it the call would pick
  // this same override and recurse. The using declaration above keeps the other inherited visit
  // overloads from being hidden by these two.
  void visit(AsmBranchEvent& e) override { visit(static_cast<AsmCOFProgramTraceEvent&>(e)); }
  void visit(AsmFunctionCallEvent& e) override { visit(static_cast<AsmCOFProgramTraceEvent&>(e)); }
};

TEST(EventVisitors, FamilyOverloadIsReachedOnlyByForwarding) {
  FamilyVisitor visitor;
  makeEvent("AsmBranchEvent")->accept(visitor);
  makeEvent("AsmFunctionCallEvent")->accept(visitor);
  // AsmInterruptEvent is not forwarded, so it records its own name, showing that accept alone
  // never reaches the family overload.
  makeEvent("AsmInterruptEvent")->accept(visitor);
  EXPECT_EQ(visitor.calls, (std::vector<std::string>{"AsmCOFProgramTraceEvent", "AsmCOFProgramTraceEvent",
                                                     "AsmInterruptEvent"}));
}

// An event class that declares no kind of its own gets the base answers and the TraceEvent& visit.
class PlainEvent : public TraceEventImpl<TraceEvent> {
 public:
  // Built from a default EventIdentity; only toString is overridden, so kind mask, type name and
  // accept all come from TraceEventImpl.
  PlainEvent() : TraceEventImpl(EventIdentity()) {}
  std::string toString() override { return "plain"; }
};

TEST(EventVisitors, EventWithoutAClassOfItsOwnIsVisitedAsTraceEvent) {
  PlainEvent event;
  EXPECT_EQ(event.getKindMask(), 0u);
  EXPECT_EQ(event.getTypeName(), "Trace");
  RecordingVisitor visitor;
  event.accept(visitor);
  EXPECT_EQ(visitor.calls, std::vector<std::string>{"TraceEvent"});
}

}  // namespace
}  // namespace vexaov
