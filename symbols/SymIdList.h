#pragma once
// The id lists of a scope (children, variables, declarations), 32 bits an id: ids are DIE offsets or numbers
// below 2^32 (kNoId is 2^32-1). A list is one pointer: the count lies in the word before the first id, so that
// the many empty lists cost nothing else. A list grows in a heap block of its own (capacity in the word before the
// count) while its unit is walked; once the unit is done the database moves it into its id pool, where it takes
// one word more than its length and no allocation of its own.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace ryn {
namespace internal {

class SymIdList {
public:
    SymIdList() = default;
    SymIdList(const SymIdList&) = delete;
    SymIdList& operator=(const SymIdList&) = delete;
    ~SymIdList()
    {
        if (own()) std::free(ids() - 2);
    }

    std::int32_t count() const { return static_cast<std::int32_t>(length()); }
    bool empty() const { return m_Tagged == 0; }
    std::uint64_t operator[](std::int32_t i) const { return ids()[i]; }
    const std::uint32_t* begin() const { return ids(); }
    const std::uint32_t* end() const { return ids() + length(); }

    void append(std::uint64_t id)
    {
        const std::uint32_t n = length();
        if (!own() || n == ids()[-2]) grow(n);
        ids()[n] = static_cast<std::uint32_t>(id);
        ids()[-1] = n + 1;
    }

private:
    friend class SymIdPool;
    // Bit 0 of the pointer: the ids lie in a heap block of the list's own rather than in a pool.
    static constexpr std::uintptr_t kOwn = 1;

    std::uint32_t* ids() const { return reinterpret_cast<std::uint32_t*>(m_Tagged & ~kOwn); }
    std::uint32_t length() const { return m_Tagged == 0 ? 0 : ids()[-1]; }
    bool own() const { return (m_Tagged & kOwn) != 0; }

    // Doubles the room; a pooled list moves back into a block of its own.
    void grow(std::uint32_t n)
    {
        const std::uint32_t room = n < 2 ? 4 : n * 2;
        auto* block = static_cast<std::uint32_t*>(std::malloc((room + 2) * sizeof(std::uint32_t)));
        if (block == nullptr) throw std::bad_alloc();
        block[0] = room;
        block[1] = n;
        if (n != 0) std::memcpy(block + 2, ids(), n * sizeof(std::uint32_t));
        if (own()) std::free(ids() - 2);
        m_Tagged = reinterpret_cast<std::uintptr_t>(block + 2) | kOwn;
    }

    std::uintptr_t m_Tagged = 0;  // the first id's address (0: no ids), tagged with kOwn
};

// Holds the ids of finished lists back to back (each after its count) in blocks that never move.
class SymIdPool {
public:
    // Moves the list's ids into the pool; a list already there stays.
    void pack(SymIdList& list)
    {
        if (!list.own()) return;
        std::uint32_t* from = list.ids();
        const std::uint32_t n = from[-1];
        std::uintptr_t kept = 0;
        if (n != 0) {
            std::uint32_t* at = allocate(n + 1);
            std::memcpy(at, from - 1, (n + 1) * sizeof(std::uint32_t));
            kept = reinterpret_cast<std::uintptr_t>(at + 1);
        }
        std::free(from - 2);
        list.m_Tagged = kept;
    }

private:
    static constexpr std::size_t kBlockIds = 1u << 16;
    std::uint32_t* allocate(std::size_t n)
    {
        if (n > kBlockIds / 4) {
            // A long list gets a block of its own, so that the current block's rest is not wasted.
            m_Large.emplace_back(new std::uint32_t[n]);
            return m_Large.back().get();
        }
        if (m_Blocks.empty() || m_Used + n > kBlockIds) {
            m_Blocks.emplace_back(new std::uint32_t[kBlockIds]);
            m_Used = 0;
        }
        std::uint32_t* at = m_Blocks.back().get() + m_Used;
        m_Used += n;
        return at;
    }

    std::vector<std::unique_ptr<std::uint32_t[]>> m_Blocks;
    std::vector<std::unique_ptr<std::uint32_t[]>> m_Large;
    std::size_t m_Used = 0;
};

// Ids in the order they were added, 32 bits each while every id fits; the first wider id moves them all to 64 bits.
class SymIdArray {
public:
    void push_back(std::uint64_t id)
    {
        if (m_Wide.empty() && id <= 0xFFFFFFFFu) {
            m_Narrow.push_back(static_cast<std::uint32_t>(id));
            return;
        }
        if (m_Wide.empty()) {
            m_Wide.assign(m_Narrow.begin(), m_Narrow.end());
            std::vector<std::uint32_t>().swap(m_Narrow);
        }
        m_Wide.push_back(id);
    }
    std::size_t size() const { return m_Wide.empty() ? m_Narrow.size() : m_Wide.size(); }
    std::uint64_t operator[](std::size_t i) const { return m_Wide.empty() ? m_Narrow[i] : m_Wide[i]; }
    void shrink_to_fit()
    {
        m_Narrow.shrink_to_fit();
        m_Wide.shrink_to_fit();
    }

private:
    std::vector<std::uint32_t> m_Narrow;
    std::vector<std::uint64_t> m_Wide;  // every id, once one is wider than 32 bits
};

}  // namespace internal
}  // namespace ryn
