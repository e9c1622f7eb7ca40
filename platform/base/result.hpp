/*
 * Defines Result, which holds either a value or an Error, and a void specialization that holds
 * only a success flag and an Error.
 */
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace platform {

// The display text of a failed platform operation.
struct Error {
  std::string message;
};

// A value or an Error. GCC 12 has no std::expected at C++20.
template <class T>
class [[nodiscard]] Result {
 public:
  // Both constructors are implicit, so a function can return a plain T or an Error directly.
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // std::get throws std::bad_variant_access when an Error is held, so check ok() first.
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  // Called on a success, this throws std::bad_variant_access as well.
  const Error& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)), ok_(false) {}

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  // Unlike the general form, this returns an Error with an empty message on success instead of
  // throwing.
  const Error& error() const { return error_; }

 private:
  Error error_;
  bool ok_ = true;
};

inline Result<void> ok() { return {}; }

}  // namespace platform
