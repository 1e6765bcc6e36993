#include "services/backend_request.h"

#include "models/account_json.h"
#include "platform/core/lenient.h"

Q_LOGGING_CATEGORY(lcBackendRequest, "brisvale.services.backend_request", QtWarningMsg)

namespace brisvale::backend_request {

namespace aj = account_json;

std::optional<ErrorBody> ErrorBody::of(const platform::TransportError& failure) {
  if (!failure.body().isObject()) return std::nullopt;
  const platform::Json& body = failure.body().json();
  ErrorBody read;
  read.code = aj::text(body, "code");
  read.error = aj::text(body, "error");
  read.retryAfter = aj::lenientInt(body, "retry_after");
  read.nextAllowedAt = aj::nonEmptyText(body, "next_allowed_at");
  read.remainingUnbindCount = aj::lenientInt(body, "remaining_unbind_count");
  return read;
}

platform::Json bodyObject(const platform::HttpResponse& response, const QString& path) {
  if (response.decoded.isNull()) return platform::Json::object();
  if (!response.decoded.isObject()) {
    throw platform::JsonTypeError("the answer of " + path.toStdString() + " is not a JSON object");
  }
  return response.decoded.json();
}

}  // namespace brisvale::backend_request
