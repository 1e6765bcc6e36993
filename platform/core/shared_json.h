#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/core/json.h"

namespace platform {

class JsonWriter;

// A JSON value its copies share until one of them is changed (copy on write): a list of
// models copied from another holds each tree once, and a copy costs a reference count.
// Empty, it is the empty object, held by no one.
class SharedJson {
 public:
  // A tree held as the few values it is made of, built when it is first read: a list of
  // models whose trees are seldom read holds no trees, and a writer writes the values
  // without building one.
  class Source {
   public:
    Source() = default;
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;
    virtual ~Source() = default;

    virtual Json::value_t type() const noexcept = 0;
    virtual Json build() const = 0;
    // The tree build() gives, written.
    virtual void write(JsonWriter& w) const = 0;
    // Whether build() gives `tree` / the other source's tree; by default both are built and
    // compared, a source that can tell from its values says so without building.
    virtual bool equals(const Json& tree) const { return this->tree() == tree; }
    virtual bool equals(const Source& other) const { return tree() == other.tree(); }

   protected:
    const Json& tree() const;

   private:
    friend class SharedJson;

    mutable std::atomic<bool> built_{false};
    mutable std::mutex building_;
    mutable Json tree_;
  };

  SharedJson() noexcept = default;
  SharedJson(Json value);  // NOLINT(google-explicit-constructor): a tree reads as its value
  explicit SharedJson(std::shared_ptr<const Source> source) noexcept : source_(std::move(source)) {}

  // A source is built here on the first read, once, by whichever thread reads first (again on
  // the next read if building threw).
  const Json& get() const;
  const Json& operator*() const { return get(); }
  const Json* operator->() const { return &get(); }
  Json::value_t type() const;
  // The value written as `w.value(get())` writes it, a source without being built.
  void write(JsonWriter& w) const;

  // The value to change, copied first when another copy still shares it or it is held as a
  // source.
  Json& edit();

  // By value; a source is asked whether it equals the other side.
  friend bool operator==(const SharedJson& a, const SharedJson& b) { return a.equals(b); }

 private:
  bool equals(const SharedJson& other) const;
  static const Json& emptyObject() noexcept;

  std::shared_ptr<Json> value_;
  std::shared_ptr<const Source> source_;
};

}  // namespace platform
