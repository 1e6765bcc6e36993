#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/json.h"

namespace platform {

// The compact JSON text of dumpJson, byte for byte, appended to `out` without building a tree.
// Strings from UTF-16 are written as UTF-8 (a lone surrogate as U+FFFD, as toUtf8 does); UTF-8
// strings with invalid sequences get dumpJson's U+FFFD replacement.
void appendJsonString(std::string& out, std::string_view utf8);
void appendJsonString(std::string& out, QStringView text);
void appendJsonDouble(std::string& out, double value);
void appendJsonInteger(std::string& out, std::int64_t value);
void appendJson(std::string& out, const Json& value);

// Writes one JSON value as a stream of calls: containers are opened and closed, object members
// are a key followed by one value. The text equals dumpJson of the same tree.
class JsonWriter final {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}

  void beginObject() {
    separate();
    out_.push_back('{');
    first_ = true;
  }
  void endObject() {
    out_.push_back('}');
    first_ = false;
  }
  void beginArray() {
    separate();
    out_.push_back('[');
    first_ = true;
  }
  void endArray() {
    out_.push_back(']');
    first_ = false;
  }
  // The next call writes this member's value.
  void key(std::string_view name) {
    separate();
    appendJsonString(out_, name);
    out_.push_back(':');
    afterKey_ = true;
  }

  void null() {
    separate();
    out_.append("null");
  }
  void boolean(bool value) {
    separate();
    out_.append(value ? "true" : "false");
  }
  void integer(std::int64_t value) {
    separate();
    appendJsonInteger(out_, value);
  }
  void number(double value) {
    separate();
    appendJsonDouble(out_, value);
  }
  void text(QStringView value) {
    separate();
    appendJsonString(out_, value);
  }
  void text(const QString& value) { text(QStringView(value)); }
  void utf8(std::string_view value) {
    separate();
    appendJsonString(out_, value);
  }
  void value(const Json& value) {
    separate();
    appendJson(out_, value);
  }

  // Absent gives null.
  void text(const std::optional<QString>& value) {
    if (value) {
      text(*value);
    } else {
      null();
    }
  }
  void boolean(const std::optional<bool>& value) {
    if (value) {
      boolean(*value);
    } else {
      null();
    }
  }
  void number(const std::optional<double>& value) {
    if (value) {
      number(*value);
    } else {
      null();
    }
  }
  void texts(const QStringList& values) {
    beginArray();
    for (const QString& value : values) text(value);
    endArray();
  }

 private:
  void separate() {
    if (afterKey_) {
      afterKey_ = false;
    } else if (!first_) {
      out_.push_back(',');
    }
    first_ = false;
  }

  std::string& out_;
  bool first_ = true;
  bool afterKey_ = false;
};

}  // namespace platform
