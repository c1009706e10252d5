#pragma once
// The functions of the code coverage model: a covered function (in a file where code ran) with its source lines
// and counters, and a function that never ran, with or without its conditional branch count.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>

#include <boost/unordered_map.hpp>

#include "analysisdata/ExecHistory.h"
#include "analysisdata/SymbolServicesInterface.h"

namespace vexaov {

class CCFile;
class CCInstructionCollection;
class CCSourceLine;

// What a covered function and a covered file count: instructions that ran, conditional branches and the
// directions seen, partially and fully covered lines, time and metrics.
struct CCCoverageCounters {
  std::uint32_t m_ExecutedInstructions = 0;
  std::uint32_t m_BranchCount = 0;
  std::uint32_t m_CoveredBranches = 0;
  std::uint32_t m_PartiallyCoveredLines = 0;
  std::uint32_t m_CoveredLines = 0;
  std::uint64_t m_Time = 0;
  PerfMetrics m_Metrics;
};

class CCFunctionBase {
 public:
  explicit CCFunctionBase(ov_sym_service::Procedure procedure) : m_Procedure(procedure) {}
  virtual ~CCFunctionBase() = default;

  virtual std::uint32_t getId() const { return m_Procedure->get_id(); }
  virtual std::uint32_t getLinesCount() const = 0;
  virtual std::uint32_t getBranchesCount() const = 0;
  // Counts the function's own instructions and lines (those of procedures inlined into it excluded).
  virtual void populate() = 0;
  virtual std::uint32_t getExecutedInstructionsCount() const { return 0; }
  virtual std::uint32_t getCoveredLinesCount() const { return 0; }
  virtual std::uint32_t getPartiallyCoveredLinesCount() const { return 0; }
  virtual std::uint32_t getCoveredBranchesCount() const { return 0; }
  virtual std::uint64_t getTime() const { return 0; }
  virtual PerfMetrics getMetrics() const { return PerfMetrics(); }
  virtual bool isNotCovered() const = 0;
  virtual void setFile(std::shared_ptr<CCFile>) {}

  ov_sym_service::Procedure m_Procedure;
  std::uint32_t m_InstructionCount = 0;
};

class CCCoveredFunction : public CCFunctionBase,
                          public CCCoverageCounters,
                          public std::enable_shared_from_this<CCCoveredFunction> {
 public:
  CCCoveredFunction(ov_sym_service::Procedure procedure, std::shared_ptr<CCInstructionCollection> instructions)
      : CCFunctionBase(procedure), m_Instructions(std::move(instructions)) {}

  std::uint32_t getLinesCount() const override;
  std::uint32_t getBranchesCount() const override { return m_BranchCount; }
  // Builds the records of the procedure's own instructions and attaches them to their source lines.
  void populate() override;
  std::uint32_t getExecutedInstructionsCount() const override { return m_ExecutedInstructions; }
  std::uint32_t getCoveredLinesCount() const override { return m_CoveredLines; }
  std::uint32_t getPartiallyCoveredLinesCount() const override { return m_PartiallyCoveredLines; }
  std::uint32_t getCoveredBranchesCount() const override { return m_CoveredBranches; }
  std::uint64_t getTime() const override { return m_Time; }
  PerfMetrics getMetrics() const override { return m_Metrics; }
  bool isNotCovered() const override { return false; }
  void setFile(std::shared_ptr<CCFile> file) override { m_File = std::move(file); }

  // Each changes the function's counter and the same counter of its file.
  void incrementExecutedInstructions();
  void incrementCoveredLines();
  void incrementPartiallyCoveredLines();
  void decrementPartiallyCoveredLines();
  void incrementCoveredBranches();
  void addExecution(std::uint64_t time, const PerfMetrics& metrics);

  // Drops the lines and the file, which point back at the function.
  void release();

  boost::unordered_map<std::uint32_t, std::shared_ptr<CCSourceLine>> m_Lines;
  std::shared_ptr<CCInstructionCollection> m_Instructions;
  std::shared_ptr<CCFile> m_File;
};

// A function none of whose code ran, in a file that has no code that ran.
class CCNotCoveredFunction : public CCFunctionBase {
 public:
  using CCFunctionBase::CCFunctionBase;

  std::uint32_t getLinesCount() const override { return static_cast<std::uint32_t>(m_Lines.size()); }
  std::uint32_t getBranchesCount() const override { return 0; }
  // Counts the instructions from the entry address and collects their lines.
  void populate() override;
  bool isNotCovered() const override { return true; }
  virtual bool hasBranches() const { return false; }
  virtual void incrementBranches() {}

  std::set<std::uint32_t> m_Lines;
};

// A function that never ran, in a file where other code ran: it also counts its conditional branches.
class CCNotCoveredFunctionWithBranches : public CCNotCoveredFunction {
 public:
  using CCNotCoveredFunction::CCNotCoveredFunction;

  std::uint32_t getBranchesCount() const override { return m_BranchCount; }
  bool hasBranches() const override { return true; }
  void incrementBranches() override { ++m_BranchCount; }

  std::uint32_t m_BranchCount = 0;
};

// Visits every instruction address from the procedure's entry address up to entry + size. At the entry of
// another procedure inlined there `visit` also gets that procedure, and the rest of its body is passed over;
// otherwise it gets an empty handle.
void walkFromEntry(ov_sym_service::Executable_Impl& image, ov_sym_service::Procedure procedure,
                   const std::function<void(std::uint64_t, ov_sym_service::Procedure)>& visit);

// Byte order of the procedures' names; false when either is empty.
bool compareFunctionsByName(std::shared_ptr<CCFunctionBase> a, std::shared_ptr<CCFunctionBase> b);

}  // namespace vexaov
