/*
 * Builds ready-made failure answers that a test scripts for an endpoint. Failures with an error
 * code go through apiError, while the others skip it to give a plain-text body, a body of the
 * wrong shape, or no complete answer.
 */
#include "tools/devstack/backend/backend_faults.h"

#include "platform/core/json.h"
#include "platform/core/text.h"

namespace devstack {

TestResponse apiError(int status, const QString& code, const QString& message) {
  platform::Json body = platform::Json::object();
  body["error"] = platform::toUtf8(code);
  if (!message.isEmpty()) body["message"] = platform::toUtf8(message);
  return TestResponse::json(status, body);
}

TestResponse membershipExpired(int status) {
  return apiError(status, QStringLiteral("err_membership_expired"), QStringLiteral("membership expired"));
}

TestResponse deviceLimitReached(int status) {
  return apiError(status, QStringLiteral("err_device_limit_reached"), QStringLiteral("device limit reached"));
}

TestResponse unauthorized() {
  return apiError(401, QStringLiteral("err_invalid_token"), QStringLiteral("Invalid token"));
}

TestResponse serverError(int status) { return TestResponse::text(status, "upstream failure"); }

TestResponse listInsteadOfObject(int status) {
  // This is valid JSON, so parsing succeeds and only a check of the top-level type can reject it.
  return TestResponse::json(status, platform::Json::array({platform::Json{{"message", "not an object"}}}));
}

// The text stops inside the open list, which makes parsing fail.
TestResponse malformedJson(int status) { return TestResponse::text(status, R"({"lines": [)", "application/json"); }

TestResponse stall() { return TestResponse::neverAnswer(); }

TestResponse stallAfterHeaders(int status) { return TestResponse::stallAfterHeaders(status); }

TestResponse closeWithoutAnswer() { return TestResponse::closeWithoutAnswer(); }

}  // namespace devstack
