#pragma once
// Owning index of database records by id. Records of a DWARF walk arrive in ascending id (DIE offset) order: they
// are made one after another in a block store and searched there by their number, with no array or tree node of
// their own. The few that arrive out of order (pieces added after their unit, functions from the ELF symbols) are
// made in a second store and filed in a tree beside it. Lookups search both; visits go in ascending id order over
// both.
#include <cstdint>
#include <map>
#include <vector>

#include "symbols/SymBlockStore.h"

namespace ryn {
namespace internal {

template <class T>
class SymIdIndex {
public:
    SymIdIndex() = default;
    SymIdIndex(const SymIdIndex&) = delete;
    SymIdIndex& operator=(const SymIdIndex&) = delete;

    // A new record with the id; null when the id is taken or does not fit the records' 32 bits.
    T* insert(std::uint64_t id)
    {
        if (id > 0xFFFFFFFFu) return nullptr;
        const std::size_t n = m_Sorted.size();
        const bool ascending = n == 0 || m_Sorted.at(n - 1)->id < id;
        if (ascending ? m_Extra.count(id) != 0 : find(id) != nullptr) return nullptr;
        T* record = ascending ? m_Sorted.allocate() : m_OutOfOrder.allocate();
        record->id = id;
        if (!ascending) m_Extra.emplace(id, record);
        return record;
    }

    T* find(std::uint64_t id) const
    {
        const std::size_t at = sorted_slot(id);
        if (at != kNone) return m_Sorted.at(at);
        if (m_Extra.empty()) return nullptr;
        auto e = m_Extra.find(id);
        return e == m_Extra.end() ? nullptr : e->second;
    }

    // Takes the record out of the index. The record itself stays in its block until the index goes; a record made
    // in order is only marked as taken out.
    void erase(std::uint64_t id)
    {
        const std::size_t at = sorted_slot(id);
        if (at == kNone) {
            m_Extra.erase(id);
            return;
        }
        if (m_Erased.size() <= at) m_Erased.resize(at + 1, false);
        m_Erased[at] = true;
    }

    // Calls f(record) for the records with begin <= id < end in ascending id order while f returns true.
    template <class F>
    void visit(std::uint64_t begin, std::uint64_t end, F f) const
    {
        std::size_t s = lower_slot(begin);
        const std::size_t count = m_Sorted.size();
        auto e = m_Extra.lower_bound(begin);
        while (true) {
            while (s < count && erased(s)) ++s;
            const T* next = s < count ? m_Sorted.at(s) : nullptr;
            const bool more_sorted = next != nullptr && next->id < end;
            const bool more_extra = e != m_Extra.end() && e->first < end;
            if (!more_sorted && !more_extra) return;
            if (more_sorted && (!more_extra || next->id < e->first)) {
                if (!f(m_Sorted.at(s))) return;
                ++s;
            } else {
                if (!f(e->second)) return;
                ++e;
            }
        }
    }
    template <class F>
    void visit(F f) const
    {
        visit(0, ~0ull, f);
    }

    // Gives back spare room; called when a load is done.
    void shrink() { m_Erased.shrink_to_fit(); }

private:
    static constexpr std::size_t kNone = ~std::size_t(0);

    bool erased(std::size_t at) const { return at < m_Erased.size() && m_Erased[at]; }
    // The number of the first record made in order whose id is not below `id`.
    std::size_t lower_slot(std::uint64_t id) const
    {
        std::size_t lo = 0, n = m_Sorted.size();
        while (n > 0) {
            const std::size_t half = n / 2;
            if (m_Sorted.at(lo + half)->id < id) {
                lo += half + 1;
                n -= half + 1;
            } else {
                n = half;
            }
        }
        return lo;
    }
    // The number of the record made in order that holds the id and is not taken out; kNone when none does.
    std::size_t sorted_slot(std::uint64_t id) const
    {
        const std::size_t at = lower_slot(id);
        return at < m_Sorted.size() && m_Sorted.at(at)->id == id && !erased(at) ? at : kNone;
    }

    SymBlockStore<T> m_Sorted;      // records in ascending id order
    SymBlockStore<T> m_OutOfOrder;  // the records of m_Extra
    std::map<std::uint64_t, T*> m_Extra;
    std::vector<bool> m_Erased;  // by number in m_Sorted; as long as the last one taken out
};

}  // namespace internal
}  // namespace ryn
