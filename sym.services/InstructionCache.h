#pragma once
// Address -> instruction object, read without a lock. Writers hold the executable's lock; a reader sees an entry
// only once its object is complete (pointers are published with release order).
//
// Even addresses live in pages of 4 KiB of code, one slot per 2 bytes, so the instructions of a straight-line run
// sit side by side in memory and a lookup is a page probe and an array read. Pages are found through an address
// table keyed by page number; odd addresses (never the start of Arm code, but asked for by garbage trace) go to
// an address table of their own. Tables replaced by growth stay allocated until the cache goes, so a reader still
// probing an old table reads valid memory.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "analysisdata/SymbolServicesInterface.h"

namespace ov_sym_service {

namespace detail {

// Open-addressing table of 64-bit key -> pointer, with the same publication rules as the cache.
template <class T>
class AddressTable {
 public:
  AddressTable() { grow(64); }
  AddressTable(const AddressTable&) = delete;
  AddressTable& operator=(const AddressTable&) = delete;

  T* find(std::uint64_t key) const {
    const Table* table = m_Current.load(std::memory_order_acquire);
    for (std::size_t i = slot_of(key, table->mask);; i = (i + 1) & table->mask) {
      const Slot& slot = table->slots[i];
      T* value = slot.value.load(std::memory_order_acquire);
      if (value == nullptr) return nullptr;
      if (slot.key.load(std::memory_order_relaxed) == key) return value;
    }
  }

  // The caller holds the writers' lock and has checked that the key is not present.
  void insert(std::uint64_t key, T* value) {
    Table* table = m_Current.load(std::memory_order_relaxed);
    if ((m_Count + 1) * 4 > (table->mask + 1) * 3) table = grow((table->mask + 1) * 2);
    put(*table, key, value);
    ++m_Count;
  }

  std::size_t size() const { return m_Count; }

  // Visits every value; the caller holds the writers' lock.
  template <class F>
  void for_each(F visit) const {
    const Table* table = m_Current.load(std::memory_order_relaxed);
    for (std::size_t i = 0; i <= table->mask; ++i) {
      T* value = table->slots[i].value.load(std::memory_order_relaxed);
      if (value) visit(value);
    }
  }

  void clear() {
    m_Tables.clear();
    m_Count = 0;
    grow(64);
  }

 private:
  // The key is written once, before the pointer that makes the slot visible.
  struct Slot {
    std::atomic<std::uint64_t> key{0};
    std::atomic<T*> value{nullptr};
  };
  struct Table {
    explicit Table(std::size_t size) : mask(size - 1), slots(new Slot[size]) {}
    std::size_t mask;
    std::unique_ptr<Slot[]> slots;
  };

  static std::size_t slot_of(std::uint64_t key, std::size_t mask) {
    const std::uint64_t h = key * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h >> 20) & mask;
  }

  static void put(Table& table, std::uint64_t key, T* value) {
    std::size_t i = slot_of(key, table.mask);
    while (table.slots[i].value.load(std::memory_order_relaxed) != nullptr) i = (i + 1) & table.mask;
    table.slots[i].key.store(key, std::memory_order_relaxed);
    table.slots[i].value.store(value, std::memory_order_release);
  }

  Table* grow(std::size_t size) {
    auto table = std::make_unique<Table>(size);
    if (!m_Tables.empty()) {
      const Table& old = *m_Tables.back();
      for (std::size_t i = 0; i <= old.mask; ++i) {
        T* value = old.slots[i].value.load(std::memory_order_relaxed);
        if (value) put(*table, old.slots[i].key.load(std::memory_order_relaxed), value);
      }
    }
    Table* raw = table.get();
    m_Tables.push_back(std::move(table));
    m_Current.store(raw, std::memory_order_release);
    return raw;
  }

  std::atomic<Table*> m_Current{nullptr};
  std::vector<std::unique_ptr<Table>> m_Tables;
  std::size_t m_Count = 0;
};

}  // namespace detail

class InstructionCache {
 public:
  InstructionCache() = default;
  InstructionCache(const InstructionCache&) = delete;
  InstructionCache& operator=(const InstructionCache&) = delete;

  Instruction_Impl* find(std::uint64_t address) const {
    if (address & 1) return m_Odd.find(address);
    const Page* page = m_Pages.find(address >> kPageBits);
    if (page == nullptr) return nullptr;
    return page->slots[index_of(address)].load(std::memory_order_acquire);
  }

  // The caller holds the writers' lock and has checked that the address is not present.
  void insert(std::uint64_t address, Instruction_Impl* value) {
    ++m_Count;
    if (address & 1) {
      m_Odd.insert(address, value);
      return;
    }
    Page* page = m_Pages.find(address >> kPageBits);
    if (page == nullptr) {
      m_PageStore.push_back(std::make_unique<Page>());
      page = m_PageStore.back().get();
      m_Pages.insert(address >> kPageBits, page);
    }
    page->slots[index_of(address)].store(value, std::memory_order_release);
  }

  std::size_t size() const { return m_Count; }

  // Visits every object (for teardown); the caller holds the writers' lock.
  template <class F>
  void for_each(F visit) const {
    for (const auto& page : m_PageStore) {
      for (const auto& slot : page->slots) {
        Instruction_Impl* value = slot.load(std::memory_order_relaxed);
        if (value) visit(value);
      }
    }
    m_Odd.for_each(visit);
  }

  void clear() {
    m_Pages.clear();
    m_PageStore.clear();
    m_Odd.clear();
    m_Count = 0;
  }

 private:
  static constexpr unsigned kPageBits = 12;
  static constexpr std::size_t kSlotsPerPage = std::size_t(1) << (kPageBits - 1);
  struct Page {
    std::atomic<Instruction_Impl*> slots[kSlotsPerPage] = {};
  };

  static std::size_t index_of(std::uint64_t address) {
    return static_cast<std::size_t>(address & ((std::uint64_t(1) << kPageBits) - 1)) >> 1;
  }

  detail::AddressTable<Page> m_Pages;
  std::vector<std::unique_ptr<Page>> m_PageStore;
  detail::AddressTable<Instruction_Impl> m_Odd;
  std::size_t m_Count = 0;
};

}  // namespace ov_sym_service
