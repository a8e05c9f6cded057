#pragma once

#include <utility>
#include <variant>

namespace zem {

/// A value, or the reason there is none: the part of C++23's std::expected that the readers of
/// images, files and the catalogue need, so that moving to the standard one later is a rename.
template <typename T, typename E>
class Expected {
 public:
  Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Expected(E error) : state_(std::in_place_index<1>, error) {}

  /// True when a value is held.
  explicit operator bool() const { return state_.index() == 0; }
  /// The value; only when there is one.
  T& operator*() & { return std::get<0>(state_); }
  const T& operator*() const& { return std::get<0>(state_); }
  T&& operator*() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &std::get<0>(state_); }
  const T* operator->() const { return &std::get<0>(state_); }
  /// The reason; only when there is no value.
  E error() const { return std::get<1>(state_); }

 private:
  std::variant<T, E> state_;
};

}  // namespace zem
