#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace vexaov {

// Registry entries by 32-bit id in an open-addressing table: a lookup hashes the id and probes a few adjacent slots,
// whatever the number of entries, and hands out a plain pointer, so that a caller asking for every event pays no
// tree walk and no reference-count round trip. The table shares ownership of what it holds, so a pointer it gives
// stays valid as long as the table lives. Entries are added, never replaced or removed. Lookups may run on several
// threads at once while nothing is added.
template <typename T>
class IdIndex {
 public:
  IdIndex() : m_Slots(kInitialSlots) {}

  // Adds `entry` under `id` unless the id is present (then the first entry stays).
  void add(std::uint32_t id, const std::shared_ptr<T>& entry) {
    if (!entry || find(id)) return;
    if (2 * (m_Owners.size() + 1) > m_Slots.size()) grow();
    m_Owners.push_back(entry);
    place(Slot{id, static_cast<std::uint32_t>(m_Owners.size() - 1), entry.get()});
  }

  T* find(std::uint32_t id) const {
    const Slot* slot = slotFor(id);
    return slot ? slot->entry : nullptr;
  }

  // The owning pointer of the entry, or nullptr.
  const std::shared_ptr<T>* findShared(std::uint32_t id) const {
    const Slot* slot = slotFor(id);
    return slot ? &m_Owners[slot->owner] : nullptr;
  }

  std::size_t size() const { return m_Owners.size(); }

 private:
  static constexpr std::size_t kInitialSlots = 16;

  // 16 bytes: the table of a few thousand ids stays small enough for the cache.
  struct Slot {
    std::uint32_t id = 0;
    std::uint32_t owner = 0;  // position in m_Owners
    T* entry = nullptr;
  };

  const Slot* slotFor(std::uint32_t id) const {
    const std::size_t mask = m_Slots.size() - 1;
    for (std::size_t i = slotOf(id);; i = (i + 1) & mask) {
      const Slot& slot = m_Slots[i];
      if (!slot.entry) return nullptr;
      if (slot.id == id) return &slot;
    }
  }

  // Fibonacci hashing: the high bits of the product spread neighbouring ids (such as channel numbers) apart.
  std::size_t slotOf(std::uint32_t id) const {
    return static_cast<std::size_t>((std::uint64_t(id) * 0x9E3779B97F4A7C15ull) >> 32) & (m_Slots.size() - 1);
  }

  void place(const Slot& entry) {
    const std::size_t mask = m_Slots.size() - 1;
    std::size_t i = slotOf(entry.id);
    while (m_Slots[i].entry) i = (i + 1) & mask;
    m_Slots[i] = entry;
  }

  void grow() {
    std::vector<Slot> old(m_Slots.size() * 2);
    old.swap(m_Slots);
    for (const Slot& slot : old) {
      if (slot.entry) place(slot);
    }
  }

  std::vector<Slot> m_Slots;
  std::vector<std::shared_ptr<T>> m_Owners;
};

}  // namespace vexaov
