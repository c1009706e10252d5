#include "analysisdata/TraceDataSet.h"

#include "common/Exception.h"

namespace vexaov {

namespace {
// Registration failures name this source position, which shows in formatted exception traces.
constexpr const char* kSourceFile = "TraceEvents";
constexpr std::uint32_t kDefaultId = 0xFFFFFFFFu;

template <typename Map>
typename Map::mapped_type lookup(const Map& map, std::uint32_t id) {
  auto found = map.find(id);
  return found == map.end() ? typename Map::mapped_type() : found->second;
}
}  // namespace

TraceDataSetImpl::TraceDataSetImpl(int id) : m_Id(id) {
  m_Sources[kDefaultId] = std::make_shared<TraceSourceImpl>(-1, "Unknown", 11);
  m_Configurations[kDefaultId] = std::make_shared<TraceConfigurationImpl>(-1);
  m_SoftwareContexts[kDefaultId] = std::make_shared<TraceSoftwareContextImpl>(-1, "", 0, -1);
  m_HardwareContexts[kDefaultId] = std::make_shared<TraceHardwareContextImpl>(-1, "", 0);
}

void TraceDataSetImpl::addTraceConfiguration(std::shared_ptr<TraceConfiguration> configuration) {
  if (!configuration) throw Exception(kSourceFile, 97, "invalid trace configuration");
  const std::uint32_t id = static_cast<std::uint32_t>(configuration->getId());
  if (m_Configurations.count(id) != 0) {
    if (id == kDefaultId) return;
    throw Exception(kSourceFile, 110, "attempt to modify existing trace source map entry");
  }
  m_Configurations.emplace(id, std::move(configuration));
}

void TraceDataSetImpl::addTraceSource(std::shared_ptr<TraceSource> source) {
  if (!source) throw Exception(kSourceFile, 142, "invalid trace source");
  const std::uint32_t id = static_cast<std::uint32_t>(source->getId());
  m_Sources.emplace(id, std::move(source));  // the first registration of an id wins
}

void TraceDataSetImpl::addSoftwareContext(std::shared_ptr<TraceSoftwareContext> context) {
  if (!context) throw Exception(kSourceFile, 161, "invalid software context");
  const std::uint32_t id = static_cast<std::uint32_t>(context->getId());
  if (m_SoftwareContexts.count(id) != 0) {
    if (id == kDefaultId) return;
    throw Exception(kSourceFile, 171, "attempt to modify existing software context map entry");
  }
  m_SoftwareContexts.emplace(id, std::move(context));
}

void TraceDataSetImpl::addHardwareContext(std::shared_ptr<TraceHardwareContext> context) {
  if (!context) throw Exception(kSourceFile, 182, "invalid hardware context");
  const std::uint32_t id = static_cast<std::uint32_t>(context->getId());
  if (m_HardwareContexts.count(id) != 0) {
    if (id == kDefaultId) return;
    throw Exception(kSourceFile, 192, "attempt to modify existing hardware context map entry");
  }
  m_HardwareContexts.emplace(id, std::move(context));
}

std::shared_ptr<TraceConfiguration> TraceDataSetImpl::getTraceConfiguration(std::uint32_t id) const {
  return lookup(m_Configurations, id);
}

std::shared_ptr<TraceSource> TraceDataSetImpl::getTraceSource(std::uint32_t id) const {
  return lookup(m_Sources, id);
}

std::shared_ptr<TraceSoftwareContext> TraceDataSetImpl::getSoftwareContext(std::uint32_t id) const {
  return lookup(m_SoftwareContexts, id);
}

std::shared_ptr<TraceHardwareContext> TraceDataSetImpl::getHardwareContext(std::uint32_t id) const {
  return lookup(m_HardwareContexts, id);
}

void TraceDataSetImpl::getSourceFiles(std::vector<std::string>& out, const bool& stripDirectory) const {
  for (const auto& entry : m_Configurations) {
    if (entry.second) entry.second->getAllSourceFiles(out, stripDirectory);
  }
}

}  // namespace vexaov
