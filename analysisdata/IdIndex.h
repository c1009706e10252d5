#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace vexaov {

// Registry entries by 32-bit id in an open-addressing table: a lookup hashes the id and probes a few adjacent slots,
// whatever the number of entries, and hands out a plain pointer, so that a caller asking for every event pays no
// tree walk and no reference-count round trip. The index shares ownership of what it holds, so a pointer it gives
// stays valid as long as the index lives. Entries are added, never replaced or removed.
//
// One thread adds while any number of others look up: row-formatting workers read a data set while the decoding
// thread registers the sources of later events. Nothing a reader may touch ever moves: a slot is filled once (its
// entry published last), a full table is copied to one twice its size and the old one kept until the index dies,
// and the owning pointers sit in a deque, which never moves an element. A reader sees every entry added before the
// event it describes was handed to it.
template <typename T>
class IdIndex {
 public:
  IdIndex() { publish(kInitialSlots); }
  IdIndex(const IdIndex&) = delete;
  IdIndex& operator=(const IdIndex&) = delete;

  // Adds `entry` under `id` unless the id is present (then the first entry stays). One thread at a time.
  void add(std::uint32_t id, const std::shared_ptr<T>& entry) {
    if (!entry || find(id)) return;
    if (2 * (m_Owners.size() + 1) > m_Tables.back()->size) grow();
    m_Owners.push_back(entry);
    place(*m_Tables.back(), id, &m_Owners.back());
  }

  T* find(std::uint32_t id) const {
    const Slot* slot = slotFor(id);
    return slot ? slot->entry.load(std::memory_order_relaxed) : nullptr;
  }

  // The owning pointer of the entry, or nullptr.
  const std::shared_ptr<T>* findShared(std::uint32_t id) const {
    const Slot* slot = slotFor(id);
    return slot ? slot->owner : nullptr;
  }

  // Entries added so far; for the adding thread.
  std::size_t size() const { return m_Owners.size(); }

 private:
  static constexpr std::size_t kInitialSlots = 16;

  // `entry` is null while the slot is free; it is stored last, with release order, so a reader that sees it sees
  // the id and the owner too. The entry itself is kept here, so a lookup reads no owner on the way.
  struct Slot {
    std::atomic<T*> entry{nullptr};
    const std::shared_ptr<T>* owner = nullptr;
    std::uint32_t id = 0;
  };
  struct Table {
    explicit Table(std::size_t count) : slots(new Slot[count]), size(count) {}
    std::unique_ptr<Slot[]> slots;
    std::size_t size;
  };

  const Slot* slotFor(std::uint32_t id) const {
    const Table& table = *m_Current.load(std::memory_order_acquire);
    const std::size_t mask = table.size - 1;
    for (std::size_t i = slotOf(id, table.size);; i = (i + 1) & mask) {
      const Slot& slot = table.slots[i];
      if (!slot.entry.load(std::memory_order_acquire)) return nullptr;
      if (slot.id == id) return &slot;
    }
  }

  // Fibonacci hashing: the high bits of the product spread neighbouring ids (such as channel numbers) apart.
  static std::size_t slotOf(std::uint32_t id, std::size_t size) {
    return static_cast<std::size_t>((std::uint64_t(id) * 0x9E3779B97F4A7C15ull) >> 32) & (size - 1);
  }

  static void place(Table& table, std::uint32_t id, const std::shared_ptr<T>* owner) {
    const std::size_t mask = table.size - 1;
    std::size_t i = slotOf(id, table.size);
    while (table.slots[i].entry.load(std::memory_order_relaxed)) i = (i + 1) & mask;
    table.slots[i].id = id;
    table.slots[i].owner = owner;
    table.slots[i].entry.store(owner->get(), std::memory_order_release);
  }

  // A new table, filled from the current one before readers are pointed at it.
  void grow() {
    const Table& old = *m_Tables.back();
    auto bigger = std::make_unique<Table>(old.size * 2);
    for (std::size_t i = 0; i < old.size; ++i) {
      if (old.slots[i].entry.load(std::memory_order_relaxed)) place(*bigger, old.slots[i].id, old.slots[i].owner);
    }
    m_Tables.push_back(std::move(bigger));
    m_Current.store(m_Tables.back().get(), std::memory_order_release);
  }

  void publish(std::size_t size) {
    m_Tables.push_back(std::make_unique<Table>(size));
    m_Current.store(m_Tables.back().get(), std::memory_order_release);
  }

  std::atomic<const Table*> m_Current{nullptr};
  std::vector<std::unique_ptr<Table>> m_Tables;  // every table made; the last one is current
  std::deque<std::shared_ptr<T>> m_Owners;
};

}  // namespace vexaov
