#include "analysisdata/EventPool.h"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

namespace vexaov {
namespace detail {
namespace {

constexpr std::size_t kGranule = kEventGranule;
constexpr std::size_t kClassCount = kEventClassCount;
constexpr std::size_t kLargestBlock = kLargestEventBlock;
constexpr std::size_t kSlabBytes = 1024 * 1024;
constexpr std::size_t kBatch = kEventBatch;

using FreeBlock = FreeEventBlock;
using FreeList = FreeEventList;

std::size_t classOf(std::size_t bytes) { return (bytes + kGranule - 1) / kGranule - 1; }
std::size_t blockSize(std::size_t sizeClass) { return (sizeClass + 1) * kGranule; }

// Free blocks shared by all threads, kept and handed over as whole batches, so that the lock is held for a few
// instructions whatever the batch size; slabs are kept for the life of the process.
class Depot {
 public:
  // Moves one batch of class `sizeClass` into the empty `list`; carves a new slab when the depot has none.
  void refill(std::size_t sizeClass, FreeList& list) {
    {
      std::lock_guard<std::mutex> guard(m_Lock);
      std::vector<FreeList>& batches = m_Batches[sizeClass];
      if (!batches.empty()) {
        list = batches.back();
        batches.pop_back();
        return;
      }
    }
    carve(sizeClass, list);
  }

  void give(std::size_t sizeClass, const FreeList& batch) {
    if (batch.count == 0) return;
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Batches[sizeClass].push_back(batch);
  }

 private:
  // Cuts a new slab into blocks: one batch for `list`, the others for the depot.
  void carve(std::size_t sizeClass, FreeList& list) {
    const std::size_t size = blockSize(sizeClass);
    auto* slab = static_cast<unsigned char*>(newSlab());
    std::vector<FreeList> batches;
    FreeList batch;
    for (std::size_t offset = 0; offset + size <= kSlabBytes; offset += size) {
      batch.push(reinterpret_cast<FreeBlock*>(slab + offset));
      if (batch.count == kBatch) {
        batches.push_back(batch);
        batch = FreeList();
      }
    }
    if (batch.count > 0) batches.push_back(batch);
    list = batches.back();
    batches.pop_back();
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Slabs.push_back(slab);
    m_Batches[sizeClass].insert(m_Batches[sizeClass].end(), batches.begin(), batches.end());
  }

  // A slab whose pages are mapped at once: page by page, first touches cost a fault each, which on a virtual
  // machine is slow and which several workers carving at the same time wait for in turn.
  static void* newSlab() {
    void* slab = ::mmap(nullptr, kSlabBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (slab == MAP_FAILED) throw std::bad_alloc();
    return slab;
  }

  std::mutex m_Lock;
  std::vector<FreeList> m_Batches[kClassCount];
  std::vector<void*> m_Slabs;
};

// Never destroyed: events may outlive every other static object.
Depot& depot() {
  static Depot* instance = new Depot();
  return *instance;
}

// `Release` hands the calling thread's blocks back to the depot when the thread ends.
struct Release {
  ~Release() {
    for (std::size_t c = 0; c < kClassCount; ++c) {
      depot().give(c, t_EventLists.lists[c]);
      depot().give(c, t_EventLists.spares[c]);
      t_EventLists.lists[c] = FreeList();
      t_EventLists.spares[c] = FreeList();
    }
    t_EventLists.retired = true;
  }
};
thread_local Release t_Release;

}  // namespace

void* allocateEventBlockSlow(std::size_t bytes) {
  if (bytes == 0 || bytes > kLargestBlock) return ::operator new(bytes);
  const std::size_t sizeClass = classOf(bytes);
  FreeList& list = t_EventLists.lists[sizeClass];
  if (list.count == 0) {
    FreeList& spare = t_EventLists.spares[sizeClass];
    if (spare.count != 0) {
      list = spare;
      spare = FreeList();
    } else {
      if (!t_EventLists.retired) (void)&t_Release;  // registers the hand-back at thread end
      depot().refill(sizeClass, list);
    }
  }
  return list.pop();
}

void releaseEventBlockSlow(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  if (bytes == 0 || bytes > kLargestBlock) {
    ::operator delete(block);
    return;
  }
  const std::size_t sizeClass = classOf(bytes);
  FreeList& list = t_EventLists.lists[sizeClass];
  if (t_EventLists.retired) {
    // A thread that is ending passes every block on for the others.
    list.push(static_cast<FreeBlock*>(block));
    depot().give(sizeClass, list);
    list = FreeList();
    return;
  }
  if (list.count >= kBatch) {
    // A full list becomes the spare; a thread that frees more than it makes passes the older spare on.
    (void)&t_Release;  // a thread that only drops events hands its blocks back at its end too
    FreeList& spare = t_EventLists.spares[sizeClass];
    if (spare.count != 0) depot().give(sizeClass, spare);
    spare = list;
    list = FreeList();
  }
  list.push(static_cast<FreeBlock*>(block));
}

}  // namespace detail
}  // namespace vexaov
