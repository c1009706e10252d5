#pragma once
#include <boost/core/noncopyable.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vexaov {

class c_Workaround;
class c_WorkaroundsRegistry;

// One merged registry entry: the workaround number, the version of the file that last decided it, the SoC names it
// applies to, its state (0 disables it for those SoCs) and the priority of that state.
class Workaround {
 public:
  Workaround(std::uint32_t id, std::int32_t version, std::vector<std::string> socNames, std::int32_t state,
             std::int32_t priority)
      : m_Id(id), m_Version(version), m_SocNames(std::move(socNames)), m_State(state), m_Priority(priority) {}

  std::uint32_t getId() const { return m_Id; }
  std::int32_t getVersion() const { return m_Version; }
  std::vector<std::string> getSocNames() const { return m_SocNames; }
  std::int32_t getState() const { return m_State; }
  std::int32_t getPriority() const { return m_Priority; }
  void setState(std::int32_t state) { m_State = state; }
  void setPriority(std::int32_t priority) { m_Priority = priority; }
  void setVersion(std::int32_t version) { m_Version = version; }

 private:
  std::uint32_t m_Id;
  std::int32_t m_Version;
  std::vector<std::string> m_SocNames;
  std::int32_t m_State;
  std::int32_t m_Priority;
};

// The process-wide registry of chip workarounds, read from the "*.waconfig" files of the workaround folder under
// FW_VX_CONFIG. A workaround that no file mentions counts as enabled.
class WorkaroundsManager : private boost::noncopyable {
 public:
  // Forgets every entry, then reads every workaround file of the folder.
  virtual void loadDirectory(const std::string& directory) = 0;
  virtual bool isEnabled(std::uint32_t workaround, const std::string& socName) = 0;
  virtual ~WorkaroundsManager() = default;

  // Built on first use from the folder under FW_VX_CONFIG.
  static WorkaroundsManager& instance();
};

class WorkaroundsManagerImpl : public WorkaroundsManager {
 public:
  // Reads the folder under FW_VX_CONFIG when the variable is set; otherwise the registry stays empty.
  WorkaroundsManagerImpl();

  void loadDirectory(const std::string& directory) override;
  bool isEnabled(std::uint32_t workaround, const std::string& socName) override;

 private:
  void loadFile(const std::string& path);
  void processRegistry(const c_WorkaroundsRegistry& registry);
  void addWorkaround(const c_Workaround& element, std::int32_t version);

  std::shared_ptr<std::map<std::uint32_t, std::shared_ptr<Workaround>>> m_Workarounds;
};

// "major.minor.patch" as major * 10000 + minor * 100 + patch; missing or unreadable parts count as 0.
std::int32_t parseWorkaroundVersion(const std::string& text);
// Cuts at ","; a "," right after a separator is skipped once; blanks are kept.
std::vector<std::string> splitSocNames(const std::string& text);

}  // namespace vexaov
