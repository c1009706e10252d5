#include "pipeline/KeptProgramRows.h"

#include <algorithm>

namespace zelkor {
namespace {

// A row longer than this (a run of hundreds of instructions) is seldom walked again the same way: not kept.
constexpr std::size_t kLongestKept = 16 * 1024;
// All the kept text, and the executables held for it, are dropped when either grows past its bound.
constexpr std::size_t kMostBytes = 16 * 1024 * 1024;
constexpr std::size_t kMostExecutables = 64;

}  // namespace

KeptProgramRows::KeptProgramRows() : m_Slots(std::size_t(1) << kSlotBits) {}

KeptProgramRows::~KeptProgramRows() = default;

void KeptProgramRows::keep(const CodeKey& key, const std::string& separator, std::string_view cells,
                           std::string_view lines) {
  if (cells.size() + lines.size() > kLongestKept) return;
  if (separator != m_Separator || m_Bytes > kMostBytes || m_Held.size() > kMostExecutables) {
    clear();
    m_Separator = separator;
  }
  hold(key.executable);
  hold(key.sourceExecutable);
  hold(key.targetExecutable);
  Slot& slot = m_Slots[slotOf(key)];
  m_Bytes -= slot.rows.cells.size() + slot.rows.lines.size();
  slot.key = key;
  slot.rows.cells.assign(cells);
  slot.rows.lines.assign(lines);
  slot.used = true;
  m_Bytes += cells.size() + lines.size();
}

void KeptProgramRows::clear() {
  for (Slot& slot : m_Slots) {
    slot.used = false;
    slot.rows = Rows();
  }
  m_Bytes = 0;
  m_Handles.clear();
  m_Held.clear();
}

void KeptProgramRows::hold(ov_sym_service::Executable_Impl* executable) {
  if (!executable || std::find(m_Held.begin(), m_Held.end(), executable) != m_Held.end()) return;
  m_Held.push_back(executable);
  m_Handles.push_back(std::make_unique<ov_sym_service::Executable>(executable));
}

std::unique_ptr<KeptProgramRows> KeptProgramRowsShelf::take() {
  {
    std::lock_guard<std::mutex> guard(m_Lock);
    if (!m_Sets.empty()) {
      std::unique_ptr<KeptProgramRows> rows = std::move(m_Sets.back());
      m_Sets.pop_back();
      return rows;
    }
  }
  return std::make_unique<KeptProgramRows>();
}

void KeptProgramRowsShelf::give(std::unique_ptr<KeptProgramRows> rows) {
  std::lock_guard<std::mutex> guard(m_Lock);
  m_Sets.push_back(std::move(rows));
}

}  // namespace zelkor
