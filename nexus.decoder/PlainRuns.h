#pragma once
// Runs of plain instructions (neither conditional nor a change of flow) that the program-flow walk has passed: from
// a start address, how many follow one another, their bytes and half-words added up, and the last of them. A walk
// that reaches the start of a known run passes it in one step instead of looking up and classifying each
// instruction. The runs belong to one executable and one conditional-history setting; they are forgotten when
// either changes.
#include <cstdint>
#include <vector>

#include "analysisdata/SymbolServicesInterface.h"

namespace Nexus {

class PlainRuns {
 public:
  struct Run {
    std::uint64_t start = ~std::uint64_t(0);
    std::uint32_t count = 0;      // instructions in the run
    std::uint32_t halfWords = 0;  // each instruction's size / 2 added up, as the walk counts them
    std::uint64_t bytes = 0;      // the instruction after the run is at start + bytes
    ov_sym_service::Instruction_Impl* last = nullptr;  // owned by the executable
  };

  // The runs of `executable` walked with `conditionalHistory`; those of any other are forgotten.
  void use(const ov_sym_service::Executable_Impl* executable, bool conditionalHistory) {
    if (executable == m_Executable && conditionalHistory == m_Conditional) return;
    m_Slots.clear();
    m_Executable = executable;
    m_Conditional = conditionalHistory;
  }
  const Run* find(std::uint64_t start) const {
    if (m_Slots.empty()) return nullptr;
    const Run& run = m_Slots[slotOf(start)];
    return run.start == start ? &run : nullptr;
  }
  // Keeps a run in place of the one that shared its slot, unless that is a longer run from the same start (a walk
  // that ends inside a run knows only its first part).
  void record(const Run& run) {
    if (run.count == 0) return;
    if (m_Slots.empty()) m_Slots.resize(std::size_t(1) << kSlotBits);
    Run& slot = m_Slots[slotOf(run.start)];
    if (slot.start == run.start && slot.count >= run.count) return;
    slot = run;
  }

 private:
  static constexpr unsigned kSlotBits = 12;
  static std::size_t slotOf(std::uint64_t start) {
    return static_cast<std::size_t>((start * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
  }
  std::vector<Run> m_Slots;  // direct-mapped; made on the first run kept
  const ov_sym_service::Executable_Impl* m_Executable = nullptr;
  bool m_Conditional = false;
};

}  // namespace Nexus
