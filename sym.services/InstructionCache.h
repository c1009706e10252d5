#pragma once
// Address -> instruction object, read without a lock. Writers hold the executable's lock; a reader sees an entry
// only once its object is complete (the value is published after the key with release order). Tables replaced by
// growth stay allocated until the cache goes, so a reader still probing an old table reads valid memory.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "analysisdata/SymbolServicesInterface.h"

namespace ov_sym_service {

class InstructionCache {
 public:
  InstructionCache() { grow(1024); }
  InstructionCache(const InstructionCache&) = delete;
  InstructionCache& operator=(const InstructionCache&) = delete;

  Instruction_Impl* find(std::uint64_t address) const {
    const Table* table = m_Current.load(std::memory_order_acquire);
    for (std::size_t i = slot_of(address, table->mask);; i = (i + 1) & table->mask) {
      Instruction_Impl* value = table->slots[i].value.load(std::memory_order_acquire);
      if (value == nullptr) return nullptr;
      if (table->slots[i].key.load(std::memory_order_relaxed) == address) return value;
    }
  }

  // The caller holds the writers' lock and has checked that the address is not present.
  void insert(std::uint64_t address, Instruction_Impl* value) {
    Table* table = m_Current.load(std::memory_order_relaxed);
    if ((m_Count + 1) * 4 > (table->mask + 1) * 3) table = grow((table->mask + 1) * 2);
    put(*table, address, value);
    ++m_Count;
  }

  std::size_t size() const { return m_Count; }

  // Visits every object (for teardown); the caller holds the writers' lock.
  template <class F>
  void for_each(F visit) const {
    const Table* table = m_Current.load(std::memory_order_relaxed);
    for (std::size_t i = 0; i <= table->mask; ++i) {
      Instruction_Impl* value = table->slots[i].value.load(std::memory_order_relaxed);
      if (value) visit(value);
    }
  }

  void clear() {
    m_Tables.clear();
    m_Count = 0;
    grow(1024);
  }

 private:
  struct Slot {
    std::atomic<std::uint64_t> key{0};
    std::atomic<Instruction_Impl*> value{nullptr};
  };
  struct Table {
    explicit Table(std::size_t size) : mask(size - 1), slots(new Slot[size]) {}
    std::size_t mask;
    std::unique_ptr<Slot[]> slots;
  };

  static std::size_t slot_of(std::uint64_t address, std::size_t mask) {
    std::uint64_t h = address * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h >> 20) & mask;
  }

  static void put(Table& table, std::uint64_t address, Instruction_Impl* value) {
    std::size_t i = slot_of(address, table.mask);
    while (table.slots[i].value.load(std::memory_order_relaxed) != nullptr) i = (i + 1) & table.mask;
    table.slots[i].key.store(address, std::memory_order_relaxed);
    table.slots[i].value.store(value, std::memory_order_release);
  }

  Table* grow(std::size_t size) {
    auto table = std::make_unique<Table>(size);
    if (!m_Tables.empty()) {
      const Table& old = *m_Tables.back();
      for (std::size_t i = 0; i <= old.mask; ++i) {
        Instruction_Impl* value = old.slots[i].value.load(std::memory_order_relaxed);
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

}  // namespace ov_sym_service
