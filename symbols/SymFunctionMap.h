#pragma once
// Functions by start address: one sorted array of (start, scope) pairs, 16 bytes a function instead of a tree
// node each. Functions with the same start keep the order they were added in, as in a multimap.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace ryn {
namespace internal {

class SymScope;

class SymFunctionMap {
public:
    using value_type = std::pair<std::uint64_t, SymScope*>;
    using const_iterator = std::vector<value_type>::const_iterator;

    // Adds a function; the map is in address order again once sort() has run.
    void emplace(std::uint64_t start, SymScope* scope)
    {
        if (!m_Entries.empty() && start < m_Entries.back().first) m_Sorted = false;
        m_Entries.emplace_back(start, scope);
    }
    void sort()
    {
        if (!m_Sorted)
            std::stable_sort(m_Entries.begin(), m_Entries.end(),
                             [](const value_type& a, const value_type& b) { return a.first < b.first; });
        m_Sorted = true;
        m_Entries.shrink_to_fit();
    }

    std::size_t size() const { return m_Entries.size(); }
    bool empty() const { return m_Entries.empty(); }
    const_iterator begin() const { return m_Entries.begin(); }
    const_iterator end() const { return m_Entries.end(); }
    // The first function that starts at or after the address.
    const_iterator lower_bound(std::uint64_t start) const
    {
        return std::lower_bound(m_Entries.begin(), m_Entries.end(), start,
                                [](const value_type& e, std::uint64_t a) { return e.first < a; });
    }

private:
    std::vector<value_type> m_Entries;
    bool m_Sorted = true;
};

}  // namespace internal
}  // namespace ryn
