#pragma once
// Free/used marks of numbered resources (comparators, selectors), one bit each, set = used.
#include <boost/dynamic_bitset.hpp>

#include <cstdint>

namespace vexaov {

class ResourceManager {
 public:
  static constexpr std::uint32_t none = 0xFFFFFFFFu;

  explicit ResourceManager(std::uint32_t count);
  virtual ~ResourceManager() = default;

  // Marks below the new count stay as they were; new resources are free.
  virtual void resize(std::uint32_t count);
  // Lowest free index, else none.
  std::uint32_t findFreeResource() const;
  // Pair p = resources 2p and 2p+1 both free (an odd last resource never forms a pair), else none.
  std::uint32_t findFreeResourcePair() const;
  bool hasFreeResource() const;
  // The index must be below the count; a pair p is taken by marking 2p and 2p+1.
  void markUsed(std::uint32_t index);
  std::uint32_t count() const { return static_cast<std::uint32_t>(m_Used.size()); }
  bool isUsed(std::uint32_t index) const { return index < m_Used.size() && m_Used.test(index); }

 private:
  boost::dynamic_bitset<std::uint32_t> m_Used;
};

}  // namespace vexaov
