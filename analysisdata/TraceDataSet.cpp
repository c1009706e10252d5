/*
 * Implements the registry of configurations, sources and contexts. Each kind lives in an
 * id-ordered map and in an IdIndex, and the add operations fill both. Construction registers a
 * default entry under id 0xFFFFFFFF in all four registries. The add operations throw for empty
 * pointers; for an id already present they either throw or return silently, depending on the kind
 * and on whether it is the default id. Lookups ask the index first without locking and fall back
 * to the map under m_MapLock, returning either a shared pointer or a raw one.
 */
#include "analysisdata/TraceDataSet.h"

#include "common/Exception.h"

namespace vexaov {

namespace {
// Registration failures name this source position, which shows in formatted exception traces.
constexpr const char* kSourceFile = "TraceEvents";
// This is id -1 read as unsigned: the default entries sit here, and adding this id again is
// ignored rather than rejected.
constexpr std::uint32_t kDefaultId = 0xFFFFFFFFu;

// The index answers for every id registered through the add operations; the map is asked only for an id the index
// lacks (one put into the map directly), under the lock the add operations take to change it, since rows may be
// formatted on workers while the decoding thread registers entries.
template <typename Index, typename Map>
typename Map::mapped_type lookup(const Index& index, const Map& map, std::mutex& lock, std::uint32_t id) {
  // A hit in the index is answered without the lock, so only a miss pays for locking.
  if (const auto* entry = index.findShared(id)) return *entry;
  std::lock_guard<std::mutex> guard(lock);
  auto found = map.find(id);
  // An unknown id yields an empty pointer; the map is neither changed nor made to throw.
  return found == map.end() ? typename Map::mapped_type() : found->second;
}

template <typename Index, typename Map>
const typename Map::mapped_type::element_type* find(const Index& index, const Map& map, std::mutex& lock,
                                                     std::uint32_t id) {
  if (auto* entry = index.find(id)) return entry;
  std::lock_guard<std::mutex> guard(lock);
  auto found = map.find(id);
  // The raw pointer stays owned by the map entry and is valid while that entry is kept.
  return found == map.end() ? nullptr : found->second.get();
}

template <typename Index, typename Map, typename Entry>
void registerEntry(Index& index, Map& map, std::mutex& lock, std::uint32_t id, Entry entry) {
  // The index is filled before the map. A lookup running during the add can therefore find the
  // entry in the index while the map does not yet hold it.
  index.add(id, entry);
  std::lock_guard<std::mutex> guard(lock);
  map.emplace(id, std::move(entry));
}
}  // namespace

TraceDataSetImpl::TraceDataSetImpl(int id) : m_Id(id) {
  // The default entries carry id -1 inside: the source "Unknown" of type 11, a configuration with
  // no executables, and two unnamed contexts.
  registerEntry(m_SourceIndex, m_Sources, m_MapLock, kDefaultId,
                std::make_shared<TraceSourceImpl>(-1, "Unknown", 11));
  registerEntry(m_ConfigurationIndex, m_Configurations, m_MapLock, kDefaultId,
                std::make_shared<TraceConfigurationImpl>(-1));
  registerEntry(m_SoftwareContextIndex, m_SoftwareContexts, m_MapLock, kDefaultId,
                std::make_shared<TraceSoftwareContextImpl>(-1, "", 0, -1));
  registerEntry(m_HardwareContextIndex, m_HardwareContexts, m_MapLock, kDefaultId,
                std::make_shared<TraceHardwareContextImpl>(-1, "", 0));
}

void TraceDataSetImpl::addTraceConfiguration(std::shared_ptr<TraceConfiguration> configuration) {
  // The empty pointer is checked before getId is called on it.
  if (!configuration) throw Exception(kSourceFile, 97, "invalid trace configuration");
  // A negative id wraps here: -1 becomes 0xFFFFFFFF, the default entry's key.
  const std::uint32_t id = static_cast<std::uint32_t>(configuration->getId());
  // An existing configuration is never replaced: a duplicate default id is dropped, and any other
  // duplicate throws.
  if (m_Configurations.count(id) != 0) {
    if (id == kDefaultId) return;
    throw Exception(kSourceFile, 110, "attempt to modify existing trace source map entry");
  }
  registerEntry(m_ConfigurationIndex, m_Configurations, m_MapLock, id, std::move(configuration));
}

void TraceDataSetImpl::addTraceSource(std::shared_ptr<TraceSource> source) {
  if (!source) throw Exception(kSourceFile, 142, "invalid trace source");
  const std::uint32_t id = static_cast<std::uint32_t>(source->getId());
  if (m_Sources.count(id) != 0) return;  // the first registration of an id wins
  registerEntry(m_SourceIndex, m_Sources, m_MapLock, id, std::move(source));
}

void TraceDataSetImpl::addSoftwareContext(std::shared_ptr<TraceSoftwareContext> context) {
  if (!context) throw Exception(kSourceFile, 161, "invalid software context");
  const std::uint32_t id = static_cast<std::uint32_t>(context->getId());
  // Same rule as for configurations: a duplicate default is dropped, any other duplicate id
  // throws.
  if (m_SoftwareContexts.count(id) != 0) {
    if (id == kDefaultId) return;
    throw Exception(kSourceFile, 171, "attempt to modify existing software context map entry");
  }
  registerEntry(m_SoftwareContextIndex, m_SoftwareContexts, m_MapLock, id, std::move(context));
}

void TraceDataSetImpl::addHardwareContext(std::shared_ptr<TraceHardwareContext> context) {
  if (!context) throw Exception(kSourceFile, 182, "invalid hardware context");
  const std::uint32_t id = static_cast<std::uint32_t>(context->getId());
  // A duplicate hardware context id throws unless it is the default id.
  if (m_HardwareContexts.count(id) != 0) {
    if (id == kDefaultId) return;
    throw Exception(kSourceFile, 192, "attempt to modify existing hardware context map entry");
  }
  registerEntry(m_HardwareContextIndex, m_HardwareContexts, m_MapLock, id, std::move(context));
}

std::shared_ptr<TraceConfiguration> TraceDataSetImpl::getTraceConfiguration(std::uint32_t id) const {
  // An unknown id gives an empty pointer; nothing throws.
  return lookup(m_ConfigurationIndex, m_Configurations, m_MapLock, id);
}

std::shared_ptr<TraceSource> TraceDataSetImpl::getTraceSource(std::uint32_t id) const {
  return lookup(m_SourceIndex, m_Sources, m_MapLock, id);
}

std::shared_ptr<TraceSoftwareContext> TraceDataSetImpl::getSoftwareContext(std::uint32_t id) const {
  return lookup(m_SoftwareContextIndex, m_SoftwareContexts, m_MapLock, id);
}

std::shared_ptr<TraceHardwareContext> TraceDataSetImpl::getHardwareContext(std::uint32_t id) const {
  return lookup(m_HardwareContextIndex, m_HardwareContexts, m_MapLock, id);
}

const TraceConfiguration* TraceDataSetImpl::findTraceConfiguration(std::uint32_t id) const {
  // The result is a raw pointer with no reference-count change, or nullptr when the id is unknown.
  return find(m_ConfigurationIndex, m_Configurations, m_MapLock, id);
}

const TraceSource* TraceDataSetImpl::findTraceSource(std::uint32_t id) const {
  return find(m_SourceIndex, m_Sources, m_MapLock, id);
}

const TraceSoftwareContext* TraceDataSetImpl::findSoftwareContext(std::uint32_t id) const {
  return find(m_SoftwareContextIndex, m_SoftwareContexts, m_MapLock, id);
}

const TraceHardwareContext* TraceDataSetImpl::findHardwareContext(std::uint32_t id) const {
  return find(m_HardwareContextIndex, m_HardwareContexts, m_MapLock, id);
}

void TraceDataSetImpl::getSourceFiles(std::vector<std::string>& out, const bool& stripDirectory) const {
  // Map order gives ascending unsigned ids, so the default configuration (0xFFFFFFFF) comes last.
  // Empty pointers put into the map directly are skipped.
  for (const auto& entry : m_Configurations) {
    if (entry.second) entry.second->getAllSourceFiles(out, stripDirectory);
  }
}

}  // namespace vexaov
