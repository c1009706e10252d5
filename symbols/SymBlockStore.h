#pragma once
// Records made in blocks that double from 16 up to 4096 records: no allocation of its own for each record, and
// records never move. They live until the store goes. The n-th record made is found by its number, so that an
// index of records made in order needs no array of its own.
#include <algorithm>
#include <cstddef>
#include <cstdint>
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
            const std::size_t made = made_in_block(b);
            for (std::size_t i = 0; i < made; ++i) m_Blocks[b][i].~T();
            ::operator delete(m_Blocks[b]);
        }
    }

    // A new default-made record. Records are made one at a time as they are asked for, not a block at once: a
    // record is written while it is still in the cache.
    T* allocate()
    {
        const std::size_t b = m_Blocks.size();
        if (b == 0 || m_Count == first_of_block(b - 1) + block_size(b - 1)) {
            m_Blocks.reserve(b + 1);
            m_Blocks.push_back(static_cast<T*>(::operator new(block_size(b) * sizeof(T))));
        }
        T* at = &m_Blocks.back()[m_Count - first_of_block(m_Blocks.size() - 1)];
        ++m_Count;
        return new (at) T();
    }

    std::size_t size() const { return m_Count; }
    std::size_t blocks() const { return m_Blocks.size(); }
    // Block b's records: the first one, how many were made, and the number of the first one.
    T* block(std::size_t b) const { return m_Blocks[b]; }
    std::size_t made_in_block(std::size_t b) const
    {
        return b + 1 == m_Blocks.size() ? m_Count - first_of_block(b) : block_size(b);
    }
    static std::size_t first_of_block(std::size_t b)
    {
        return b < kDoublingBlocks ? (kFirst << b) - kFirst : kDoublingRecords + (b - kDoublingBlocks) * kLast;
    }
    // The record made n-th (from 0); n < size().
    T* at(std::size_t n) const
    {
        if (n < kDoublingRecords) {
            const std::size_t b = top_bit((n >> kFirstShift) + 1);
            return &m_Blocks[b][n - ((std::size_t(1) << (b + kFirstShift)) - kFirst)];
        }
        const std::size_t rest = n - kDoublingRecords;
        return &m_Blocks[kDoublingBlocks + (rest >> kLastShift)][rest & (kLast - 1)];
    }

private:
    static constexpr std::size_t kFirstShift = 4, kLastShift = 12;
    static constexpr std::size_t kFirst = std::size_t(1) << kFirstShift, kLast = std::size_t(1) << kLastShift;
    // Blocks 0 to 8 double from 16 to 4096 records; every later block holds 4096.
    static constexpr std::size_t kDoublingBlocks = kLastShift - kFirstShift + 1;
    static constexpr std::size_t kDoublingRecords = (kLast << 1) - kFirst;

    static std::size_t block_size(std::size_t b) { return b < kDoublingBlocks ? kFirst << b : kLast; }
    static std::size_t top_bit(std::size_t v)  // v > 0
    {
        return static_cast<std::size_t>(63 - __builtin_clzll(static_cast<unsigned long long>(v)));
    }

    std::vector<T*> m_Blocks;
    std::size_t m_Count = 0;
};

}  // namespace internal
}  // namespace ryn
