#pragma once

#include <memory>

#include "platform/core/json.h"

namespace platform {

// A JSON value its copies share until one of them is changed (copy on write): a list of
// models copied from another holds each tree once, and a copy costs a reference count.
// Empty, it is the empty object, held by no one.
class SharedJson {
 public:
  SharedJson() noexcept = default;
  SharedJson(Json value);  // NOLINT(google-explicit-constructor): a tree reads as its value

  const Json& get() const noexcept { return value_ ? *value_ : emptyObject(); }
  const Json& operator*() const noexcept { return get(); }
  const Json* operator->() const noexcept { return &get(); }

  // The value to change, copied first when another copy still shares it.
  Json& edit();

  friend bool operator==(const SharedJson& a, const SharedJson& b) {
    return a.value_ == b.value_ || a.get() == b.get();
  }

 private:
  static const Json& emptyObject() noexcept;

  std::shared_ptr<Json> value_;
};

}  // namespace platform
