#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <utility>

#include "platform/async/handle_error.h"
#include "platform/async/lifetime.h"
#include "platform/async/live_task.h"
#include "platform/core/json.h"
#include "platform/http/http_client.h"
#include "platform/http/http_request.h"
#include "platform/http/http_response.h"
#include "platform/http/transport_error.h"
#include "services/cache/auth_token_store.h"

Q_DECLARE_LOGGING_CATEGORY(lcBackendRequest)

// The one request path of the backend clients: the bearer header, the send with its failure
// mapped to the client's own error, the members of an error answer and the check that an
// answer is a JSON object. What differs by client comes in as its rules.
namespace brisvale::backend_request {

// The members of an error answer that the clients read; each absent when missing or null.
struct ErrorBody {
  std::optional<QString> code;           // text form of "code"
  std::optional<QString> error;          // text form of "error"
  std::optional<QString> message;        // text form of "message"
  std::optional<qint64> retryAfter;      // "retry_after": an integer or the text of one
  std::optional<QString> nextAllowedAt;  // "next_allowed_at", non-empty
  std::optional<qint64> remainingUnbindCount;

  // Read from an answer body; all absent when it is not an object.
  static ErrorBody read(const platform::Json& body);
  // Read from the failure's answer body when it is a JSON object; none otherwise.
  static std::optional<ErrorBody> of(const platform::TransportError& failure);
};

// The "Authorization" value of a credential: "Bearer <credential>".
QByteArray bearerValue(const QString& credential);
// The request with "Authorization: Bearer <credential>" (replacing a header of that name).
platform::HttpRequest withBearer(platform::HttpRequest request, const QString& credential);

// The failure of a request to `uri` whose client went away before it was sent, as the HTTP
// layer reports one given up in flight.
platform::TransportError cancelledBeforeSending(const QString& uri);

// The answer's body as an object: no body gives an empty object; any other body that is not an
// object throws platform::JsonTypeError naming the path.
platform::Json bodyObject(const platform::HttpResponse& response, const QString& path);

// Sends `request` and gives its answer. A transport failure is thrown as `map(failure)`, the
// client's own error type. Only locals are used after the wait: the client's owner may be gone
// by then, in which case the request ends as cancelled.
template <typename Map>
QCoro::Task<platform::HttpResponse> send(platform::HttpClient& client, platform::HttpRequest request, Map map) {
  const QString path = request.path;
  std::optional<decltype(map(std::declval<const platform::TransportError&>()))> failure;
  platform::Attempt<platform::HttpResponse> sent = co_await platform::attempt(client.send(std::move(request)));
  if (sent.error) {
    platform::handleError(sent.error, [&](const platform::TransportError& error) { failure.emplace(map(error)); });
  }
  std::optional<platform::HttpResponse>& response = sent.value;
  if (failure) {
    qCDebug(lcBackendRequest) << path << "failed:" << failure->what();
    throw *failure;
  }
  platform::HttpResponse answer = std::move(*response);
  co_return answer;
}

// The requests of one client whose answers are JSON objects: its own HTTP client, the
// credential read anew before every authorised request, and the client's rules. A sender
// destroyed while a request waits for its credential ends that request as cancelled, mapped
// like any other failure.
template <typename Error>
class Sender final {
 public:
  struct Rules {
    // The client's error of a transport failure.
    Error (*mapFailure)(const platform::TransportError& failure) = nullptr;
    // Thrown before anything is sent when no credential is stored.
    Error (*missingCredential)() = nullptr;
    // Whether an empty stored credential counts as none.
    bool emptyCredentialIsMissing = false;
    // The error of a success answer that is present and not a JSON object; unset:
    // platform::JsonTypeError naming the path.
    Error (*notAnObject)(const platform::HttpResponse& response) = nullptr;
  };

  Sender(AuthTokenStore& tokens, platform::HttpClientOptions options, Rules rules)
      : tokens_(tokens), rules_(rules), client_(std::make_unique<platform::HttpClient>(std::move(options))) {}
  Sender(const Sender&) = delete;
  Sender& operator=(const Sender&) = delete;

  AuthTokenStore& tokens() const { return tokens_; }

  // Without a credential.
  QCoro::Task<platform::Json> send(platform::HttpRequest request) {
    return sendWith(*client_, rules_, std::move(request));
  }

  // With the stored credential as a bearer header; the client's missing-credential error when
  // there is none, before anything is sent.
  QCoro::Task<platform::Json> sendAuthorized(platform::HttpRequest request) {
    return sendAuthorized(std::move(request), rules_);
  }

  // The same with rules of this request's own (an operation with another fallback text).
  QCoro::Task<platform::Json> sendAuthorized(platform::HttpRequest request, Rules rules) {
    // Members are copied before the wait for the credential: the sender may be gone after it.
    const platform::LifetimeToken alive = lifetime_.token();
    platform::HttpClient& client = *client_;
    const QString uri = platform::joinUrl(client.baseUrl(), request.path, request.query).toString();
    const std::optional<QString> credential = co_await tokens_.readToken();
    if (!credential || (rules.emptyCredentialIsMissing && credential->isEmpty())) throw rules.missingCredential();
    if (!alive) throw rules.mapFailure(cancelledBeforeSending(uri));
    co_return co_await sendWith(client, rules, withBearer(std::move(request), *credential));
  }

 private:
  static QCoro::Task<platform::Json> sendWith(platform::HttpClient& client, Rules rules,
                                              platform::HttpRequest request) {
    const QString path = request.path;
    const platform::HttpResponse response =
        co_await backend_request::send(client, std::move(request), rules.mapFailure);
    if (rules.notAnObject != nullptr && !response.decoded.isNull() && !response.decoded.isObject()) {
      throw rules.notAnObject(response);
    }
    co_return bodyObject(response, path);
  }

  AuthTokenStore& tokens_;
  Rules rules_;
  std::unique_ptr<platform::HttpClient> client_;
  platform::Lifetime lifetime_;
};

}  // namespace brisvale::backend_request
