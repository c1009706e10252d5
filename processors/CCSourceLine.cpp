/*
 * Keeps one source line's coverage: the addresses of its instructions, how many of them ran, and
 * its time, executions and metrics. Every change is passed on to the line's function's totals.
 * addInstruction must run for each instruction before coverage is counted, since the state
 * compares the covered count with the number of addresses. incrementCovered turns each change of
 * state into the function's covered and partial line counts.
 */
#include "processors/CCSourceLine.h"

#include <iostream>

#include "processors/CCFunctions.h"
#include "processors/CCInstructions.h"
#include "processors/CCMetrics.h"

namespace vexaov {

CCSourceLine::State CCSourceLine::stateFor(std::uint32_t covered) const {
  const std::size_t count = m_Addresses.size();
  // More covered than addresses is Unknown; with 3 addresses, 1 covered is partial and 3 covered
  // is covered.
  if (covered > count) return Unknown;
  if (covered == 0) return NotCovered;
  return covered < count ? PartiallyCovered : Covered;
}

void CCSourceLine::addInstruction(const std::shared_ptr<CCAsmInstruction>& instruction) {
  if (!instruction) {
    ccSourceLineLog().Get("[CCSourceLine::addInstruction] Invalid instruction", logERROR);
    return;
  }
  m_Addresses.push_back(instruction->m_Instruction->get_address());
  // shared_from_this needs this line to be owned by a shared_ptr already.
  instruction->m_SourceLine = shared_from_this();
}

void CCSourceLine::incrementCovered() {
  const State before = getState();
  ++m_CoveredInstructions;
  const State after = getState();
  if (before == Unknown || after == Unknown) {
    std::cerr << "Detected Unknown state in CCSourceLine" << std::endl;
    return;
  }
  if (!m_Function) {
    std::cerr << "Orphan line. ID : " << m_Line << std::endl;
    return;
  }
  m_Function->incrementExecutedInstructions();
  if (m_Line == 0 || before == after) return;
  if (before == NotCovered && after == Covered) {
    m_Function->incrementCoveredLines();
  } else if (before == NotCovered && after == PartiallyCovered) {
    m_Function->incrementPartiallyCoveredLines();
  } else if (before == PartiallyCovered && after == Covered) {
    m_Function->decrementPartiallyCoveredLines();
    m_Function->incrementCoveredLines();
  } else {
    std::cerr << "[incrementCovered] Unknown transition from " << static_cast<int>(before) << " to "
              << static_cast<int>(after) << " state" << std::endl;
  }
}

void CCSourceLine::addExecution(std::uint64_t time, const PerfMetrics& metrics) {
  m_Time += time;
  ++m_Executions;
  mergeCoverageMetrics(m_Metrics, metrics);
  if (m_Function) m_Function->addExecution(time, metrics);
}

void CCSourceLine::incrementCoveredBranches() {
  if (m_Function) m_Function->incrementCoveredBranches();
}

}  // namespace vexaov
