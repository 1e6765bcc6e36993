#pragma once

#include <QLoggingCategory>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

#include "platform/core/json.h"
#include "platform/http/http_client.h"
#include "platform/http/http_request.h"
#include "platform/http/http_response.h"
#include "platform/http/transport_error.h"

Q_DECLARE_LOGGING_CATEGORY(lcBackendRequest)

// What the account-side backend clients share: reading an error answer's members and sending
// a request whose answer is a JSON object.
namespace brisvale::backend_request {

// The members of an error answer that the clients read; each absent when missing or null.
struct ErrorBody {
  std::optional<QString> code;           // text form of "code"
  std::optional<QString> error;          // text form of "error"
  std::optional<qint64> retryAfter;      // "retry_after": an integer or the text of one
  std::optional<QString> nextAllowedAt;  // "next_allowed_at", non-empty
  std::optional<qint64> remainingUnbindCount;

  // Read from the failure's answer body when it is a JSON object; none otherwise.
  static std::optional<ErrorBody> of(const platform::TransportError& failure);
};

// The answer's body as an object: no body gives an empty object; any other body that is not an
// object throws platform::JsonTypeError naming the path.
platform::Json bodyObject(const platform::HttpResponse& response, const QString& path);

// Sends `request` and gives its answer's body as an object (bodyObject). A transport failure
// is thrown as `map(failure)`, the client's own error type. Only locals are used after the
// wait: the client's owner may be gone by then, in which case the request ends as cancelled.
template <typename Map>
QCoro::Task<platform::Json> sendForObject(platform::HttpClient& client, platform::HttpRequest request, Map map) {
  const QString path = request.path;
  std::optional<decltype(map(std::declval<const platform::TransportError&>()))> failure;
  std::optional<platform::HttpResponse> response;
  try {
    response = co_await client.send(std::move(request));
  } catch (const platform::TransportError& error) {
    failure.emplace(map(error));
  }
  if (failure) {
    qCDebug(lcBackendRequest) << path << "failed:" << failure->what();
    throw *failure;
  }
  co_return bodyObject(*response, path);
}

}  // namespace brisvale::backend_request
