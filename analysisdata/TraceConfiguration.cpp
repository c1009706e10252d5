/*
 * Keeps a configuration's executables in a map keyed by (source id, context id) and answers
 * lookups by the exact key, falling back to the source's any-context entry. Entries are added
 * once: a present key keeps its executable, unless it held an empty pointer. The U-Boot variant
 * builds an interval map at construction. It maps every code symbol's address range to the ranks
 * of the executables covering it, and answers non-zero addresses from that map instead of the key.
 * Source file listings walk the map and take image file names from the entries of the asked source
 * id or of id 11.
 */
#include "analysisdata/TraceConfiguration.h"

#include "analysisdata/AnalysisDataLog.h"

namespace vexaov {

namespace {
// Entries keyed by this source id are listed for every kind. Since getAllSourceFiles asks for this
// same kind, it lists only entries whose source id is 11.
constexpr int kAllSourcesKind = 11;

// An executable counts only if the pointer is set and its is_null() is false.
bool hasExecutable(const ExecutablePtr& executable) { return executable && !executable->is_null(); }
}  // namespace

TraceConfigurationImpl::TraceConfigurationImpl(int id) : m_Id(id) {}

TraceConfigurationImpl::TraceConfigurationImpl(int id, const ExecutableMap& executables, int intValue,
                                               const AddressMap& addressMap)
    : m_Id(id), m_Executables(executables), m_IntValue(intValue), m_AddressMap(addressMap) {}

void TraceConfigurationImpl::addExec(const ExecKey& key, ExecutablePtr executable) {
  auto found = m_Executables.find(key);
  if (found == m_Executables.end()) {
    m_Executables.emplace(key, std::move(executable));
    return;
  }
  // A key registered with an empty pointer takes the first non-empty executable given for it. An
  // empty one for such a key, or anything for a filled key, only logs the warning.
  if (!found->second && executable) {
    found->second = std::move(executable);
    return;
  }
  analysisDataLog().Get("[TraceConfigurationImpl::addExec] executable object already exists; will not replace",
                        logWARNING);
}

void TraceConfigurationImpl::addExecs(const ExecutableMap& executables) {
  m_Executables.insert(executables.begin(), executables.end());  // present keys keep their executable
}

ExecutablePtr TraceConfigurationImpl::getExec(const ExecKey& key, std::uint64_t) const {
  auto found = m_Executables.find(key);
  if (found != m_Executables.end()) return found->second;
  // Example: a missing key (3, 7) falls back to (3, 0xFFFFFFFF). The address argument plays no
  // part here.
  found = m_Executables.find(ExecKey(key.first, kAnyContext));
  if (found != m_Executables.end()) return found->second;
  return nullptr;
}

const ov_sym_service::Executable* TraceConfigurationImpl::findExec(const ExecKey& key, std::uint64_t) const {
  auto found = m_Executables.find(key);
  // Same search as getExec, but returns a raw pointer that stays owned by the map entry, without
  // copying the shared pointer.
  if (found == m_Executables.end()) found = m_Executables.find(ExecKey(key.first, kAnyContext));
  return found == m_Executables.end() ? nullptr : found->second.get();
}

std::vector<ExecutablePtr> TraceConfigurationImpl::getExecs() const {
  std::vector<ExecutablePtr> result;
  result.reserve(m_Executables.size());
  for (const auto& entry : m_Executables) result.push_back(entry.second);
  return result;
}

void TraceConfigurationImpl::getAllSourceFiles(std::vector<std::string>& out, const bool& stripDirectory) const {
  getSourceFiles(kAllSourcesKind, out, stripDirectory);
}

void TraceConfigurationImpl::getSourceFiles(int kind, std::vector<std::string>& out,
                                            const bool& stripDirectory) const {
  for (const auto& entry : m_Executables) {
    const std::uint32_t source = entry.first.first;
    if (source != static_cast<std::uint32_t>(kind) && source != static_cast<std::uint32_t>(kAllSourcesKind)) {
      continue;
    }
    if (!hasExecutable(entry.second)) continue;
    for (const std::string& name : (*entry.second)->get_file_names()) {
      if (!stripDirectory) {
        out.push_back(name);
        continue;
      }
      // Cuts after the last slash or backslash, so "a/b\c.elf" gives "c.elf"; a name with neither
      // is kept whole.
      const std::size_t cut = name.find_last_of("\\/");
      out.push_back(cut == std::string::npos ? name : name.substr(cut + 1));
    }
  }
}

void TraceConfigurationImpl::addAddressEntries(ExecKey key, const AddressEntrySet& entries) {
  // operator[] creates an empty set for a new key. An entry whose first word matches one already
  // present is dropped, because the set orders by that word alone.
  m_AddressMap[key].insert(entries.begin(), entries.end());
}

UbootTraceConfiguration::UbootTraceConfiguration(int id, const ExecutableMap& executables, int intValue,
                                                 const AddressMap& addressMap)
    : TraceConfigurationImpl(id, executables, intValue, addressMap) {
  using Interval = boost::icl::discrete_interval<std::uint64_t>;
  // Rank by executable object: two keys holding the same executable share one rank, the position
  // of the first of them in map order.
  std::map<const ov_sym_service::Executable*, std::size_t> ranks;
  for (const auto& entry : this->executables()) {
    const ExecutablePtr& executable = entry.second;
    auto inserted = ranks.emplace(executable.get(), m_RankedExecs.size());
    if (inserted.second) m_RankedExecs.push_back(executable);
    const RankSet rank{inserted.first->second};
    // Dereferencing an empty executable throws the symbol services' error, as the caller must give loaded ones.
    for (const auto& symbol : (*executable)->getCodeSymEntries()) {
      const std::uint64_t start = symbol.first;
      const std::uint64_t size = symbol.second;
      if (size == 0) continue;
      // The end clamps at the top of the address space: start 0xFFFFFFFFFFFFFFF0 with size 0x20
      // gives 0xFFFFFFFFFFFFFFFF instead of wrapping to 0x10.
      const std::uint64_t end = size > ~std::uint64_t(0) - start ? ~std::uint64_t(0) : start + size;
      // Adding unions the rank sets where ranges overlap and splits segments at the edges. For
      // example, {0} on [0x100,0x200) and {1} on [0x180,0x300) give {0}, then {0,1}, then {1}.
      m_Ranges += std::make_pair(Interval::right_open(start, end), rank);
    }
  }
}

ExecutablePtr UbootTraceConfiguration::getExec(const ExecKey& key, std::uint64_t address) const {
  // Address 0 skips the ranges and uses the base class's key lookup, with its any-context
  // fallback.
  if (address == 0) return TraceConfigurationImpl::getExec(key, address);
  auto found = m_Ranges.find(address);
  // An address outside every range gives an empty pointer even when the key has an executable.
  // Among overlapping images, the smallest rank wins.
  if (found == m_Ranges.end() || found->second.empty()) return nullptr;
  return m_RankedExecs[*found->second.begin()];
}

std::vector<ExecutablePtr> UbootTraceConfiguration::getExecs() const {
  std::vector<ExecutablePtr> result;
  for (const auto& segment : m_Ranges) {
    // An executable appears once for each segment it covers, so split or overlapping ranges repeat
    // it, and executables without code symbols are absent.
    for (std::size_t rank : segment.second) result.push_back(m_RankedExecs[rank]);
  }
  return result;
}

}  // namespace vexaov
