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

constexpr std::size_t kEventGranule = 16;
constexpr std::size_t kEventClassCount = 48;  // blocks of 16 to 768 bytes
constexpr std::size_t kLargestEventBlock = kEventGranule * kEventClassCount;
// Blocks moved between a thread and the depot at once; a thread keeps at most two batches of a class.
constexpr std::size_t kEventBatch = 256;

// The size class of a block of `bytes` (1 to kLargestEventBlock) bytes.
inline std::size_t eventClassOf(std::size_t bytes) { return (bytes - 1) / kEventGranule; }

struct FreeEventBlock {
  FreeEventBlock* next;
};

// A list of free blocks of one class, with its length.
struct FreeEventList {
  FreeEventBlock* head = nullptr;
  std::size_t count = 0;

  void push(FreeEventBlock* block) {
    block->next = head;
    head = block;
    ++count;
  }
  FreeEventBlock* pop() {
    FreeEventBlock* block = head;
    head = block->next;
    --count;
    return block;
  }
};

// The calling thread's free lists, two per size class: blocks are taken from and returned to `lists` (at most a
// batch), and `spares` holds one more whole batch or none. A full list becomes the spare, an empty one takes the
// spare, so only every other batch goes to or comes from the depot, and whole lists move without walking their
// blocks. Plain data with constant initialisation, so that the inline paths below read it without a guard and it
// stays usable while the thread's other thread-local objects are destroyed; `retired` is set once the thread has
// handed its blocks back at its end.
struct ThreadEventLists {
  FreeEventList lists[kEventClassCount];
  FreeEventList spares[kEventClassCount];
  bool retired = false;
};
inline thread_local ThreadEventLists t_EventLists;

// The paths that go beyond the calling thread's lists: the depot, the heap, the thread-end hand-back.
void* allocateEventBlockSlow(std::size_t bytes);
void releaseEventBlockSlow(void* block, std::size_t bytes) noexcept;

// A block of at least `bytes` bytes, aligned for any event; blocks above the largest size class come from the heap.
// A block of the thread's own list is taken inline: one event per packet makes this a per-packet cost.
inline void* allocateEventBlock(std::size_t bytes) {
  if (bytes - 1 < kLargestEventBlock) {
    FreeEventList& list = t_EventLists.lists[eventClassOf(bytes)];
    if (list.count != 0) return list.pop();
  }
  return allocateEventBlockSlow(bytes);
}

// Returns a block of `allocateEventBlock(bytes)`, from any thread.
inline void releaseEventBlock(void* block, std::size_t bytes) noexcept {
  if (block && bytes - 1 < kLargestEventBlock) {
    FreeEventList& list = t_EventLists.lists[eventClassOf(bytes)];
    if (list.count < kEventBatch && !t_EventLists.retired) {
      list.push(static_cast<FreeEventBlock*>(block));
      return;
    }
  }
  releaseEventBlockSlow(block, bytes);
}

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
