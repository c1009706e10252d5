#pragma once
// Process-wide registry of the objects handed out through the C-style interfaces. Callers know an object only by
// its numbered handle; handles count up from 1 and are never reused. Every operation holds the registry's recursive
// mutex for its whole run, so an object's destructor may close further handles on the same thread.
#include <cstdint>
#include <map>
#include <mutex>

#include "symbols/ResultCodes.h"

namespace ryn {
namespace internal {

// Base of every object registered under a handle; the registry destroys it through this destructor.
class IObject {
public:
    virtual ~IObject() = default;
};

}  // namespace internal
}  // namespace ryn

struct HandleRegistry {
    struct Entry {
        ryn::internal::IObject* object;
        std::int32_t count;
    };
    std::uint64_t nextHandle = 1;
    std::map<std::uint64_t, Entry> entries;
    std::recursive_mutex lock;
};

// The one registry of the process, built before main.
HandleRegistry& handle_registry();

// New handle with count 1; 0 (nothing stored) for a null object.
std::uint64_t register_handle(HandleRegistry& registry, ryn::internal::IObject* object);
// The object under exactly that handle, or null. The count is unchanged.
ryn::internal::IObject* lookup_handle(HandleRegistry& registry, std::uint64_t handle);
// Raises the count; false when the handle is not registered.
bool addref_handle(HandleRegistry& registry, std::uint64_t handle);
// Lowers the count; at 0 the entry goes and, with deleteObject, the object is destroyed. False for an unknown handle.
bool release_handle(HandleRegistry& registry, std::uint64_t handle, bool deleteObject);

// The object behind `handle` when it is of class T, else null (a handle of another kind counts as a bad handle).
template <class T>
T* lookup_handle_as(std::uint64_t handle)
{
    if (handle == 0) return nullptr;
    return dynamic_cast<T*>(lookup_handle(handle_registry(), handle));
}

extern "C" {
// Releases one reference of the handle, destroying the object at the last one. 0, or E_INVALIDARG for 0 or an
// unregistered handle.
std::int32_t QmvCloseHandle(std::uint64_t handle);
}
