#pragma once
// Ids kept for membership tests: a sorted array and a short sorted tail that is merged into it once it is long, so
// that adding an id moves at most the tail instead of half the array. Ids are scope ids, 32 bits each.
#include <algorithm>
#include <cstdint>
#include <vector>

namespace ryn {
namespace internal {

class SymIdSet {
public:
    template <class It>
    void assign(It begin, It end)
    {
        m_Sorted.assign(begin, end);
        std::sort(m_Sorted.begin(), m_Sorted.end());
        m_Sorted.erase(std::unique(m_Sorted.begin(), m_Sorted.end()), m_Sorted.end());
        m_Tail.clear();
    }

    // Adds the id; false when it was there.
    bool insert(std::uint64_t wide)
    {
        const auto id = static_cast<std::uint32_t>(wide);
        if (std::binary_search(m_Sorted.begin(), m_Sorted.end(), id)) return false;
        auto at = std::lower_bound(m_Tail.begin(), m_Tail.end(), id);
        if (at != m_Tail.end() && *at == id) return false;
        m_Tail.insert(at, id);
        if (m_Tail.size() >= kTailLength) {
            const std::size_t middle = m_Sorted.size();
            m_Sorted.insert(m_Sorted.end(), m_Tail.begin(), m_Tail.end());
            std::inplace_merge(m_Sorted.begin(), m_Sorted.begin() + static_cast<std::ptrdiff_t>(middle), m_Sorted.end());
            m_Tail.clear();
        }
        return true;
    }

private:
    static constexpr std::size_t kTailLength = 512;
    std::vector<std::uint32_t> m_Sorted;
    std::vector<std::uint32_t> m_Tail;
};

}  // namespace internal
}  // namespace ryn
