#pragma once
// Straight runs of traced code that a walk has passed before: from a start address, how many instructions follow
// one another before the first one a walk must look at itself (a waypoint, with exception keys a load or store, or
// an address without code). A walk that starts where a run starts passes the whole run in one step instead of
// asking the executable for every instruction.
#include <cstdint>
#include <memory>
#include <vector>

namespace vexaov {
class TraceConfiguration;
}  // namespace vexaov

namespace ETM4_0 {

class StraightRuns {
 public:
  struct Run {
    std::uint64_t start = ~std::uint64_t(0);
    const void* executable = nullptr;
    std::uint32_t count = 0;     // instructions in the run
    std::uint32_t bytes = 0;     // their sizes added up: the first instruction after the run is at start + bytes
    std::uint32_t lastSize = 0;  // size of the run's last instruction
    bool keys = false;           // found with exception keys on (loads and stores end a run)
  };

  // Executables live as long as the trace configuration that holds them: runs found under another configuration
  // (or one that is gone) are forgotten.
  void adopt(const std::shared_ptr<vexaov::TraceConfiguration>& configuration) {
    if (configuration.get() == m_Raw && !m_Configuration.expired()) return;
    m_Slots.clear();
    m_Configuration = configuration;
    m_Raw = configuration.get();
  }

  // The run starting at `start` in `executable`; null when none is known.
  const Run* find(const void* executable, std::uint64_t start, bool keys) const {
    if (m_Slots.empty()) return nullptr;
    const Run& run = m_Slots[slotOf(start)];
    return run.start == start && run.executable == executable && run.keys == keys ? &run : nullptr;
  }

  // Keeps a run of at least one instruction, in place of whatever run shared its slot.
  void record(const Run& run) {
    if (run.count == 0) return;
    if (m_Slots.empty()) m_Slots.resize(kSlots);
    m_Slots[slotOf(run.start)] = run;
  }

 private:
  static constexpr unsigned kSlotBits = 13;
  static constexpr std::size_t kSlots = std::size_t(1) << kSlotBits;
  static std::size_t slotOf(std::uint64_t start) {
    return static_cast<std::size_t>((start * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
  }

  std::vector<Run> m_Slots;
  std::weak_ptr<vexaov::TraceConfiguration> m_Configuration;
  const vexaov::TraceConfiguration* m_Raw = nullptr;
};

}  // namespace ETM4_0
