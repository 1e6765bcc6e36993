/*
 * Supplies the steps around a backend call that do not depend on the client's error type. Before
 * the send, the credential becomes a header, or a cancellation is made up if the sender has gone.
 * Afterwards the answer is reduced to a JSON object, or a failure's body is read into its known
 * members for the client's error mapping.
 */
#include "services/backend_request.h"

#include "platform/core/lenient.h"

Q_LOGGING_CATEGORY(lcBackendRequest, "brisvale.services.backend_request", QtWarningMsg)

namespace brisvale::backend_request {

ErrorBody ErrorBody::read(const platform::Json& body) {
  ErrorBody read;
  read.code = platform::readText(body, "code");
  read.error = platform::readText(body, "error");
  read.message = platform::readText(body, "message");
  read.retryAfter = platform::readInt(body, "retry_after");
  read.nextAllowedAt = platform::readNonEmptyText(body, "next_allowed_at");
  read.remainingUnbindCount = platform::readInt(body, "remaining_unbind_count");
  return read;
}

std::optional<ErrorBody> ErrorBody::of(const platform::TransportError& failure) {
  // No value here means the failure had no object to read, which a caller can tell apart from an
  // object that has none of the known members.
  if (!failure.body().isObject()) return std::nullopt;
  return read(failure.body().json());
}

QByteArray bearerValue(const QString& credential) { return QByteArrayLiteral("Bearer ") + credential.toUtf8(); }

platform::HttpRequest withBearer(platform::HttpRequest request, const QString& credential) {
  request.headers.set("Authorization", bearerValue(credential));
  return request;
}

// Sender::sendAuthorized() passes this through the client's mapFailure when its lifetime token has
// expired during the credential read, so the caller gets the client's own error type.
platform::TransportError cancelledBeforeSending(const QString& uri) {
  platform::TransportErrorInfo info;
  info.kind = platform::TransportErrorKind::cancelled;
  info.message = QStringLiteral("The request was cancelled");
  info.uri = uri;
  info.networkError = QNetworkReply::OperationCanceledError;
  return platform::TransportError(std::move(info));
}

platform::Json bodyObject(const platform::HttpResponse& response, const QString& path) {
  // This test has to come before the object test, which a missing body would fail and so be thrown
  // as a type error.
  if (response.decoded.isNull()) return platform::Json::object();
  if (!response.decoded.isObject()) {
    throw platform::JsonTypeError("the answer of " + path.toStdString() + " is not a JSON object");
  }
  return response.decoded.json();
}

}  // namespace brisvale::backend_request
