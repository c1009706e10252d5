#include "analysisdata/ExecHistory.h"

namespace vexaov {

namespace {

// Gives the history its own copy of a list that another history still shares.
template <typename List>
void unshare(std::shared_ptr<List>& list) {
  if (list && list.use_count() > 1) list = std::make_shared<List>(*list);
}

// Appends the entry's element: a real element creates the list (zero-filled up to entry n); a filler element is
// appended only to a list that already holds something.
template <typename List, typename Element>
void appendElement(std::shared_ptr<List>& list, std::size_t n, const Element& element, bool present) {
  if (present) {
    unshare(list);
    if (!list) list = std::make_shared<List>();
    list->resize(n);
    list->push_back(element);
  } else if (list && !list->empty()) {
    unshare(list);
    list->push_back(element);
  }
}

}  // namespace

void ExecHistory::clear() {
  m_Flags.resize(0);
  m_Values.reset();
  m_Metrics.reset();
}

void ExecHistory::pushBack(bool flag, std::uint64_t value, std::shared_ptr<MetricsInfo> metrics) {
  const std::uint32_t n = size();
  appendElement(m_Values, n, value, value != 0);
  const bool hasMetrics = static_cast<bool>(metrics);
  appendElement(m_Metrics, n, metrics, hasMetrics);
  m_Flags.resize(n + 1, flag);
}

void ExecHistory::pushBackRun(std::uint32_t count, bool flag, std::uint64_t value) {
  if (count == 0) return;
  const std::uint32_t n = size();
  // A list exists with either no element or one per entry, so fillers go where pushBack would put them.
  if (value != 0) {
    unshare(m_Values);
    if (!m_Values) m_Values = std::make_shared<ValueList>();
    m_Values->resize(n);
    m_Values->insert(m_Values->end(), count, value);
  } else if (m_Values && !m_Values->empty()) {
    unshare(m_Values);
    m_Values->insert(m_Values->end(), count, 0);
  }
  if (m_Metrics && !m_Metrics->empty()) {
    unshare(m_Metrics);
    m_Metrics->insert(m_Metrics->end(), count, nullptr);
  }
  m_Flags.resize(n + count, flag);
}

std::uint64_t ExecHistory::getValue(std::uint32_t index) const {
  return m_Values && index < m_Values->size() ? (*m_Values)[index] : 0;
}

std::shared_ptr<MetricsInfo> ExecHistory::getMetrics(std::uint32_t index) const {
  return m_Metrics && index < m_Metrics->size() ? (*m_Metrics)[index] : nullptr;
}

ExecHistoryEntry ExecHistory::popBack() {
  ExecHistoryEntry entry;
  const std::uint32_t n = size();
  if (n == 0) return entry;
  entry.flag = m_Flags.test(n - 1);
  entry.value = getValue(n - 1);
  entry.metrics = getMetrics(n - 1);
  if (m_Values && m_Values->size() == n) {
    unshare(m_Values);
    m_Values->pop_back();
  }
  if (m_Metrics && m_Metrics->size() == n) {
    unshare(m_Metrics);
    m_Metrics->pop_back();
  }
  m_Flags.resize(n - 1);
  return entry;
}

}  // namespace vexaov
