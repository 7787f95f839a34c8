/*
 * Carries either a success or a CoreError through return values. A caller tests ok() before it
 * takes the value or the error; the macros at the end make that test and pass a failure on, so the
 * enclosing function must return something a CoreError converts to. The void form stores just an
 * optional error, and an empty one means success.
 */
#pragma once

#include <cassert>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/core_error.h"

namespace vexan::core {

// A value or a CoreError: how every device-layer operation reports its outcome.
template <class T>
class [[nodiscard]] Result {
 public:
  // Both constructors are implicit, so a function can return a bare value or a bare CoreError.
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(CoreError error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & {
    assert(ok());
    return std::get<0>(state_);
  }
  const T& value() const& {
    assert(ok());
    return std::get<0>(state_);
  }
  // The reference points into this Result, so with a temporary it must be used before the full
  // expression ends.
  T&& value() && {
    assert(ok());
    return std::get<0>(std::move(state_));
  }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const CoreError& error() const& {
    assert(!ok());
    return std::get<1>(state_);
  }
  CoreError&& error() && {
    assert(!ok());
    return std::get<1>(std::move(state_));
  }

 private:
  std::variant<T, CoreError> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(CoreError error) : error_(std::move(error)) {}

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }

  const CoreError& error() const& {
    assert(!ok());
    // With asserts compiled out, dereferencing an empty optional is undefined, whereas std::get
    // above would throw.
    return *error_;
  }
  CoreError&& error() && {
    assert(!ok());
    return std::move(*error_);
  }

 private:
  std::optional<CoreError> error_;
};

using Status = Result<void>;

}  // namespace vexan::core

// Returns the error of a failed Result from the enclosing function.
#define VEXAN_TRY(expr)                            \
  do {                                             \
    auto&& vexan_try_result_ = (expr);             \
    if (!vexan_try_result_) {                      \
      return std::move(vexan_try_result_).error(); \
    }                                              \
  } while (false)

// The extra level lets __LINE__ expand before ## pastes it, which gives each line its own
// temporary name.
#define VEXAN_CONCAT_INNER_(a, b) a##b
#define VEXAN_CONCAT_(a, b) VEXAN_CONCAT_INNER_(a, b)

// `VEXAN_TRY_ASSIGN(auto bytes, transport.bulk_in(0x81, 64));` declares `bytes` with the value
// of a successful Result, or returns its error from the enclosing function.
#define VEXAN_TRY_ASSIGN(decl, expr) \
  VEXAN_TRY_ASSIGN_IMPL_(VEXAN_CONCAT_(vexan_try_tmp_, __LINE__), decl, expr)
// Expands to several statements so that the declared name stays in the caller's scope; it
// therefore cannot be the body of an unbraced if.
#define VEXAN_TRY_ASSIGN_IMPL_(tmp, decl, expr) \
  auto tmp = (expr);                            \
  if (!tmp) {                                   \
    return std::move(tmp).error();              \
  }                                             \
  decl = std::move(tmp).value()
