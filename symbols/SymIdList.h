#pragma once
// The id lists of a scope (children, variables, declarations), 32 bits an id: ids are DIE offsets or numbers
// below 2^32 (kNoId is 2^32-1). A list grows in a heap block of its own while its unit is walked; once the unit is
// done the database moves it into its id pool, where it takes exactly its length and no allocation of its own.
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
        if (m_Capacity != 0) std::free(m_Ids);
    }

    std::int32_t count() const { return static_cast<std::int32_t>(m_Count); }
    bool empty() const { return m_Count == 0; }
    std::uint64_t operator[](std::int32_t i) const { return m_Ids[i]; }
    const std::uint32_t* begin() const { return m_Ids; }
    const std::uint32_t* end() const { return m_Ids + m_Count; }

    void append(std::uint64_t id)
    {
        if (m_Count >= m_Capacity) grow();
        m_Ids[m_Count++] = static_cast<std::uint32_t>(id);
    }

private:
    friend class SymIdPool;
    // Doubles the room; a pooled list moves back into a block of its own.
    void grow()
    {
        const std::uint32_t room = m_Count < 2 ? 4 : m_Count * 2;
        auto* fresh = static_cast<std::uint32_t*>(std::malloc(room * sizeof(std::uint32_t)));
        if (fresh == nullptr) throw std::bad_alloc();
        if (m_Count != 0) std::memcpy(fresh, m_Ids, m_Count * sizeof(std::uint32_t));
        if (m_Capacity != 0) std::free(m_Ids);
        m_Ids = fresh;
        m_Capacity = room;
    }

    std::uint32_t* m_Ids = nullptr;
    std::uint32_t m_Count = 0;
    std::uint32_t m_Capacity = 0;  // 0: the ids lie in a pool (or there are none)
};

// Holds the ids of finished lists back to back in blocks that never move.
class SymIdPool {
public:
    // Moves the list's ids into the pool; a list already there stays.
    void pack(SymIdList& list)
    {
        if (list.m_Capacity == 0) return;
        std::uint32_t* kept = nullptr;
        if (list.m_Count != 0) {
            kept = allocate(list.m_Count);
            std::memcpy(kept, list.m_Ids, list.m_Count * sizeof(std::uint32_t));
        }
        std::free(list.m_Ids);
        list.m_Ids = kept;
        list.m_Capacity = 0;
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

}  // namespace internal
}  // namespace ryn
