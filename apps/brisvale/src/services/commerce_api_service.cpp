/*
 * Turns each commerce call into one HTTP exchange. A public method builds the path and body, send
 * adds the headers and waits for the answer, and the decoded body must prove to be an object
 * before a model reads it. Transport failures take one route, through _mapTransportError, whether
 * the request was cancelled before sending or failed in the exchange. Calls share the HTTP client
 * and the token store, and this class imposes no order on them.
 */
#include "services/commerce_api_service.h"

#include <QUuid>

#include <utility>

#include "config/app_release_metadata.h"
#include "platform/core/text.h"
#include "services/backend_request.h"

namespace brisvale {

using platform::HttpRequest;
using platform::Json;

namespace {

// `tail` brings its own leading slash: orderPath(42, "/payment-status") gives
// "/api/commerce/orders/42/payment-status", and without a tail the path names the order itself.
QString orderPath(qint64 orderId, const char* tail = "") {
  return QStringLiteral("/api/commerce/orders/") + QString::number(orderId) + QString::fromLatin1(tail);
}

std::string freshKey() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); }

// The result refers into `body` and is valid only as long as it; the callers here decode from it
// at once.
const Json& objectOr(const platform::DecodedBody& body, const char* failure) {
  if (!body.isObject()) throw CommerceFormatError(failure);
  return body.json();
}

}  // namespace

// `tokens` is borrowed and must outlive the client.
CommerceApiService::CommerceApiService(DistributionPolicy policy, AuthTokenStore& tokens,
                                       platform::HttpClientOptions options)
    : policy_(std::move(policy)),
      tokens_(tokens),
      client_(std::make_unique<platform::HttpClient>(std::move(options))) {}

CommerceApiService::~CommerceApiService() = default;

CommerceOrder parseCommerceOrder(const platform::DecodedBody& body) {
  return CommerceOrder::fromJson(objectOr(body, "invalid commerce order response"));
}

CommercePaymentSubmissionResult parseCommercePaymentSubmission(const platform::DecodedBody& body) {
  return CommercePaymentSubmissionResult::fromJson(objectOr(body, "invalid commerce payment submission response"));
}

// Asks the token store on every request. Nothing after that wait touches a member, so the
// coroutine can finish even when the client has gone meanwhile.
QCoro::Task<platform::HttpHeaderList> CommerceApiService::_authOptions() {
  platform::HttpHeaderList headers;
  for (const auto& [name, value] : AppReleaseMetadata::instance()->apiHeaders()) {
    headers.append({name.toUtf8(), value.toUtf8()});
  }
  const std::optional<QString> credential = co_await tokens_.readToken();
  if (credential) headers.append({QByteArrayLiteral("Authorization"), backend_request::bearerValue(*credential)});
  co_return headers;
}

QCoro::Task<platform::HttpResponse> CommerceApiService::send(HttpRequest request) {
  // Members are copied before the wait: the client may be gone after it.
  const platform::LifetimeToken alive = lifetime_.token();
  platform::HttpClient& client = *client_;
  // Worked out before the wait, because the cancellation error needs it when the client, and its
  // base URL with it, no longer exists.
  const QString uri = platform::joinUrl(client.baseUrl(), request.path, request.query).toString();
  const platform::HttpHeaderList headers = co_await _authOptions();
  // Must come before `client` is used again: the reference dangles once the service is destroyed.
  // _mapTransportError is static and needs no live service.
  if (!alive) throw _mapTransportError(backend_request::cancelledBeforeSending(uri));
  HttpRequest withHeaders = std::move(request).withHeaders(headers);
  co_return co_await backend_request::send(client, std::move(withHeaders), &_mapTransportError);
}

QCoro::Task<CommerceOrder> CommerceApiService::getOrder(qint64 orderId) {
  const platform::HttpResponse response = co_await send(HttpRequest::get(orderPath(orderId)));
  co_return parseCommerceOrder(response.decoded);
}

QCoro::Task<CommerceCryptoCheckoutResult> CommerceApiService::createCryptoCheckout(qint64 orderId) {
  Json body = Json::object();
  // Each call makes its own key, so two calls for one order carry different keys; submitPayment
  // instead leaves the key to its caller.
  body["idempotency_key"] = freshKey();
  HttpRequest request = HttpRequest::post(orderPath(orderId, "/crypto-checkout")).withJson(std::move(body));
  const platform::HttpResponse response = co_await send(std::move(request));
  if (!response.decoded.isObject()) throw CommerceApiException(QStringLiteral("invalid crypto checkout response"));
  co_return CommerceCryptoCheckoutResult::fromJson(response.decoded.json());
}

QCoro::Task<CommercePaymentStatusResult> CommerceApiService::getPaymentStatus(qint64 orderId) {
  const platform::HttpResponse response = co_await send(HttpRequest::get(orderPath(orderId, "/payment-status")));
  if (!response.decoded.isObject()) throw CommerceApiException(QStringLiteral("invalid payment status response"));
  co_return CommercePaymentStatusResult::fromJson(response.decoded.json());
}

QCoro::Task<CommercePaymentSubmissionResult> CommerceApiService::submitPayment(QString idempotencyKey, qint64 orderId,
                                                                               QString submittedReference) {
  Json body = Json::object();
  body["payment_method"] = "manual_usdt";
  // Only the reference is trimmed, so " abc " is sent as "abc"; the idempotency key goes out
  // unchanged, which lets a caller repeat a submission under the same key.
  body["submitted_reference"] = platform::toUtf8(platform::trimWs(submittedReference));
  body["idempotency_key"] = platform::toUtf8(idempotencyKey);
  HttpRequest request = HttpRequest::post(orderPath(orderId, "/payment-submissions")).withJson(std::move(body));
  const platform::HttpResponse response = co_await send(std::move(request));
  co_return parseCommercePaymentSubmission(response.decoded);
}

// Prefers the server's own words: a 403 whose body has error "no" and code "err_x" becomes an
// exception with all three values.
CommerceApiException CommerceApiService::_mapTransportError(const platform::TransportError& failure) {
  if (const std::optional<backend_request::ErrorBody> body = backend_request::ErrorBody::of(failure)) {
    // The code is taken only together with a non-empty error text; otherwise the fallback below
    // drops it.
    if (body->error && !body->error->isEmpty()) {
      return CommerceApiException(*body->error, body->code, failure.statusCode());
    }
  }
  // The transport's message stands in, or "network error" when that is empty, so the exception's
  // text is never empty. A status, if there is one, is still passed on.
  const QString message = failure.message().isEmpty() ? QStringLiteral("network error") : failure.message();
  return CommerceApiException(message, std::nullopt, failure.statusCode());
}

}  // namespace brisvale
