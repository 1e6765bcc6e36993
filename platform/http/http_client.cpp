/*
 * Turns a request into a network reply and waits for its outcome without blocking. send() lets
 * start() join the URL, assemble the headers and issue the request, then suspends on the returned
 * operation and converts its outcome into a response or a thrown TransportError. The coroutine
 * owns the operation; the client only keeps raw pointers to the running ones, which leave the list
 * through forget(). That list is what the destructor uses to cancel requests.
 */
#include "platform/http/http_client.h"

#include "platform/http/reply_operation.h"

#include "platform/async/off_thread.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkRequest>

#include <algorithm>

Q_LOGGING_CATEGORY(lcHttpClient, "brisvale.platform.http.client", QtWarningMsg)

namespace platform {

namespace {

// Keeps nothing: requests carry only the headers the client sets.
class NoCookieJar final : public QNetworkCookieJar {
 public:
  using QNetworkCookieJar::QNetworkCookieJar;
  QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
  bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
  bool insertCookie(const QNetworkCookie&) override { return false; }
  bool updateCookie(const QNetworkCookie&) override { return false; }
};

bool isHttpUrl(const QUrl& url) {
  const QString scheme = url.scheme();
  return url.isValid() && !url.host().isEmpty() &&
         (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

}  // namespace

HttpClient::HttpClient(HttpClientOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)), manager_(new QNetworkAccessManager(this)) {
  manager_->setCookieJar(new NoCookieJar(manager_));
  manager_->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
  manager_->setStrictTransportSecurityEnabled(false);
}

HttpClient::~HttpClient() {
  // Replies go before the manager; each waiting task resumes later with `cancelled`.
  const std::vector<detail::ReplyOperation*> inFlight = std::exchange(inFlight_, {});
  // The list is detached from the member and cancel() drops the done callback, so nothing calls
  // forget() on a client that is being destroyed.
  for (detail::ReplyOperation* operation : inFlight) {
    operation->cancel();
  }
}

void HttpClient::addRequestHook(HttpRequestHook hook) { options_.hooks.append(std::move(hook)); }

HttpRequestHeaders HttpClient::assembleHeaders(const HttpRequest& request) const {
  HttpRequestHeaders headers(options_.defaultHeaders);
  headers.setAll(request.headers.entries());
  for (const HttpRequestHook& hook : options_.hooks) {
    // Calling an empty std::function would throw, so an unset hook is skipped.
    if (hook) {
      hook(headers);
    }
  }
  return headers;
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request) {
  const bool decodeBody = request.decodeSuccessBody;
  // An unusable URL throws inside the coroutine, so the caller meets that error when awaiting the
  // task, like a network failure.
  detail::ReplyOperationPtr operation = start(request);
  co_await operation->finished();
  // The client may be gone by now: only the operation is used from here on.
  detail::ReplyOperation::Outcome outcome = operation->takeOutcome();
  if (auto* error = std::get_if<TransportError>(&outcome)) {
    throw std::move(*error);
  }
  auto& raw = std::get<detail::ReplyOperation::RawResponse>(outcome);
  HttpResponse response;
  response.status = raw.status;
  response.headers = std::move(raw.headers);
  response.body = std::move(raw.body);
  if (!decodeBody) co_return response;
  // The lambda holds its own implicitly shared copy of the bytes, so it does not depend on
  // `response` while it runs elsewhere.
  auto decode = [body = response.body] { return DecodedBody::decode(body); };
  // A body of 65536 bytes goes to a worker thread, one of 65535 is decoded in place.
  response.decoded = co_await runOffThreadIf(response.isLarge(), std::move(decode));
  co_return response;
}

detail::ReplyOperationPtr HttpClient::start(const HttpRequest& request) {
  const QUrl url = joinUrl(options_.baseUrl, request.path, request.query);
  const QString uri = url.toString(QUrl::FullyEncoded);
  if (!isHttpUrl(url)) {
    TransportErrorInfo info;
    info.kind = TransportErrorKind::unknown;
    info.message = QStringLiteral("Not an http or https URL");
    info.uri = uri;
    throw TransportError(std::move(info));
  }

  HttpRequestHeaders headers = assembleHeaders(request);
  QByteArray body;
  if (const auto* json = std::get_if<Json>(&request.body)) {
    body = toJsonBytes(*json);
    // The type is filled in only after defaults, request headers and hooks had their turn: a value
    // from them wins, but a hook does not see this fallback.
    if (!headers.contains("Content-Type")) {
      headers.set("Content-Type", "application/json");
    }
  } else if (const auto* bytes = std::get_if<QByteArray>(&request.body)) {
    body = *bytes;
    if (!headers.contains("Content-Type")) {
      headers.set("Content-Type", "application/octet-stream");
    }
  }

  QNetworkRequest networkRequest(url);
  for (const auto& [name, value] : headers.entries()) {
    networkRequest.setRawHeader(name, value);
  }
  networkRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
  networkRequest.setTransferTimeout(0);  // our own three limits apply instead
  if (options_.tls) {
    networkRequest.setSslConfiguration(*options_.tls);
  }

  const QByteArray method = request.method.toUpper();
  // An empty QByteArray still counts as a body here; only the monostate alternative means none.
  const bool hasBody = !std::holds_alternative<std::monostate>(request.body);
  QNetworkReply* reply = nullptr;
  // The get and delete calls used here take no body, so a GET or DELETE that has one goes through
  // sendCustomRequest(), as does a verb such as PUT. POST goes out even with empty bytes.
  if (method == "GET" && !hasBody) {
    reply = manager_->get(networkRequest);
  } else if (method == "POST") {
    reply = manager_->post(networkRequest, body);
  } else if (method == "DELETE" && !hasBody) {
    reply = manager_->deleteResource(networkRequest);
  } else {
    reply = manager_->sendCustomRequest(networkRequest, method, body);
  }
  qCDebug(lcHttpClient) << "request" << method << uri;

  auto* operation =
      new detail::ReplyOperation(reply, body.size(), request.timeouts.applyTo(options_.timeouts), request.maxBodyBytes,
                                 uri, [this](detail::ReplyOperation* done) { forget(done); });
  detail::ReplyOperationPtr owned(operation);
  // A reply that finished at once has already run the forget() callback from the operation's
  // constructor. Adding it now would leave a pointer that nothing removes.
  if (!operation->isDone()) {
    inFlight_.push_back(operation);
  }
  return owned;
}

// Runs when an operation finishes or is destroyed earlier; erasing a pointer that is not listed
// does nothing.
void HttpClient::forget(detail::ReplyOperation* operation) { std::erase(inFlight_, operation); }

}  // namespace platform
