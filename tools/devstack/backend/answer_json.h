#pragma once

#include <QDateTime>
#include <QString>

#include <string>

#include "platform/core/json.h"
#include "tools/devstack/backend/backend_simulator.h"

namespace devstack {

// Small readers and writers the simulated endpoints share for request bodies and answers.
std::string utf8(const QString& text);

// The time in UTC as ISO 8601 with milliseconds.
QString isoOf(const QDateTime& time);

// The text at `key` of a JSON object; empty when missing or not a text.
QString textOf(const platform::Json& object, const char* key);

// The request's JSON body when it is an object; an empty object otherwise.
platform::Json bodyOf(const RecordedRequest& request);

// A 200 answer with the JSON body.
TestResponse ok(const platform::Json& body);

}  // namespace devstack
