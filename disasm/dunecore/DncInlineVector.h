#pragma once
#include <cassert>
#include <cstddef>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// A vector of at most N elements held inside its owner, so that decoding a set allocates nothing per operand or
// instruction. Copies and moves touch only the live elements. Appending to a full vector is a programming error
// (the handlers' operand shapes bound every count): a debug assertion, and in release builds the element is
// dropped.
namespace DNCDisasmLib {

template <typename T, std::size_t N>
class DncInlineVector {
 public:
  using value_type = T;
  using size_type = std::size_t;
  using iterator = T*;
  using const_iterator = const T*;
  using reference = T&;
  using const_reference = const T&;

  DncInlineVector() = default;
  DncInlineVector(std::initializer_list<T> items) { append(items.begin(), items.end()); }
  DncInlineVector(const DncInlineVector& other) { append(other.begin(), other.end()); }
  DncInlineVector(DncInlineVector&& other) noexcept { take(other); }
  // From any range (a std::vector, for example).
  template <typename Range, typename = decltype(std::declval<const Range&>().begin())>
  DncInlineVector& operator=(const Range& range) {
    clear();
    append(range.begin(), range.end());
    return *this;
  }
  DncInlineVector& operator=(const DncInlineVector& other) {
    if (this != &other) {
      clear();
      append(other.begin(), other.end());
    }
    return *this;
  }
  DncInlineVector& operator=(DncInlineVector&& other) noexcept {
    if (this != &other) {
      clear();
      take(other);
    }
    return *this;
  }
  DncInlineVector& operator=(std::initializer_list<T> items) {
    clear();
    append(items.begin(), items.end());
    return *this;
  }
  ~DncInlineVector() { clear(); }

  static constexpr size_type capacity() { return N; }
  size_type size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return reinterpret_cast<T*>(storage_); }
  const T* data() const { return reinterpret_cast<const T*>(storage_); }
  iterator begin() { return data(); }
  iterator end() { return data() + size_; }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + size_; }
  T& operator[](size_type i) { return data()[i]; }
  const T& operator[](size_type i) const { return data()[i]; }
  T& front() { return data()[0]; }
  const T& front() const { return data()[0]; }
  T& back() { return data()[size_ - 1]; }
  const T& back() const { return data()[size_ - 1]; }

  void push_back(const T& item) { emplace_back(item); }
  void push_back(T&& item) { emplace_back(std::move(item)); }
  template <typename... Args>
  T& emplace_back(Args&&... args) {
    assert(size_ < N);
    if (size_ == N) {
      // Full: the new element replaces nothing and the last one stands in for it.
      return back();
    }
    // Default-initialised when no arguments are given: a record's own member initialisers apply, and its inline
    // storage is not cleared first.
    T* item;
    if constexpr (sizeof...(Args) == 0 && !std::is_scalar_v<T>)
      item = new (data() + size_) T;
    else
      item = new (data() + size_) T(std::forward<Args>(args)...);
    ++size_;
    return *item;
  }
  void pop_back() {
    if (size_ == 0) return;
    data()[--size_].~T();
  }
  // Inserts before `at` (shifting the later elements up).
  iterator insert(const_iterator at, const T& item) {
    const size_type index = static_cast<size_type>(at - begin());
    if (size_ == N || index > size_) {
      assert(false && "DncInlineVector full");
      return end();
    }
    T copy = item;
    emplace_back(std::move(copy));
    for (size_type i = size_ - 1; i > index; --i) std::swap(data()[i], data()[i - 1]);
    return begin() + index;
  }
  // Appends a list at the end.
  void insert(const_iterator at, std::initializer_list<T> items) {
    assert(at == end());
    (void)at;
    append(items.begin(), items.end());
  }
  void clear() {
    while (size_ > 0) data()[--size_].~T();
  }

 private:
  template <typename It>
  void append(It first, It last) {
    for (; first != last; ++first) emplace_back(*first);
  }
  void take(DncInlineVector& other) {
    for (T& item : other) emplace_back(std::move(item));
    other.clear();
  }

  alignas(T) unsigned char storage_[N * sizeof(T)];
  size_type size_ = 0;
};

// A list that holds its first N elements inside its owner and moves to the heap only when it grows beyond them:
// a call that decodes one set allocates nothing for it. Storage is contiguous in either place.
template <typename T, std::size_t N>
class DncSmallVector {
 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  DncSmallVector() = default;
  DncSmallVector(const DncSmallVector& other) { *this = other; }
  DncSmallVector& operator=(const DncSmallVector& other) {
    if (this != &other) assign(other.begin(), other.end());
    return *this;
  }
  template <typename Range, typename = decltype(std::declval<const Range&>().begin())>
  DncSmallVector& operator=(const Range& range) {
    assign(range.begin(), range.end());
    return *this;
  }

  std::size_t size() const { return heap_.empty() ? inline_.size() : heap_.size(); }
  bool empty() const { return size() == 0; }
  T* data() { return heap_.empty() ? inline_.data() : heap_.data(); }
  const T* data() const { return heap_.empty() ? inline_.data() : heap_.data(); }
  iterator begin() { return data(); }
  iterator end() { return data() + size(); }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + size(); }
  T& operator[](std::size_t i) { return data()[i]; }
  const T& operator[](std::size_t i) const { return data()[i]; }
  T& front() { return data()[0]; }
  const T& front() const { return data()[0]; }
  T& back() { return data()[size() - 1]; }
  const T& back() const { return data()[size() - 1]; }

  T& emplace_back() {
    if (heap_.empty() && inline_.size() < N) return inline_.emplace_back();
    if (heap_.empty()) {
      heap_.reserve(2 * N);
      for (T& item : inline_) heap_.push_back(std::move(item));
      inline_.clear();
    }
    return heap_.emplace_back();
  }
  void push_back(const T& item) {
    T copy = item;  // item may live in this list, which may move
    emplace_back() = std::move(copy);
  }
  void clear() {
    inline_.clear();
    heap_.clear();
  }

 private:
  template <typename It>
  void assign(It first, It last) {
    clear();
    for (; first != last; ++first) push_back(*first);
  }

  DncInlineVector<T, N> inline_;
  std::vector<T> heap_;
};

template <typename T, std::size_t N, typename Range>
bool operator==(const DncInlineVector<T, N>& a, const Range& b) {
  auto i = a.begin();
  auto j = b.begin();
  for (; i != a.end() && j != b.end(); ++i, ++j)
    if (!(*i == *j)) return false;
  return i == a.end() && j == b.end();
}

}  // namespace DNCDisasmLib
