/*
 * Converts between Qt values and JSON for the simulated endpoints, reading leniently so that a
 * missing or wrongly typed field gives an empty value instead of an error.
 */
#include "tools/devstack/backend/answer_json.h"

#include <optional>

#include "platform/core/lenient.h"
#include "platform/core/text.h"

namespace devstack {

using platform::Json;

std::string utf8(const QString& text) { return platform::toUtf8(text); }

QString isoOf(const QDateTime& time) { return time.toUTC().toString(Qt::ISODateWithMs); }

QString textOf(const Json& object, const char* key) {
  return platform::readText(platform::field(object, key)).value_or(QString());
}

Json bodyOf(const RecordedRequest& request) {
  const std::optional<Json> json = request.json();
  // A list or a bare number also becomes {}.
  return json && json->is_object() ? *json : Json::object();
}

TestResponse ok(const Json& body) { return TestResponse::json(200, body); }

}  // namespace devstack
