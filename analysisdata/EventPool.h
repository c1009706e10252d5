#pragma once
// Storage of trace events: every factory makes its event (with the shared pointer's control block, in one block)
// through makePooledEvent. Blocks come from per-thread free lists of a few size classes, refilled from and returned
// to a shared depot in batches, so a decoder that makes and drops events chunk after chunk reuses the same memory
// without asking the heap per event; memory in use stays at the largest number of events alive at once. Only event
// storage goes through here; the program's allocator is left alone.
#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace vexaov {
namespace detail {

// A block of at least `bytes` bytes, aligned for any event; blocks above the largest size class come from the heap.
void* allocateEventBlock(std::size_t bytes);
// Returns a block of `allocateEventBlock(bytes)`, from any thread.
void releaseEventBlock(void* block, std::size_t bytes) noexcept;

template <typename T>
class EventAllocator {
 public:
  using value_type = T;

  EventAllocator() = default;
  template <typename U>
  EventAllocator(const EventAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) { return static_cast<T*>(allocateEventBlock(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { releaseEventBlock(p, n * sizeof(T)); }

  template <typename U>
  bool operator==(const EventAllocator<U>&) const noexcept {
    return true;
  }
  template <typename U>
  bool operator!=(const EventAllocator<U>&) const noexcept {
    return false;
  }
};

template <typename T, typename... Args>
std::shared_ptr<T> makePooledEvent(Args&&... args) {
  return std::allocate_shared<T>(EventAllocator<T>(), std::forward<Args>(args)...);
}

}  // namespace detail
}  // namespace vexaov
