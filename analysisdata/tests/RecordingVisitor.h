#pragma once
// A visitor of the event model tests that names every overload a visit reached.
#include <string>
#include <vector>

#include "analysisdata/TraceEvents.h"

namespace vexaov {
namespace testsupport {

// Records the class name of each base-event overload reached; `Visitor` is TraceEventVisitor or one of the
// visitors that add overloads of their own (those the test class records itself).
template <typename Visitor>
class RecordingVisitor : public Visitor {
 public:
  using Visitor::visit;
  std::vector<std::string> calls;
  void visit(TraceData&) override { calls.push_back("TraceData"); }
  void visit(InfoEvent&) override { calls.push_back("InfoEvent"); }
  void visit(ErrorEvent&) override { calls.push_back("ErrorEvent"); }
  void visit(CustomEvent&) override { calls.push_back("CustomEvent"); }
  void visit(SignalEvent&) override { calls.push_back("SignalEvent"); }
  void visit(SoftwareContextEvent&) override { calls.push_back("SoftwareContextEvent"); }
  void visit(HardwareContextEvent&) override { calls.push_back("HardwareContextEvent"); }
  void visit(ContextEvent&) override { calls.push_back("ContextEvent"); }
  void visit(AsmDataValueEvent&) override { calls.push_back("AsmDataValueEvent"); }
  void visit(AsmDataAddressEvent&) override { calls.push_back("AsmDataAddressEvent"); }
  void visit(AsmDataWriteEvent&) override { calls.push_back("AsmDataWriteEvent"); }
  void visit(AsmDataReadEvent&) override { calls.push_back("AsmDataReadEvent"); }
  void visit(AsmDataTraceEvent&) override { calls.push_back("AsmDataTraceEvent"); }
  void visit(AsmInterruptEvent&) override { calls.push_back("AsmInterruptEvent"); }
  void visit(AsmBranchEvent&) override { calls.push_back("AsmBranchEvent"); }
  void visit(AsmFunctionReturnEvent&) override { calls.push_back("AsmFunctionReturnEvent"); }
  void visit(AsmFunctionCallEvent&) override { calls.push_back("AsmFunctionCallEvent"); }
  void visit(AsmLinearProgramTraceEvent&) override { calls.push_back("AsmLinearProgramTraceEvent"); }
  void visit(AsmCOFProgramTraceEvent&) override { calls.push_back("AsmCOFProgramTraceEvent"); }
  void visit(TraceEvent&) override { calls.push_back("TraceEvent"); }
};

}  // namespace testsupport
}  // namespace vexaov
