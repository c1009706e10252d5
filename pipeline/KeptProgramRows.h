#pragma once
// The text of program rows made before, kept by the code the rows are made from: a trace walks the same straight
// runs of code and the same branches again and again, and the rows of a run (its description, its address cells
// and a line per instruction, with the instruction's text) depend on nothing else. A row writer that finds an
// event's code kept copies the kept text instead of looking each instruction up and writing its line again.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "analysisdata/TraceEvents.h"

namespace zelkor {

class KeptProgramRows {
 public:
  using CodeKey = vexaov::AsmProgramTraceEvent::CodeKey;
  // The cells from the Description cell up to the separator before the Timestamp cell, and the lines after the row.
  struct Rows {
    std::string cells;
    std::string lines;
  };

  KeptProgramRows();
  ~KeptProgramRows();
  KeptProgramRows(const KeptProgramRows&) = delete;
  KeptProgramRows& operator=(const KeptProgramRows&) = delete;

  // The rows kept for `key` written with `separator`; nullptr where none are.
  const Rows* find(const CodeKey& key, const std::string& separator) const {
    if (separator != m_Separator) return nullptr;
    const Slot& slot = m_Slots[slotOf(key)];
    return slot.used && same(slot.key, key) ? &slot.rows : nullptr;
  }
  // Keeps the rows of `key` written with `separator`, in place of what shared their slot. Rows too long to be
  // worth keeping are not kept. The executables of the key are held while anything is kept, so that a key's
  // addresses cannot come back as another executable's.
  void keep(const CodeKey& key, const std::string& separator, std::string_view cells, std::string_view lines);
  // Forgets every row and lets the executables go.
  void clear();

 private:
  struct Slot {
    CodeKey key;
    Rows rows;
    bool used = false;
  };
  static bool same(const CodeKey& a, const CodeKey& b) {
    return a.executable == b.executable && a.address == b.address && a.count == b.count &&
           a.sourceExecutable == b.sourceExecutable && a.source == b.source &&
           a.targetExecutable == b.targetExecutable && a.target == b.target;
  }
  // A trace of a few cores runs through tens of thousands of distinct runs and branches.
  static constexpr unsigned kSlotBits = 15;
  static std::size_t slotOf(const CodeKey& key) {
    std::uint64_t h = key.address * 0x9E3779B97F4A7C15ull;
    h ^= (key.target + key.count) * 0xC2B2AE3D27D4EB4Full;
    h ^= reinterpret_cast<std::uintptr_t>(key.executable) * 0x165667B19E3779F9ull;
    return static_cast<std::size_t>(h >> (64 - kSlotBits));
  }
  void hold(ov_sym_service::Executable_Impl* executable);

  std::vector<Slot> m_Slots;
  std::string m_Separator;
  std::size_t m_Bytes = 0;  // text kept in all slots
  std::vector<ov_sym_service::Executable_Impl*> m_Held;
  std::vector<std::unique_ptr<ov_sym_service::Executable>> m_Handles;  // one per held executable
};

// Kept rows for row writers on several threads: each writer takes a set for a run of events and gives it back, so a
// set is used by one thread at a time and kept from run to run.
class KeptProgramRowsShelf {
 public:
  std::unique_ptr<KeptProgramRows> take();
  void give(std::unique_ptr<KeptProgramRows> rows);

 private:
  std::mutex m_Lock;
  std::vector<std::unique_ptr<KeptProgramRows>> m_Sets;
};

}  // namespace zelkor
