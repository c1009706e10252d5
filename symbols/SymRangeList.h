#pragma once
// A scope's address ranges ([start, end) pairs) in one pointer: most scopes have none, so the count lives in the
// block with the ranges instead of in every scope.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace ryn {
namespace internal {

class SymRangeList {
public:
    using Range = std::pair<std::uint64_t, std::uint64_t>;

    bool empty() const { return m_Block == nullptr; }
    std::size_t size() const { return m_Block == nullptr ? 0 : static_cast<std::size_t>(m_Block[0].first); }
    const Range* begin() const { return m_Block == nullptr ? nullptr : m_Block.get() + 1; }
    const Range* end() const { return begin() + size(); }

    template <class It>
    void assign(It first, It last)
    {
        const std::size_t n = static_cast<std::size_t>(std::distance(first, last));
        if (n == 0) {
            m_Block.reset();
            return;
        }
        std::unique_ptr<Range[]> block(new Range[n + 1]);
        block[0] = Range(n, 0);
        std::copy(first, last, block.get() + 1);
        m_Block = std::move(block);
    }
    void assign(const std::vector<Range>& ranges) { assign(ranges.begin(), ranges.end()); }
    void assign(std::initializer_list<Range> ranges) { assign(ranges.begin(), ranges.end()); }

private:
    std::unique_ptr<Range[]> m_Block;  // [count, 0] and then the ranges
};

}  // namespace internal
}  // namespace ryn
