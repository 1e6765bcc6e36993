#include "platform/core/shared_json.h"

#include <utility>

namespace platform {

SharedJson::SharedJson(Json value) : value_(std::make_shared<Json>(std::move(value))) {}

Json& SharedJson::edit() {
  if (!value_) {
    value_ = std::make_shared<Json>(Json::object());
  } else if (value_.use_count() > 1) {
    value_ = std::make_shared<Json>(*value_);
  }
  return *value_;
}

const Json& SharedJson::emptyObject() noexcept {
  static const Json empty = Json::object();
  return empty;
}

}  // namespace platform
