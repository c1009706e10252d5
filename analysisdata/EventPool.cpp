#include "analysisdata/EventPool.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace vexaov {
namespace detail {
namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kClassCount = 48;  // blocks of 16 to 768 bytes
constexpr std::size_t kLargestBlock = kGranule * kClassCount;
constexpr std::size_t kSlabBytes = 256 * 1024;
// Blocks moved between a thread and the depot at once; a thread keeps at most two batches of a class.
constexpr std::size_t kBatch = 256;

struct FreeBlock {
  FreeBlock* next;
};

// A list of free blocks of one class, with its length.
struct FreeList {
  FreeBlock* head = nullptr;
  std::size_t count = 0;

  void push(FreeBlock* block) {
    block->next = head;
    head = block;
    ++count;
  }
  FreeBlock* pop() {
    FreeBlock* block = head;
    head = block->next;
    --count;
    return block;
  }
};

std::size_t classOf(std::size_t bytes) { return (bytes + kGranule - 1) / kGranule - 1; }
std::size_t blockSize(std::size_t sizeClass) { return (sizeClass + 1) * kGranule; }

// Free blocks shared by all threads, handed over in batches; slabs are kept for the life of the process.
class Depot {
 public:
  // Moves up to one batch of class `sizeClass` into `list`; carves a new slab when the depot has none.
  void refill(std::size_t sizeClass, FreeList& list) {
    std::lock_guard<std::mutex> guard(m_Lock);
    FreeList& shared = m_Free[sizeClass];
    if (shared.count == 0) carve(sizeClass, shared);
    for (std::size_t i = 0; i < kBatch && shared.count > 0; ++i) list.push(shared.pop());
  }

  // Takes `count` blocks from the front of `list`.
  void take(std::size_t sizeClass, FreeList& list, std::size_t count) {
    std::lock_guard<std::mutex> guard(m_Lock);
    FreeList& shared = m_Free[sizeClass];
    for (std::size_t i = 0; i < count && list.count > 0; ++i) shared.push(list.pop());
  }

 private:
  void carve(std::size_t sizeClass, FreeList& shared) {
    const std::size_t size = blockSize(sizeClass);
    auto* slab = static_cast<unsigned char*>(::operator new(kSlabBytes));
    m_Slabs.push_back(slab);
    for (std::size_t offset = 0; offset + size <= kSlabBytes; offset += size) {
      shared.push(reinterpret_cast<FreeBlock*>(slab + offset));
    }
  }

  std::mutex m_Lock;
  FreeList m_Free[kClassCount];
  std::vector<void*> m_Slabs;
};

// Never destroyed: events may outlive every other static object.
Depot& depot() {
  static Depot* instance = new Depot();
  return *instance;
}

// The calling thread's free lists. Plain data, so that it stays usable while the thread's other thread-local
// objects are destroyed; `Release` hands the blocks back to the depot when the thread ends.
struct ThreadLists {
  FreeList lists[kClassCount];
  bool retired = false;
};
thread_local ThreadLists t_Lists;

struct Release {
  ~Release() {
    for (std::size_t c = 0; c < kClassCount; ++c) depot().take(c, t_Lists.lists[c], t_Lists.lists[c].count);
    t_Lists.retired = true;
  }
};
thread_local Release t_Release;

}  // namespace

void* allocateEventBlock(std::size_t bytes) {
  if (bytes == 0 || bytes > kLargestBlock) return ::operator new(bytes);
  const std::size_t sizeClass = classOf(bytes);
  FreeList& list = t_Lists.lists[sizeClass];
  if (list.count == 0) {
    if (!t_Lists.retired) (void)&t_Release;  // registers the hand-back at thread end
    depot().refill(sizeClass, list);
  }
  return list.pop();
}

void releaseEventBlock(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  if (bytes == 0 || bytes > kLargestBlock) {
    ::operator delete(block);
    return;
  }
  const std::size_t sizeClass = classOf(bytes);
  FreeList& list = t_Lists.lists[sizeClass];
  list.push(static_cast<FreeBlock*>(block));
  // A thread that frees more than it makes (or one that is ending) passes blocks on for the others.
  if (list.count >= 2 * kBatch || t_Lists.retired) depot().take(sizeClass, list, t_Lists.retired ? list.count : kBatch);
}

}  // namespace detail
}  // namespace vexaov
