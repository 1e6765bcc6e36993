#pragma once

#include "platform/core/json.h"

#include <QByteArray>
#include <QString>

namespace platform {

// An answer body as the clients read it: null (no body, only blanks, or the JSON literal null),
// a JSON value when the bytes parse as JSON (whatever the Content-Type says), else UTF-8 text.
class DecodedBody final {
 public:
  enum class Kind { null, json, text };

  DecodedBody() = default;
  static DecodedBody decode(const QByteArray& bytes);
  static DecodedBody fromJson(Json value);
  static DecodedBody fromText(QString text);

  Kind kind() const { return kind_; }
  bool isNull() const { return kind_ == Kind::null; }
  bool isJson() const { return kind_ == Kind::json; }
  bool isText() const { return kind_ == Kind::text; }
  bool isObject() const { return kind_ == Kind::json && json_.is_object(); }
  bool isArray() const { return kind_ == Kind::json && json_.is_array(); }

  // The JSON value; JSON null for a null or text body.
  const Json& json() const { return json_; }
  // The text of a text body; empty otherwise.
  const QString& text() const { return text_; }
  // Text form: compact JSON for a JSON value, the text itself, "null" for null.
  QString toString() const;

  friend bool operator==(const DecodedBody&, const DecodedBody&) = default;

 private:
  Kind kind_ = Kind::null;
  Json json_;
  QString text_;
};

}  // namespace platform
