/*
 * Keeps objects reachable by number. Each handle maps to an object pointer and a reference count
 * in one shared registry, and every function holds its recursive mutex for the whole call.
 * Registering starts the count at 1, and addref and release move it. The release that takes it to
 * zero erases the entry and can delete the object. QmvCloseHandle is the C entry point that
 * releases with deletion.
 */
#include "symbols/HandleRegistry.h"

HandleRegistry& handle_registry()
{
    // Built on first use, which static initialisation of the interface layer reaches before main.
    static HandleRegistry registry;
    return registry;
}

std::uint64_t register_handle(HandleRegistry& registry, ryn::internal::IObject* object)
{
    if (object == nullptr) return 0;
    std::lock_guard<std::recursive_mutex> guard(registry.lock);
    // Post-increment hands out the current number, so the first handle is 1 and 0 stays free to
    // mean failure.
    const std::uint64_t handle = registry.nextHandle++;
    registry.entries[handle] = HandleRegistry::Entry{object, 1};
    return handle;
}

ryn::internal::IObject* lookup_handle(HandleRegistry& registry, std::uint64_t handle)
{
    std::lock_guard<std::recursive_mutex> guard(registry.lock);
    auto it = registry.entries.find(handle);
    return it == registry.entries.end() ? nullptr : it->second.object;
}

bool addref_handle(HandleRegistry& registry, std::uint64_t handle)
{
    std::lock_guard<std::recursive_mutex> guard(registry.lock);
    auto it = registry.entries.find(handle);
    if (it == registry.entries.end()) return false;
    ++it->second.count;
    return true;
}

bool release_handle(HandleRegistry& registry, std::uint64_t handle, bool deleteObject)
{
    std::lock_guard<std::recursive_mutex> guard(registry.lock);
    auto it = registry.entries.find(handle);
    if (it == registry.entries.end()) return false;
    if (--it->second.count <= 0) {
        ryn::internal::IObject* object = it->second.object;
        // Remove first: the destructor may close other handles and so change the map under the same lock.
        registry.entries.erase(it);
        if (deleteObject) delete object;
    }
    return true;
}

extern "C" std::int32_t QmvCloseHandle(std::uint64_t handle)
{
    // 0 is never registered, so it is rejected before any lookup.
    if (handle == 0) return QMV_E_INVALIDARG;
    return release_handle(handle_registry(), handle, true) ? QMV_S_OK : QMV_E_INVALIDARG;
}
