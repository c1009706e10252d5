/*
 * Implements how the hierarchical profiler classifies instructions, plus its log channel. Every
 * lookup starts from the executable that the configuration finds, under the provider's source and
 * context key, for an address. sampleAt decodes the instruction there, records its function and
 * run-time address, and sorts it into plain, local branch, call or return. For calls it hands over
 * to classifyCall to find the entered function. Procedures found by id are cached, so repeated
 * lookups skip the scan over all executables; that cache is the only state the const methods
 * change.
 */
#include "processors/InstructionProvider.h"

#include "processors/ITraceEventProcessor.h"
#include "processors/RepeatedMessageLog.h"

namespace vexaov {

// Function-local static: built on the first call, then the same object is returned to every
// caller.
Log& hierarchicalProcessorLog() {
  static Log log("vexaov.hierarchical.processor");
  return log;
}

namespace {

// Ids 0 and 1 are the placeholders of code without debug information.
std::uint32_t calleeIdOf(std::uint32_t id) { return id <= 1 ? 0 : id; }

}  // namespace

// The signed context id is stored unsigned in the key, so a negative id such as -1 becomes
// 4294967295.
InstructionProvider::InstructionProvider(std::shared_ptr<TraceConfiguration> configuration, std::uint32_t sourceId,
                                         std::int32_t contextId, RepeatedMessageLog* messages)
    : m_Configuration(std::move(configuration)),
      m_Key(sourceId, static_cast<std::uint32_t>(contextId)),
      m_Messages(messages) {}

// Null when there is no configuration or no executable of this key covers the address; every other
// lookup in this class goes through here.
ov_sym_service::Executable_Impl* InstructionProvider::executableAt(std::uint64_t address) const {
  if (!m_Configuration) return nullptr;
  const ov_sym_service::Executable* executable = m_Configuration->findExec(m_Key, address);
  return executable ? executable->get_impl() : nullptr;
}

ov_sym_service::Instruction InstructionProvider::instructionAt(std::uint64_t address) const {
  ov_sym_service::Executable_Impl* executable = executableAt(address);
  return executable ? executable->populate_instruction(address, false) : ov_sym_service::Instruction();
}

// The sample keeps kind None when no executable covers the address or the instruction cannot be
// decoded; past that point its kind is at least Plain.
InstructionSample InstructionProvider::sampleAt(std::uint64_t address, const TraceEvent* event) const {
  InstructionSample sample;
  ov_sym_service::Executable_Impl* executable = executableAt(address);
  if (!executable) return sample;
  const ov_sym_service::Instruction instruction = executable->populate_instruction(address, false);
  // When a covering executable cannot decode the address, a debug line is written, counted through
  // the repeated-message log when one was given.
  if (!instruction) {
    Log& log = hierarchicalProcessorLog();
    if (log.isEnabled(logDEBUG)) {
      const char* text = "NULL implementation for instruction from : ";
      if (m_Messages) {
        m_Messages->write(text, std::to_string(address) + "\n", logDEBUG);
      } else {
        log.Get(text + std::to_string(address) + "\n", logDEBUG);
      }
    }
    return sample;
  }
  ov_sym_service::Instruction_Impl& impl = *instruction.get_impl();
  const ov_sym_service::Procedure function = impl.get_procedure();
  // For code without debug information the function id stays 0 and the requested address is kept
  // instead of a run-time address.
  if (isKnownProcedure(function)) {
    sample.address = impl.get_runtime_address();
    sample.functionId = function->get_id();
  } else {
    sample.address = address;
  }
  sample.kind = InstructionSampleKind::Plain;

  if (impl.is_return()) {
    sample.kind = impl.is_conditional() ? InstructionSampleKind::ConditionalReturn : InstructionSampleKind::Return;
  } else if (impl.is_branch()) {
    ov_sym_service::Branch_Impl* branch = impl.as_branch();
    const ov_sym_service::Instruction target = branch ? branch->get_target() : ov_sym_service::Instruction();
    // A branch whose target cannot be decoded stays Plain.
    if (!target) return sample;
    const ov_sym_service::Procedure targetFunction = target->get_procedure();
    const std::uint64_t ownStart = function ? function->get_address() : ov_sym_service::kNoAddress;
    const std::uint64_t targetStart = targetFunction ? targetFunction->get_address() : ov_sym_service::kNoAddress;
    // Equal starts mean the same function; two functions that both lack an address also compare
    // equal here and count as a local branch.
    if (ownStart == targetStart) {
      sample.kind = InstructionSampleKind::LocalBranch;
    } else {
      sample.calleeId = targetFunction ? calleeIdOf(targetFunction->get_id()) : 0;
      // With the target function starting at 0x1000, a branch landing on 0x1000 is a Call, while
      // one landing on 0x1010 counts as a Return.
      sample.kind =
          target->get_runtime_address() == targetStart ? InstructionSampleKind::Call : InstructionSampleKind::Return;
    }
  } else if (impl.is_call()) {
    // A call keeps kind Plain unless classifyCall settles it.
    classifyCall(impl, event, sample);
  }
  return sample;
}

void InstructionProvider::classifyCall(ov_sym_service::Instruction_Impl& call, const TraceEvent* event,
                                       InstructionSample& sample) const {
  ov_sym_service::Procedure entered;
  ov_sym_service::Call_Impl* callImpl = call.as_call();
  const ov_sym_service::Instruction target = callImpl ? callImpl->get_target() : ov_sym_service::Instruction();
  // The call instruction's own target is preferred; only when it has no known procedure is the
  // change-of-flow event's target address looked up.
  if (target && isKnownProcedure(target->get_procedure())) {
    entered = target->get_procedure();
  } else if (event && isChangeOfFlowEvent(event->getKindMask())) {
    if (const auto* changeOfFlow = dynamic_cast<const AsmCOFProgramTraceEvent*>(event)) {
      const ov_sym_service::Procedure atTarget = getProcedureAt(changeOfFlow->getTargetAddress());
      if (isKnownProcedure(atTarget)) entered = atTarget;
    }
  }
  // The callee is reset first, so an unknown entered function, or one starting at address 0, still
  // counts as a Call with callee 0.
  sample.calleeId = 0;
  if (!entered) {
    sample.kind = InstructionSampleKind::Call;
    return;
  }
  const std::uint64_t start = entered->get_address();
  if (start == 0) {
    sample.kind = InstructionSampleKind::Call;
    return;
  }
  // If the entered function's start lies in no executable, or the first executable holding it has
  // no procedure there, the kind stays Plain as sampleAt set it.
  for (const ExecutablePtr& executable : m_Configuration->getExecs()) {
    if (!executable || executable->is_null()) continue;
    ov_sym_service::Executable_Impl* impl = executable->get_impl();
    if (!impl->is_valid_code_address(start)) continue;
    const ov_sym_service::Procedure function = impl->get_procedure_at_address(start);
    if (function) {
      // Placeholder ids collapse to 0: id 1 gives callee 0, id 7 gives callee 7.
      sample.calleeId = calleeIdOf(function->get_id());
      sample.kind = InstructionSampleKind::Call;
    }
    return;  // the first executable that holds the address decides
  }
}

ov_sym_service::Procedure InstructionProvider::getProcedureAt(std::uint64_t address) const {
  const ov_sym_service::Instruction instruction = instructionAt(address);
  return instruction ? instruction->get_procedure() : ov_sym_service::Procedure();
}

// Cache hits return at once; misses scan the executables in configuration order and keep the first
// match. An id that is not found is not cached, so it is rescanned on every call.
ov_sym_service::Procedure InstructionProvider::getProcedureById(std::uint32_t id) const {
  if (!m_Configuration) return ov_sym_service::Procedure();
  const auto known = m_ById.find(id);
  if (known != m_ById.end()) return known->second;
  for (const ExecutablePtr& executable : m_Configuration->getExecs()) {
    if (!executable || executable->is_null()) continue;
    const ov_sym_service::Procedure found = executable->get_impl()->get_procedure_by_id(static_cast<std::int32_t>(id));
    if (found) {
      m_ById.emplace(id, found);
      return found;
    }
  }
  return ov_sym_service::Procedure();
}

// 0 when no executable decodes the address.
std::uint32_t InstructionProvider::getInstructionSize(std::uint64_t address) const {
  const ov_sym_service::Instruction instruction = instructionAt(address);
  return instruction ? instruction->get_size() : 0;
}

// Empty when the id is unknown or its start lies in no executable of this key; otherwise the range
// covers the function's size from its start.
ov_sym_service::InstructionRange InstructionProvider::getFunctionInstructions(std::uint32_t id) const {
  const ov_sym_service::Procedure function = getProcedureById(id);
  if (!function) return ov_sym_service::InstructionRange();
  ov_sym_service::Executable_Impl* executable = executableAt(function->get_address());
  if (!executable) return ov_sym_service::InstructionRange();
  return executable->instruction_range_of_count(function->get_address(), function->get_size(), false);
}

bool InstructionProvider::isFunctionKnown(std::uint32_t id) const { return static_cast<bool>(getProcedureById(id)); }

}  // namespace vexaov
