#pragma once
// Records made in blocks that double up to 4096 records: no allocation of its own for each record, and records
// never move. They live until the store goes.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace ryn {
namespace internal {

template <class T>
class SymBlockStore {
public:
    SymBlockStore() = default;
    SymBlockStore(const SymBlockStore&) = delete;
    SymBlockStore& operator=(const SymBlockStore&) = delete;

    // A new default-made record.
    T* allocate()
    {
        if (m_Blocks.empty() || m_Used == m_BlockSize) {
            m_BlockSize = m_Blocks.empty() ? 16 : std::min<std::size_t>(m_BlockSize * 2, 4096);
            m_Blocks.emplace_back(new T[m_BlockSize]);
            m_Used = 0;
        }
        return &m_Blocks.back()[m_Used++];
    }

private:
    std::vector<std::unique_ptr<T[]>> m_Blocks;
    std::size_t m_BlockSize = 0;
    std::size_t m_Used = 0;
};

}  // namespace internal
}  // namespace ryn
