#pragma once
// Arrays with a fixed upper bound, indexed from 0 like the state record's
// tables. An index outside the bound is run-time error 9, never undefined
// behaviour.
#include <algorithm>
#include <memory>
#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include "core/Errors.h"

namespace tova {

template <typename T, long Upper>
class Bounded {
 public:
  static constexpr long upper = Upper;
  // Room for every item is set aside at once and never moves (a reference to
  // an item stays good), but an item is made only when it is first written:
  // the body's 25,001 lines cost memory for the lines a story has.
  Bounded() { items_.reserve(kSize); }
  Bounded(const Bounded& o) : Bounded() {
    items_ = o.items_;
    rest_ = o.rest_;
  }
  Bounded& operator=(const Bounded& o) {
    if (this != &o) {
      items_.assign(o.items_.begin(), o.items_.end());
      rest_ = o.rest_;
    }
    return *this;
  }

  T& operator()(long i) {
    const std::size_t k = check(i);
    if (k >= items_.size()) {
      if constexpr (std::is_copy_constructible_v<T>)
        items_.resize(k + 1, rest_);
      else
        items_.resize(k + 1);  // such items are never filled: rest_ is the default
    }
    return items_[k];
  }
  const T& operator()(long i) const {
    const std::size_t k = check(i);
    return k < items_.size() ? items_[k] : rest_;
  }
  void fill(const T& value) {
    std::fill(items_.begin(), items_.end(), value);
    rest_ = value;
  }
  // Exchanges the contents without copying them.
  void swap(Bounded& o) noexcept {
    items_.swap(o.items_);
    std::swap(rest_, o.rest_);
  }

 private:
  static constexpr std::size_t kSize = static_cast<std::size_t>(Upper) + 1;
  static std::size_t check(long i) {
    if (i < 0 || i > Upper) throw RuntimeError(err::Subscript, "index " + std::to_string(i));
    return static_cast<std::size_t>(i);
  }
  std::vector<T> items_;  // the items written so far and those before them
  T rest_{};              // what every item not yet made holds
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
