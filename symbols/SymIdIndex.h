#pragma once
// Owning index of database records by id. Records of a DWARF walk arrive in ascending id (DIE offset) order: they
// go into a sorted vector, 8 bytes a record instead of a tree node each. The few that arrive out of order (pieces
// added after their unit, functions from the ELF symbols) go into a tree beside it. Lookups search both; visits go
// in ascending id order over both.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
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
        const bool ascending = m_Sorted.empty() || m_Sorted.back()->id < id;
        if (ascending ? m_Extra.count(id) != 0 : find(id) != nullptr) return nullptr;
        T* record = allocate();
        record->id = id;
        if (ascending)
            m_Sorted.push_back(record);
        else
            m_Extra.emplace(id, record);
        return record;
    }

    T* find(std::uint64_t id) const
    {
        auto it = sorted_slot(id);
        if (it != m_Sorted.end()) return *it;
        if (m_Extra.empty()) return nullptr;
        auto e = m_Extra.find(id);
        return e == m_Extra.end() ? nullptr : e->second;
    }

    // Takes the record out of the index. Records are erased right after they and their children were made, so
    // few move; the record itself stays in its block until the index goes.
    void erase(std::uint64_t id)
    {
        auto it = sorted_slot(id);
        if (it != m_Sorted.end())
            m_Sorted.erase(it);
        else
            m_Extra.erase(id);
    }

    // Calls f(record) for the records with begin <= id < end in ascending id order while f returns true.
    template <class F>
    void visit(std::uint64_t begin, std::uint64_t end, F f) const
    {
        auto s = std::lower_bound(m_Sorted.begin(), m_Sorted.end(), begin, IdLess());
        auto e = m_Extra.lower_bound(begin);
        while (true) {
            const bool more_sorted = s != m_Sorted.end() && (*s)->id < end;
            const bool more_extra = e != m_Extra.end() && e->first < end;
            if (!more_sorted && !more_extra) return;
            if (more_sorted && (!more_extra || (*s)->id < e->first)) {
                if (!f(*s)) return;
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

    // Gives back the room the sorted vector grew into; called when a load is done.
    void shrink() { m_Sorted.shrink_to_fit(); }

private:
    struct IdLess {
        bool operator()(const T* a, std::uint64_t id) const { return a->id < id; }
    };
    // The slot holding the id; end() when none does.
    typename std::vector<T*>::const_iterator sorted_slot(std::uint64_t id) const
    {
        auto it = std::lower_bound(m_Sorted.begin(), m_Sorted.end(), id, IdLess());
        return it != m_Sorted.end() && (*it)->id == id ? it : m_Sorted.end();
    }
    T* allocate() { return m_Records.allocate(); }

    SymBlockStore<T> m_Records;
    std::vector<T*> m_Sorted;
    std::map<std::uint64_t, T*> m_Extra;
};

}  // namespace internal
}  // namespace ryn
