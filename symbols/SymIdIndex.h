#pragma once
// Owning index of database records by id. Records of a DWARF walk arrive in ascending id (DIE offset) order: they
// are made one after another in a block store and searched there by their number, with no array or tree node of
// their own. The few that arrive out of order (pieces added after their unit, functions from the ELF symbols) are
// made in a second store and filed in a tree beside it. Lookups search both; visits go in ascending id order over
// both.
#include <algorithm>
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
        if (!ascending)
            m_Extra.emplace(id, record);
        else if (m_BlockFirstIds.size() < m_Sorted.blocks())
            m_BlockFirstIds.push_back(static_cast<std::uint32_t>(id));
        return record;
    }

    T* find(std::uint64_t id) const
    {
        std::size_t at = 0;
        T* record = lower_record(id, at);
        if (record != nullptr && record->id == id && !erased(at)) return record;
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
    // The first record made in order whose id is not below `id`, with its number: the block by the first ids, then
    // the record in the block. Null (and the number size()) when every id is below.
    T* lower_record(std::uint64_t id, std::size_t& number) const
    {
        const std::size_t b = static_cast<std::size_t>(
            std::upper_bound(m_BlockFirstIds.begin(), m_BlockFirstIds.end(), id) - m_BlockFirstIds.begin());
        if (b == 0) {
            number = 0;
            return m_Sorted.size() != 0 ? m_Sorted.at(0) : nullptr;
        }
        T* first = m_Sorted.block(b - 1);
        const std::size_t made = m_Sorted.made_in_block(b - 1);
        T* at = std::lower_bound(first, first + made, id, [](const T& r, std::uint64_t v) { return r.id < v; });
        const std::size_t in_block = static_cast<std::size_t>(at - first);
        number = SymBlockStore<T>::first_of_block(b - 1) + in_block;
        if (in_block < made) return at;
        return number < m_Sorted.size() ? m_Sorted.at(number) : nullptr;
    }
    std::size_t lower_slot(std::uint64_t id) const
    {
        std::size_t number = 0;
        lower_record(id, number);
        return number;
    }
    // The number of the record made in order that holds the id and is not taken out; kNone when none does.
    std::size_t sorted_slot(std::uint64_t id) const
    {
        std::size_t at = 0;
        const T* record = lower_record(id, at);
        return record != nullptr && record->id == id && !erased(at) ? at : kNone;
    }

    SymBlockStore<T> m_Sorted;      // records in ascending id order
    SymBlockStore<T> m_OutOfOrder;  // the records of m_Extra
    std::map<std::uint64_t, T*> m_Extra;
    std::vector<std::uint32_t> m_BlockFirstIds;  // the id of each block's first record in m_Sorted
    std::vector<bool> m_Erased;  // by number in m_Sorted; as long as the last one taken out
};

}  // namespace internal
}  // namespace ryn
