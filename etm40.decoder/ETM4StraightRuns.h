#pragma once
// Straight runs of traced code that a walk has passed before: from a start address, how many instructions follow
// one another before the first one a walk must look at itself (a waypoint, with exception keys a load or store, or
// an address without code), and that instruction. A walk that starts where a run starts passes the whole run in
// one step instead of asking the executable for every instruction.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace ov_sym_service {
class Instruction_Impl;
}  // namespace ov_sym_service

namespace ETM4_0 {

class StraightRuns {
 public:
  struct Run {
    std::uint64_t start = ~std::uint64_t(0);
    // The instruction that ends the run (owned by the executable), or null when none was found there.
    ov_sym_service::Instruction_Impl* stop = nullptr;
    std::uint16_t count = 0;    // instructions in the run; 0 when the walk stops at the start itself
    std::uint16_t bytes = 0;    // their sizes added up: the first instruction after the run is at start + bytes
    std::uint8_t lastSize = 0;  // size of the run's last instruction
    bool keys = false;          // found with exception keys on (loads and stores end a run)
  };
  // The runs of one executable: a small direct-mapped table (a run replaces the one that shared its slot).
  class Table {
   public:
    const Run* find(std::uint64_t start, bool keys) const {
      const Run& run = m_Slots[slotOf(start)];
      return run.start == start && run.keys == keys ? &run : nullptr;
    }
    // Keeps a run that passes instructions or names its stop; a run too long to hold is not kept.
    void record(std::uint64_t start, std::uint32_t count, std::uint32_t bytes, std::uint32_t lastSize, bool keys,
                ov_sym_service::Instruction_Impl* stop) {
      if ((count == 0 && stop == nullptr) || count > 0xFFFFu || bytes > 0xFFFFu || lastSize > 0xFFu) return;
      Run& run = m_Slots[slotOf(start)];
      run.start = start;
      run.stop = stop;
      run.count = static_cast<std::uint16_t>(count);
      run.bytes = static_cast<std::uint16_t>(bytes);
      run.lastSize = static_cast<std::uint8_t>(lastSize);
      run.keys = keys;
    }

   private:
    static constexpr unsigned kSlotBits = 12;
    static std::size_t slotOf(std::uint64_t start) {
      return static_cast<std::size_t>((start * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
    }
    std::vector<Run> m_Slots = std::vector<Run>(std::size_t(1) << kSlotBits);
  };

  // Forgets every run (the executables may be gone).
  void clear() { m_Tables.clear(); }

  // The runs of `executable`, made on first use.
  Table& of(const void* executable) {
    for (auto& entry : m_Tables)
      if (entry.first == executable) return *entry.second;
    m_Tables.emplace_back(executable, std::make_unique<Table>());
    return *m_Tables.back().second;
  }

 private:
  std::vector<std::pair<const void*, std::unique_ptr<Table>>> m_Tables;
};

}  // namespace ETM4_0
