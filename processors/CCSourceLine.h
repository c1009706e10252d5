#pragma once
// One source line of one covered function: the addresses of its instructions, how many of them ran, and its
// executions. Its coverage state moves NotCovered -> PartiallyCovered -> Covered as its instructions first run,
// and each move is counted into the function and its file.
#include <cstdint>
#include <memory>
#include <vector>

#include "analysisdata/ExecHistory.h"

namespace vexaov {

class CCAsmInstruction;
class CCCoveredFunction;
class CCInstructionCollection;

class CCSourceLine : public std::enable_shared_from_this<CCSourceLine> {
 public:
  enum State : int { Unknown = 0, NotCovered = 1, PartiallyCovered = 2, Covered = 3 };

  CCSourceLine(std::uint32_t line, std::shared_ptr<CCInstructionCollection> instructions)
      : m_Line(line), m_Instructions(std::move(instructions)) {}

  // Attaches the instruction to this line (the line must be owned by a shared pointer).
  void addInstruction(const std::shared_ptr<CCAsmInstruction>& instruction);
  // One more of its instructions ran for the first time.
  void incrementCovered();
  State getState() const { return stateFor(m_CoveredInstructions); }
  void addExecution(std::uint64_t time, const PerfMetrics& metrics);
  void incrementCoveredBranches();

  std::uint32_t m_Line;
  std::shared_ptr<CCInstructionCollection> m_Instructions;
  std::vector<std::uint64_t> m_Addresses;
  std::shared_ptr<CCCoveredFunction> m_Function;
  std::uint32_t m_CoveredInstructions = 0;
  std::uint64_t m_Executions = 0;
  std::uint64_t m_Time = 0;
  PerfMetrics m_Metrics;

 private:
  State stateFor(std::uint32_t covered) const;
};

}  // namespace vexaov
