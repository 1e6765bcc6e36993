/*
 * Keeps a JSON value either as a shared tree or as a source that builds its tree on demand, with
 * the source taking precedence in reads. Writing and comparing go to the source when there is one,
 * and edit turns either form into a tree of its own.
 */
#include "platform/core/shared_json.h"

#include <utility>

#include "platform/core/json_writer.h"

namespace platform {

SharedJson::SharedJson(Json value) : value_(std::make_shared<Json>(std::move(value))) {}

const Json& SharedJson::Source::tree() const {
  if (!built_.load(std::memory_order_acquire)) {
    const std::lock_guard lock(building_);
    // Checked again because another thread may have built the tree while this one waited for the
    // lock.
    if (!built_.load(std::memory_order_relaxed)) {
      tree_ = build();
      built_.store(true, std::memory_order_release);
    }
  }
  return tree_;
}

const Json& SharedJson::get() const {
  if (source_) return source_->tree();
  return value_ ? *value_ : emptyObject();
}

Json::value_t SharedJson::type() const { return source_ ? source_->type() : get().type(); }

void SharedJson::write(JsonWriter& w) const {
  if (source_) {
    source_->write(w);
  } else {
    w.value(get());
  }
}

bool SharedJson::equals(const SharedJson& other) const {
  if (value_ == other.value_ && source_ == other.source_) return true;
  if (source_) return other.source_ ? source_->equals(*other.source_) : source_->equals(other.get());
  if (other.source_) return other.source_->equals(get());
  return get() == other.get();
}

Json& SharedJson::edit() {
  if (source_) {
    // Copied, since other holders may still read the source's tree; the source is then dropped so
    // that reads see the edits.
    value_ = std::make_shared<Json>(source_->tree());
    source_.reset();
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
