#pragma once
// Reference counting of executables and the process-wide cache that shares one executable per image map.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "sym.services/SymbolServices.h"

namespace ov_sym_service {

class MrexExecutable_Impl;

// Handle count of an executable, guarded by its own lock.
class Ref_Counter {
 public:
  virtual ~Ref_Counter() = default;
  // Called once, after the count dropped from 1 to 0 and every lock was released.
  virtual void on_last_release() {}

  void add_reference() {
    std::lock_guard<std::recursive_mutex> guard(m_CountLock);
    ++m_Count;
  }
  // Lowers the count; true when it reached 0.
  bool drop_reference() {
    std::lock_guard<std::recursive_mutex> guard(m_CountLock);
    return --m_Count == 0;
  }
  std::int32_t reference_count() {
    std::lock_guard<std::recursive_mutex> guard(m_CountLock);
    return m_Count;
  }

 private:
  std::int32_t m_Count = 0;
  std::recursive_mutex m_CountLock;
};

// Told when an executable goes away.
struct MrexExecutableCallBack {
  virtual ~MrexExecutableCallBack() = default;
  virtual void executable_released(MrexExecutable_Impl* executable) = 0;
  // Lowers the executable's count under the holder's lock and forgets it at 0; true when it reached 0.
  virtual bool release_handle(MrexExecutable_Impl* executable) = 0;
};

class ExecutableCache : public MrexExecutableCallBack {
 public:
  static ExecutableCache& instance();

  std::shared_ptr<Executable> get(const ImageMap& images, const std::string& core);
  void executable_released(MrexExecutable_Impl* executable) override;
  bool release_handle(MrexExecutable_Impl* executable) override;
  std::size_t size();

 private:
  void forget(MrexExecutable_Impl* executable);

  std::recursive_mutex m_Lock;
  std::map<ImageMap, MrexExecutable_Impl*> m_Entries;
};

}  // namespace ov_sym_service
