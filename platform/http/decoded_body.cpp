/*
 * Sorts answer bytes into null, JSON or text: blank input is ruled out first, then a JSON parse is
 * tried, and whatever does not parse is kept as UTF-8 text.
 */
#include "platform/http/decoded_body.h"

namespace platform {

DecodedBody DecodedBody::decode(const QByteArray& bytes) {
  if (bytes.trimmed().isEmpty()) {
    return {};
  }
  if (auto parsed = tryParseJson(bytes)) {
    return fromJson(std::move(*parsed));
  }
  return fromText(QString::fromUtf8(bytes));
}

DecodedBody DecodedBody::fromJson(Json value) {
  DecodedBody body;
  // A parsed literal `null` leaves the body at its default, so it compares equal to an empty
  // answer.
  if (!value.is_null()) {
    body.kind_ = Kind::json;
    body.json_ = std::move(value);
  }
  return body;
}

DecodedBody DecodedBody::fromText(QString text) {
  DecodedBody body;
  body.kind_ = Kind::text;
  body.text_ = std::move(text);
  return body;
}

QString DecodedBody::toString() const {
  switch (kind_) {
    case Kind::json:
      return jsonToQString(json_);
    case Kind::text:
      return text_;
    case Kind::null:
      break;
  }
  return QStringLiteral("null");
}

}  // namespace platform
