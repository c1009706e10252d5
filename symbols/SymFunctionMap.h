#pragma once
// Functions by start address: one sorted array of scope pointers, 8 bytes a function instead of a tree node each;
// a function's start is read from its scope, which keeps it for the database's life. Entries read as (start,
// scope) pairs. Functions with the same start keep the order they were added in, as in a multimap.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

namespace ryn {
namespace internal {

class SymScope;

// Scope is SymScope; a template so that this header needs the scope's members only where the map is used.
template <class Scope>
class BasicSymFunctionMap {
public:
    using value_type = std::pair<std::uint64_t, Scope*>;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = BasicSymFunctionMap::value_type;
        using difference_type = std::ptrdiff_t;
        using reference = value_type;
        // What operator-> hands out: the pair made from the entry.
        struct pointer {
            value_type pair;
            const value_type* operator->() const { return &pair; }
        };

        const_iterator() = default;
        value_type operator*() const { return value_type((*m_At)->start, *m_At); }
        pointer operator->() const { return pointer{**this}; }
        const_iterator& operator++() { ++m_At; return *this; }
        const_iterator operator++(int) { const_iterator old = *this; ++m_At; return old; }
        const_iterator& operator--() { --m_At; return *this; }
        const_iterator operator--(int) { const_iterator old = *this; --m_At; return old; }
        const_iterator& operator+=(difference_type n) { m_At += n; return *this; }
        const_iterator& operator-=(difference_type n) { m_At -= n; return *this; }
        const_iterator operator+(difference_type n) const { return const_iterator(m_At + n); }
        const_iterator operator-(difference_type n) const { return const_iterator(m_At - n); }
        difference_type operator-(const_iterator other) const { return m_At - other.m_At; }
        value_type operator[](difference_type n) const { return *(*this + n); }
        bool operator==(const_iterator other) const { return m_At == other.m_At; }
        bool operator!=(const_iterator other) const { return m_At != other.m_At; }
        bool operator<(const_iterator other) const { return m_At < other.m_At; }

    private:
        friend class BasicSymFunctionMap;
        explicit const_iterator(Scope* const* at) : m_At(at) {}
        Scope* const* m_At = nullptr;
    };

    // Adds a function (its scope's start is its key); the map is in address order again once sort() has run.
    void add(Scope* scope)
    {
        if (!m_Entries.empty() && scope->start < m_Entries.back()->start) m_Sorted = false;
        m_Entries.push_back(scope);
    }
    void sort()
    {
        if (!m_Sorted)
            std::stable_sort(m_Entries.begin(), m_Entries.end(),
                             [](const Scope* a, const Scope* b) { return a->start < b->start; });
        m_Sorted = true;
        m_Entries.shrink_to_fit();
    }

    std::size_t size() const { return m_Entries.size(); }
    bool empty() const { return m_Entries.empty(); }
    const_iterator begin() const { return const_iterator(m_Entries.data()); }
    const_iterator end() const { return const_iterator(m_Entries.data() + m_Entries.size()); }
    // The first function that starts at or after the address.
    const_iterator lower_bound(std::uint64_t start) const
    {
        auto at = std::lower_bound(m_Entries.begin(), m_Entries.end(), start,
                                   [](const Scope* s, std::uint64_t a) { return s->start < a; });
        return const_iterator(m_Entries.data() + (at - m_Entries.begin()));
    }

private:
    std::vector<Scope*> m_Entries;
    bool m_Sorted = true;
};

using SymFunctionMap = BasicSymFunctionMap<SymScope>;

}  // namespace internal
}  // namespace ryn
