#pragma once
// The state of one trace source split by software context, shared by the processors that follow program flow per
// context. Switch times are event indexes, not timestamps.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include <boost/unordered_map.hpp>

#include "analysisdata/TraceConfiguration.h"

namespace vexaov {

template <typename Context, typename Unused = void>
class ExecutionUnit {
 public:
  using ContextMap = boost::unordered_map<std::uint32_t, std::shared_ptr<Context>>;

  explicit ExecutionUnit(std::string name) : m_Name(std::move(name)) { m_Contexts.max_load_factor(1.0f); }
  virtual ~ExecutionUnit() = default;

  // A new, empty state object for the software context id.
  virtual std::shared_ptr<Context> createContext(std::uint32_t contextId) = 0;

  // Makes sure the id has a context. A new context becomes active at once; an existing one does not.
  bool addContext(std::uint32_t contextId) {
    if (m_Contexts.find(contextId) != m_Contexts.end()) return false;
    std::shared_ptr<Context> context = createContext(contextId);
    m_ActiveContext = context;
    m_Contexts.emplace(contextId, std::move(context));
    return true;
  }

  // Activates the id's context at `time` (the unit's instruction count when 0); true when it was created.
  bool switchContext(std::uint32_t contextId, std::uint64_t time) {
    if (time == 0) time = m_InstructionCount;
    if (m_ActiveContext) m_ActiveContext->m_LeftAt = time;
    const bool created = addContext(contextId);
    // For an existing target this writes the context being left once more, which changes nothing.
    m_ActiveContext->m_LeftAt = time;
    m_ActiveContext = m_Contexts.find(contextId)->second;
    // An index below the one the context was left at (events out of order) adds nothing rather than wrapping.
    if (time > m_ActiveContext->m_LeftAt) m_ActiveContext->m_InactiveTime += time - m_ActiveContext->m_LeftAt;
    m_ActiveContext->m_ActiveSince = time;
    return created;
  }

  const std::shared_ptr<Context>& activeContext() const { return m_ActiveContext; }
  const ContextMap& contexts() const { return m_Contexts; }
  const std::string& name() const { return m_Name; }

  std::uint64_t m_Time = 0;
  // The switch time used for a context event of index 0.
  std::uint64_t m_InstructionCount = 0;

 protected:
  ContextMap m_Contexts;
  std::shared_ptr<Context> m_ActiveContext;
  std::string m_Name;
};

}  // namespace vexaov
