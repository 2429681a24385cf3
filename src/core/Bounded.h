#pragma once
// Arrays with a fixed upper bound, indexed from 0 like the state record's
// tables. An index outside the bound is run-time error 9, never undefined
// behaviour.
#include <algorithm>
#include <memory>
#include <cstddef>
#include <string>
#include <vector>

#include "core/Errors.h"

namespace tova {

template <typename T, long Upper>
class Bounded {
 public:
  static constexpr long upper = Upper;
  Bounded() : items_(new T[static_cast<std::size_t>(Upper) + 1]()) {}
  Bounded(const Bounded& o) : Bounded() { std::copy(o.items_.get(), o.items_.get() + Upper + 1, items_.get()); }
  Bounded& operator=(const Bounded& o) {
    std::copy(o.items_.get(), o.items_.get() + Upper + 1, items_.get());
    return *this;
  }

  T& operator()(long i) { return items_[check(i)]; }
  const T& operator()(long i) const { return items_[check(i)]; }
  void fill(const T& value) {
    std::fill(items_.get(), items_.get() + Upper + 1, value);
  }
  // Exchanges the contents without copying them.
  void swap(Bounded& o) noexcept { items_.swap(o.items_); }

 private:
  static std::size_t check(long i) {
    if (i < 0 || i > Upper) throw RuntimeError(err::Subscript, "index " + std::to_string(i));
    return static_cast<std::size_t>(i);
  }
  std::unique_ptr<T[]> items_;
};

template <typename T, long Upper1, long Upper2>
class Bounded2 {
 public:
  T& operator()(long i, long j) { return items_[check(i, j)]; }
  const T& operator()(long i, long j) const { return items_[check(i, j)]; }

 private:
  static std::size_t check(long i, long j) {
    if (i < 0 || i > Upper1 || j < 0 || j > Upper2) throw RuntimeError(err::Subscript);
    return static_cast<std::size_t>(i * (Upper2 + 1) + j);
  }
  std::vector<T> items_ = std::vector<T>(static_cast<std::size_t>((Upper1 + 1) * (Upper2 + 1)));
};

}  // namespace tova
