/*
 * Tracks one used bit per resource and answers lowest-free, free-pair and any-free queries by
 * scanning the bitset; only markUsed sets bits.
 */
#include "target.access/vexaov/ResourceManager.h"

namespace vexaov {

ResourceManager::ResourceManager(std::uint32_t count) : m_Used(count) {}

void ResourceManager::resize(std::uint32_t count) { m_Used.resize(count, false); }

std::uint32_t ResourceManager::findFreeResource() const {
  for (std::size_t i = 0; i < m_Used.size(); ++i)
    if (!m_Used.test(i)) return static_cast<std::uint32_t>(i);
  return none;
}

std::uint32_t ResourceManager::findFreeResourcePair() const {
  // Steps by two so pairs never straddle: with five resources only 0-1 and 2-3 are tried.
  for (std::size_t i = 0; i + 1 < m_Used.size(); i += 2)
    if (!m_Used.test(i) && !m_Used.test(i + 1)) return static_cast<std::uint32_t>(i / 2);
  return none;
}

bool ResourceManager::hasFreeResource() const { return m_Used.count() < m_Used.size(); }

void ResourceManager::markUsed(std::uint32_t index) {
  if (index < m_Used.size()) m_Used.set(index);
}

}  // namespace vexaov
