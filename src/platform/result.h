// A value or a typed error, for routines that report why they failed.
#pragma once
#include <utility>
#include <variant>

template <class T, class E>
struct Result {
  std::variant<T, E> held;

  Result(T v) : held(std::in_place_index<0>, std::move(v)) {}
  Result(E e) : held(std::in_place_index<1>, e) {}

  bool ok() const { return held.index() == 0; }
  const T& value() const& { return std::get<0>(held); }
  T& value() & { return std::get<0>(held); }
  T&& value() && { return std::get<0>(std::move(held)); }
  E error() const { return std::get<1>(held); }
};
