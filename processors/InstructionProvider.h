#pragma once
// Classification of executed instructions for the hierarchical profiler: which function an address belongs to
// and what the instruction does to the call structure, asked of the executables that decode one software context
// of one trace source.
#include <boost/unordered_map.hpp>
#include <cstdint>
#include <memory>

#include "analysisdata/TraceConfiguration.h"
#include "analysisdata/TraceEvents.h"
#include "common/Log.h"
#include "processors/PerfMetrics.h"

namespace vexaov {

class RepeatedMessageLog;

enum class InstructionSampleKind : std::int32_t {
  None = 0,               // no executable covers the address
  Plain = 1,              // any other instruction
  LocalBranch = 2,        // a branch inside its own function
  Call = 3,               // a call, or a branch to the first instruction of another function
  Return = 4,             // a return, or a branch into the body of another function
  ConditionalReturn = 5,  // held back until the next instruction shows whether it was taken
};

struct InstructionSample {
  std::uint64_t address = 0;  // run-time address when the function is known, else the address asked for
  std::uint32_t functionId = 0;
  PerfValue cost;
  std::uint32_t calleeId = 0;  // the function a call enters or a branch leaves for
  InstructionSampleKind kind = InstructionSampleKind::None;
  TraceEvent* event = nullptr;  // not owned
};

// Log channel of the profiler and its providers.
Log& hierarchicalProcessorLog();

class InstructionProvider {
 public:
  // `messages` (may be null: straight to the log) takes the per-instruction debug line.
  InstructionProvider(std::shared_ptr<TraceConfiguration> configuration, std::uint32_t sourceId, std::int32_t contextId,
                      RepeatedMessageLog* messages = nullptr);

  InstructionSample sampleAt(std::uint64_t address, const TraceEvent* event) const;
  ov_sym_service::Procedure getProcedureAt(std::uint64_t address) const;
  ov_sym_service::Procedure getProcedureById(std::uint32_t id) const;
  std::uint32_t getInstructionSize(std::uint64_t address) const;
  ov_sym_service::InstructionRange getFunctionInstructions(std::uint32_t id) const;
  bool isFunctionKnown(std::uint32_t id) const;

 private:
  ov_sym_service::Executable_Impl* executableAt(std::uint64_t address) const;
  ov_sym_service::Instruction instructionAt(std::uint64_t address) const;
  // The entered function of a call instruction; sets `sample` to its final kind and callee.
  void classifyCall(ov_sym_service::Instruction_Impl& call, const TraceEvent* event, InstructionSample& sample) const;

  std::shared_ptr<TraceConfiguration> m_Configuration;
  ExecKey m_Key;
  RepeatedMessageLog* m_Messages;
  // Procedures found by id: the statistics ask on every change of function and every return. Only found ones are
  // kept, so an executable added to the configuration later is still asked.
  mutable boost::unordered_map<std::uint32_t, ov_sym_service::Procedure> m_ById;
};

// True when the procedure is present and not a placeholder for code without debug information.
inline bool isKnownProcedure(const ov_sym_service::Procedure& procedure) {
  return procedure && !procedure->is_unknown();
}

}  // namespace vexaov
