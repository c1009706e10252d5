#include "analysisdata/EventPool.h"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

namespace vexaov {
namespace detail {
namespace {

constexpr std::size_t kSlabBytes = 1024 * 1024;

std::size_t blockSize(std::size_t sizeClass) { return (sizeClass + 1) * kEventGranule; }

// Free blocks shared by all threads, kept and handed over as whole batches, so that the lock is held for a few
// instructions whatever the batch size; slabs are kept for the life of the process.
class Depot {
 public:
  // Moves one batch of class `sizeClass` into the empty `list`; carves a new slab when the depot has none.
  void refill(std::size_t sizeClass, FreeEventList& list) {
    {
      std::lock_guard<std::mutex> guard(m_Lock);
      std::vector<FreeEventList>& batches = m_Batches[sizeClass];
      if (!batches.empty()) {
        list = batches.back();
        batches.pop_back();
        return;
      }
    }
    carve(sizeClass, list);
  }

  void give(std::size_t sizeClass, const FreeEventList& batch) {
    if (batch.count == 0) return;
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Batches[sizeClass].push_back(batch);
  }

 private:
  // Cuts a new slab into blocks: one batch for `list`, the others for the depot.
  void carve(std::size_t sizeClass, FreeEventList& list) {
    const std::size_t size = blockSize(sizeClass);
    auto* slab = static_cast<unsigned char*>(newSlab());
    std::vector<FreeEventList> batches;
    FreeEventList batch;
    for (std::size_t offset = 0; offset + size <= kSlabBytes; offset += size) {
      batch.push(reinterpret_cast<FreeEventBlock*>(slab + offset));
      if (batch.count == kEventBatch) {
        batches.push_back(batch);
        batch = FreeEventList();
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
  std::vector<FreeEventList> m_Batches[kEventClassCount];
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
    for (std::size_t c = 0; c < kEventClassCount; ++c) {
      depot().give(c, t_EventLists.lists[c]);
      depot().give(c, t_EventLists.spares[c]);
      t_EventLists.lists[c] = FreeEventList();
      t_EventLists.spares[c] = FreeEventList();
    }
    t_EventLists.retired = true;
  }
};
thread_local Release t_Release;

}  // namespace

void* allocateEventBlockSlow(std::size_t bytes) {
  if (bytes == 0 || bytes > kLargestEventBlock) return ::operator new(bytes);
  const std::size_t sizeClass = eventClassOf(bytes);
  FreeEventList& list = t_EventLists.lists[sizeClass];
  if (list.count == 0) {
    FreeEventList& spare = t_EventLists.spares[sizeClass];
    if (spare.count != 0) {
      list = spare;
      spare = FreeEventList();
    } else {
      if (!t_EventLists.retired) (void)&t_Release;  // registers the hand-back at thread end
      depot().refill(sizeClass, list);
    }
  }
  return list.pop();
}

void releaseEventBlockSlow(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  if (bytes == 0 || bytes > kLargestEventBlock) {
    ::operator delete(block);
    return;
  }
  const std::size_t sizeClass = eventClassOf(bytes);
  FreeEventList& list = t_EventLists.lists[sizeClass];
  if (t_EventLists.retired) {
    // A thread that is ending passes every block on for the others.
    list.push(static_cast<FreeEventBlock*>(block));
    depot().give(sizeClass, list);
    list = FreeEventList();
    return;
  }
  if (list.count >= kEventBatch) {
    // A full list becomes the spare; a thread that frees more than it makes passes the older spare on.
    (void)&t_Release;  // a thread that only drops events hands its blocks back at its end too
    FreeEventList& spare = t_EventLists.spares[sizeClass];
    if (spare.count != 0) depot().give(sizeClass, spare);
    spare = list;
    list = FreeEventList();
  }
  list.push(static_cast<FreeEventBlock*>(block));
}

}  // namespace detail
}  // namespace vexaov
