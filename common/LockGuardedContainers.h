#pragma once
#include <boost/thread/recursive_mutex.hpp>

#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace vexaov {

// A growable array whose every operation holds the list's own recursive lock; elements are handed out as copies.
template <typename T>
class Vector {
 public:
  using size_type = std::size_t;
  using Lock = std::lock_guard<boost::recursive_mutex>;

  Vector() = default;
  // The new list's lock is taken before the source's.
  Vector(const Vector& source) {
    Lock own(m_Lock);
    Lock other(source.m_Lock);
    m_Elements = source.m_Elements;
  }
  Vector& operator=(const Vector&) = delete;

  void push_back(const T& element) {
    Lock guard(m_Lock);
    m_Elements.push_back(element);
  }
  T operator[](size_type index) const {
    Lock guard(m_Lock);
    return m_Elements.at(index);
  }
  size_type size() const {
    Lock guard(m_Lock);
    return m_Elements.size();
  }
  void clear() {
    Lock guard(m_Lock);
    m_Elements.clear();
  }
  template <typename Predicate>
  bool has_if(Predicate predicate) const {
    Lock guard(m_Lock);
    for (const T& element : m_Elements)
      if (predicate(element)) return true;
    return false;
  }
  // Calls `function` with a copy of each element in order, holding the lock for the whole walk. The function may
  // use this list on the same thread but must not add or remove elements.
  template <typename Function>
  void for_each(Function function) const {
    Lock guard(m_Lock);
    for (const T& element : m_Elements) function(T(element));
  }
  // Appends `element` unless an element already satisfies `predicate`, as one locked step; true when appended.
  template <typename Predicate>
  bool push_back_unless(const T& element, Predicate predicate) {
    Lock guard(m_Lock);
    for (const T& existing : m_Elements)
      if (predicate(existing)) return false;
    m_Elements.push_back(element);
    return true;
  }
  // Erases the first element satisfying `predicate`, as one locked step; true when one was erased.
  template <typename Predicate>
  bool erase_first_if(Predicate predicate) {
    Lock guard(m_Lock);
    for (auto it = m_Elements.begin(); it != m_Elements.end(); ++it) {
      if (predicate(*it)) {
        m_Elements.erase(it);
        return true;
      }
    }
    return false;
  }
  // The first element satisfying `predicate`, or a default-constructed T (an empty pointer) when none does.
  template <typename Predicate>
  T find_first_if(Predicate predicate) const {
    Lock guard(m_Lock);
    for (const T& element : m_Elements)
      if (predicate(element)) return element;
    return T();
  }
  // Erases every element satisfying `predicate`, as one locked step; the others keep their order.
  template <typename Predicate>
  std::size_t erase_all_if(Predicate predicate) {
    Lock guard(m_Lock);
    const std::size_t before = m_Elements.size();
    std::vector<T> kept;
    kept.reserve(before);
    for (T& element : m_Elements)
      if (!predicate(element)) kept.push_back(std::move(element));
    m_Elements.swap(kept);
    return before - m_Elements.size();
  }
  // A copy of all elements taken under the lock.
  std::vector<T> snapshot() const {
    Lock guard(m_Lock);
    return m_Elements;
  }
  boost::recursive_mutex& mutex() const { return m_Lock; }

 private:
  std::vector<T> m_Elements;
  mutable boost::recursive_mutex m_Lock;
};

// The keyed twin of Vector: an ordered map whose every operation holds the map's own recursive lock.
template <typename K, typename V, typename Compare = std::less<K>>
class Map {
 public:
  using size_type = std::size_t;
  using Lock = std::lock_guard<boost::recursive_mutex>;

  Map() = default;
  Map(const Map& source) {
    Lock own(m_Lock);
    Lock other(source.m_Lock);
    m_Entries = source.m_Entries;
  }
  Map& operator=(const Map&) = delete;

  // Adds the pair unless the key is present; true when added.
  bool insert(const K& key, const V& value) {
    Lock guard(m_Lock);
    return m_Entries.emplace(key, value).second;
  }
  // The value under `key`, or a default-constructed V (an empty pointer) when absent.
  V find(const K& key) const {
    Lock guard(m_Lock);
    auto it = m_Entries.find(key);
    return it == m_Entries.end() ? V() : it->second;
  }
  bool contains(const K& key) const {
    Lock guard(m_Lock);
    return m_Entries.count(key) != 0;
  }
  bool erase(const K& key) {
    Lock guard(m_Lock);
    return m_Entries.erase(key) != 0;
  }
  size_type size() const {
    Lock guard(m_Lock);
    return m_Entries.size();
  }
  void clear() {
    Lock guard(m_Lock);
    m_Entries.clear();
  }
  // Calls `function(key, value)` for each entry in key order under the lock.
  template <typename Function>
  void for_each(Function function) const {
    Lock guard(m_Lock);
    for (const auto& entry : m_Entries) function(entry.first, entry.second);
  }
  boost::recursive_mutex& mutex() const { return m_Lock; }

 private:
  std::map<K, V, Compare> m_Entries;
  mutable boost::recursive_mutex m_Lock;
};

}  // namespace vexaov
