#include "platform/core/shared_json.h"

#include <utility>

#include "platform/core/json_writer.h"

namespace platform {

SharedJson::SharedJson(Json value) : value_(std::make_shared<Json>(std::move(value))) {}

const Json& SharedJson::get() const {
  if (parts_) {
    std::call_once(parts_->built_, [this] { parts_->tree_ = parts_->build(); });
    return parts_->tree_;
  }
  return value_ ? *value_ : emptyObject();
}

Json::value_t SharedJson::type() const { return parts_ ? parts_->type() : get().type(); }

void SharedJson::write(JsonWriter& w) const {
  if (parts_) {
    parts_->write(w);
  } else {
    w.value(get());
  }
}

Json& SharedJson::edit() {
  if (parts_) {
    value_ = std::make_shared<Json>(get());
    parts_.reset();
  } else if (!value_) {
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
