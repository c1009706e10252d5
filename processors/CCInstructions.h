#pragma once
// The machine instructions of the code coverage model: the per-context instruction cache, the record of one
// instruction with its execution counters (linear, branch, and the inline-call row the report writer makes at the
// entry of an inlined procedure), and the walk over a procedure's instructions that passes over inlined bodies.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include <boost/unordered_map.hpp>

#include "analysisdata/ExecHistory.h"
#include "analysisdata/SymbolServicesInterface.h"
#include "processors/CCLogs.h"

namespace vexaov {

class CCSourceLine;

class CCAsmInstruction {
 public:
  enum Type : int { Linear = 0, Branch = 1, InlineCall = 2 };

  explicit CCAsmInstruction(ov_sym_service::Instruction instruction) : m_Instruction(instruction) {}
  virtual ~CCAsmInstruction() = default;

  virtual int getType() const { return Linear; }
  virtual std::string getDisassembly() const { return m_Instruction->get_disassembly(); }
  virtual std::string getSourceFile() const { return m_Instruction->source_location().file; }
  virtual std::uint32_t getSourceLine() const {
    return static_cast<std::uint32_t>(m_Instruction->source_location().line);
  }
  // Counts `count` executions into the instruction and, through its source line, into its function and file.
  virtual void execute(int count, std::uint64_t time, const PerfMetrics& metrics);

  ov_sym_service::Instruction m_Instruction;
  std::shared_ptr<CCSourceLine> m_SourceLine;
  std::uint64_t m_Time = 0;
  PerfMetrics m_Metrics;
  std::uint32_t m_ExecutionCount = 0;
};

class CCLinearInstruction : public CCAsmInstruction {
 public:
  using CCAsmInstruction::CCAsmInstruction;
};

// A branch, call or return; a conditional one records the directions it was seen going.
class CCBranchInstruction : public CCAsmInstruction {
 public:
  using CCAsmInstruction::CCAsmInstruction;
  int getType() const override { return Branch; }

  bool isConditional() const { return !m_Instruction.is_null() && m_Instruction->is_conditional(); }
  // The first of each adds one covered branch direction to the line's function and file.
  void markTaken() { mark(m_Taken); }
  void markNotTaken() { mark(m_NotTaken); }

  bool m_Taken = false;
  bool m_NotTaken = false;

 private:
  void mark(bool& direction);
};

// A pseudo-instruction standing for the call of an inlined procedure; never cached, never executed.
class CCInlineCall : public CCAsmInstruction {
 public:
  CCInlineCall(ov_sym_service::Instruction instruction, ov_sym_service::Procedure procedure, std::uint32_t line,
               std::shared_ptr<CCSourceLine> sourceLine);
  int getType() const override { return InlineCall; }
  std::string getDisassembly() const override { return m_Procedure->get_name(); }
  std::uint32_t getSourceLine() const override { return m_Line; }

  ov_sym_service::Procedure m_Procedure;
  std::uint32_t m_Line;
};

// A new record of the instruction at the address: a branch record for branches, calls and returns, otherwise a
// linear one. Empty without an executable, and where the executable has no instruction.
std::shared_ptr<CCAsmInstruction> buildInstruction(const std::shared_ptr<ov_sym_service::Executable>& executable,
                                                   std::uint64_t address, RepeatedMessageLog* messages = nullptr);

// The instruction records of one context, built on first request and kept (an empty result too).
class CCInstructionCollection {
 public:
  explicit CCInstructionCollection(std::shared_ptr<ov_sym_service::Executable> executable,
                                   RepeatedMessageLog* messages = nullptr);

  std::shared_ptr<CCAsmInstruction> getInstruction(std::uint64_t address, bool& cached);
  // The cached record of the address without taking a reference: null with `cached` false when the address was
  // never asked for, null with `cached` true for an address without instruction.
  CCAsmInstruction* findCached(std::uint64_t address, bool& cached) {
    RecentEntry& recent = m_Recent[(address >> 1) % kRecentEntries];
    if (recent.record && recent.address == address) {
      cached = true;
      return recent.record;
    }
    const auto found = m_Instructions.find(address);
    cached = found != m_Instructions.end();
    if (!cached) return nullptr;
    if (found->second) recent = RecentEntry{address, found->second.get()};
    return found->second.get();
  }
  std::shared_ptr<CCAsmInstruction> getInstruction(std::uint64_t address) {
    bool cached = false;
    return getInstruction(address, cached);
  }

  // Drops every record; their source lines point back at this collection.
  void release();

  std::shared_ptr<ov_sym_service::Executable> m_Executable;
  // Records are never removed or replaced, so the recent entries below stay valid.
  boost::unordered_map<std::uint64_t, std::shared_ptr<CCAsmInstruction>> m_Instructions;

 private:
  // A direct-mapped front of the table for the addresses of loops.
  static constexpr std::size_t kRecentEntries = 512;
  struct RecentEntry {
    std::uint64_t address = 0;
    CCAsmInstruction* record = nullptr;
  };
  std::array<RecentEntry, kRecentEntries> m_Recent{};
  RepeatedMessageLog* m_Messages;
};

// Walks a procedure's instruction range; the entry instruction of a procedure inlined into it is yielded, the rest
// of the inlined body is passed over.
class CCInstructionIterator : public ov_sym_service::InstructionIterator {
 public:
  // The end iterator.
  CCInstructionIterator() = default;
  // The first instruction of the procedure's range.
  explicit CCInstructionIterator(ov_sym_service::Procedure procedure);

 protected:
  void increment() override;

 private:
  bool m_Skipping = false;
  std::uint64_t m_SkipEnd = 0;
  ov_sym_service::Procedure m_Container;
};

}  // namespace vexaov
