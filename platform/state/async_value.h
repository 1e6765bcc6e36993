#pragma once

#include <QString>

#include <concepts>
#include <exception>
#include <optional>
#include <utility>

#include "platform/core/error_text.h"
#include "platform/state/provider_error.h"

namespace platform {

// The state of an asynchronous provider: loading, data or error.
//
// A rebuild or a failure keeps the value held before it: `hasValue()`/`valueOrNull()` see that
// kept value ("value kept while reloading", also after a failed reload), `loadedValue()` gives a
// value only in the data state ("loaded value"). `isRefreshing()` is loading with a kept value.
template <typename T>
class AsyncValue final {
 public:
  enum class Kind { loading, data, error };

  // Loading without a value.
  AsyncValue() = default;

  static AsyncValue loading() { return AsyncValue(); }

  static AsyncValue data(T value) {
    AsyncValue v;
    v.kind_ = Kind::data;
    v.value_.emplace(std::move(value));
    return v;
  }

  // `text` defaults to describeError(error).
  static AsyncValue failure(std::exception_ptr error, std::optional<QString> text = std::nullopt) {
    AsyncValue v;
    v.kind_ = Kind::error;
    v.errorText_ = text ? *std::move(text) : describeError(error);
    v.error_ = std::move(error);
    return v;
  }

  // This loading or error state, keeping the value `previous` holds (loaded or kept) when this
  // one has none. A data state is returned unchanged.
  [[nodiscard]] AsyncValue keepingValueOf(const AsyncValue& previous) const {
    AsyncValue v = *this;
    if (v.kind_ != Kind::data && !v.value_) {
      v.value_ = previous.value_;
    }
    return v;
  }

  Kind kind() const { return kind_; }
  bool isLoading() const { return kind_ == Kind::loading; }
  bool hasError() const { return kind_ == Kind::error; }
  bool hasValue() const { return value_.has_value(); }
  bool isRefreshing() const { return isLoading() && hasValue(); }

  // The value, loaded or kept; null when there is none.
  const T* valueOrNull() const { return value_ ? &*value_ : nullptr; }
  T valueOr(T fallback) const { return value_ ? *value_ : std::move(fallback); }

  // The value, loaded or kept. Without one: rethrows the error, or throws ProviderError while
  // loading.
  const T& value() const {
    if (value_) {
      return *value_;
    }
    if (error_) {
      std::rethrow_exception(error_);
    }
    throw ProviderError("AsyncValue has no value yet (still loading)");
  }

  // The value only in the data state: none while loading or after an error, kept or not.
  std::optional<T> loadedValue() const { return kind_ == Kind::data ? value_ : std::nullopt; }

  const std::exception_ptr& error() const { return error_; }
  const QString& errorText() const { return errorText_; }

  friend bool operator==(const AsyncValue& a, const AsyncValue& b) requires std::equality_comparable<T> {
    return a.kind_ == b.kind_ && a.value_ == b.value_ && a.error_ == b.error_ && a.errorText_ == b.errorText_;
  }

 private:
  Kind kind_ = Kind::loading;
  std::optional<T> value_;
  std::exception_ptr error_;
  QString errorText_;
};

}  // namespace platform
