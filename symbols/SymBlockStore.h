#pragma once
// Records made in blocks that double up to 4096 records: no allocation of its own for each record, and records
// never move. They live until the store goes.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace ryn {
namespace internal {

template <class T>
class SymBlockStore {
public:
    SymBlockStore() = default;
    SymBlockStore(const SymBlockStore&) = delete;
    SymBlockStore& operator=(const SymBlockStore&) = delete;
    ~SymBlockStore()
    {
        for (std::size_t b = 0; b < m_Blocks.size(); ++b) {
            const std::size_t made = b + 1 == m_Blocks.size() ? m_Used : m_Sizes[b];
            for (std::size_t i = 0; i < made; ++i) m_Blocks[b][i].~T();
            ::operator delete(m_Blocks[b]);
        }
    }

    // A new default-made record. Records are made one at a time as they are asked for, not a block at once: a
    // record is written while it is still in the cache.
    T* allocate()
    {
        if (m_Blocks.empty() || m_Used == m_Sizes.back()) {
            const std::size_t size = m_Blocks.empty() ? 16 : std::min<std::size_t>(m_Sizes.back() * 2, 4096);
            m_Sizes.reserve(m_Sizes.size() + 1);
            m_Blocks.push_back(static_cast<T*>(::operator new(size * sizeof(T))));
            m_Sizes.push_back(size);
            m_Used = 0;
        }
        return new (&m_Blocks.back()[m_Used++]) T();
    }

private:
    std::vector<T*> m_Blocks;
    std::vector<std::size_t> m_Sizes;
    std::size_t m_Used = 0;
};

}  // namespace internal
}  // namespace ryn
