/*
 * Shares one MrexExecutable_Impl per image map across the process and hands out Executable handles
 * to it. get, release_handle, executable_released and size all take the same recursive lock. A
 * miss builds the executable, records it and makes the cache its release callback. Releases remove
 * the entry through forget. MREX construction errors come back out as vexaov::Exception.
 */
#include "sym.services/ExecutableCache.h"

#include "common/Exception.h"
#include "sym.services/MrexExecutable.h"

namespace ov_sym_service {

MrexError::MrexError(std::int32_t errorCode, const std::string& message, const char* file, int line)
    : code(errorCode), text(message + ": " + file + ", line " + std::to_string(line) + ".") {}

ExecutableCache& ExecutableCache::instance() {
  // Never destroyed: handles released during process exit still find it.
  static ExecutableCache* cache = new ExecutableCache;
  return *cache;
}

std::shared_ptr<Executable> ExecutableCache::get(const ImageMap& images, const std::string& core) {
  std::lock_guard<std::recursive_mutex> guard(m_Lock);
  auto found = m_Entries.find(images);
  // The lookup and the insert both happen under m_Lock, so two threads asking for the same images
  // cannot both build. A hit wraps the cached object in a new handle.
  if (found != m_Entries.end()) return std::make_shared<Executable>(found->second);
  MrexExecutable_Impl* executable = nullptr;
  try {
    executable = new MrexExecutable_Impl(images, core);
  } catch (const MrexError& error) {
    // The MREX code and text are carried into the rethrown exception.
    throw vexaov::Exception(__FILE__, __LINE__, "MREX Exception %d: %s", error.code, error.text.c_str());
  }
  auto handle = std::make_shared<Executable>(executable);
  // The executable is recorded only after its handle was created.
  m_Entries[images] = executable;
  executable->set_release_callback(this);
  return handle;
}

// Scans by pointer because the map is keyed by image map. The caller holds m_Lock, and an unknown
// pointer changes nothing.
void ExecutableCache::forget(MrexExecutable_Impl* executable) {
  for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
    if (it->second == executable) {
      m_Entries.erase(it);
      return;
    }
  }
}

void ExecutableCache::executable_released(MrexExecutable_Impl* executable) {
  std::lock_guard<std::recursive_mutex> guard(m_Lock);
  forget(executable);
}

bool ExecutableCache::release_handle(MrexExecutable_Impl* executable) {
  // Under the cache lock, so a concurrent hit either counts first or misses and builds anew.
  std::lock_guard<std::recursive_mutex> guard(m_Lock);
  const bool last = executable->drop_reference();
  if (last) forget(executable);
  return last;
}

std::size_t ExecutableCache::size() {
  std::lock_guard<std::recursive_mutex> guard(m_Lock);
  return m_Entries.size();
}

std::shared_ptr<Executable> get_executable(const ImageMap& images, const std::string& core) {
  return ExecutableCache::instance().get(images, core);
}

std::shared_ptr<Executable> get_executable_for_images(const std::vector<std::string>& paths, const std::string& core) {
  ImageMap images;
  // Every path gets kNoAddress.
  for (const std::string& path : paths) images.emplace(path, kNoAddress);
  return get_executable(images, core);
}

}  // namespace ov_sym_service
