#pragma once

#include "platform/http/http_request.h"
#include "platform/http/http_request_headers.h"
#include "platform/http/http_response.h"
#include "platform/http/transport_error.h"

#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace platform {

namespace detail {
class ReplyOperation;
struct ReplyOperationDeleter;
}  // namespace detail

// Runs on every request after its own headers; may add or replace headers.
using HttpRequestHook = std::function<void(HttpRequestHeaders&)>;

struct HttpClientOptions {
  QString baseUrl{};  // joined with each request's path as text
  HttpTimeouts timeouts{};
  HttpHeaderList defaultHeaders{};  // first on every request, in this order
  QList<HttpRequestHook> hooks{};   // run in this order
  // Tests and the dev build only: the default configuration plus an extra CA
  // (tlsConfigurationWithExtraCa). Certificate verification always stays on.
  std::optional<QSslConfiguration> tls{};
};

// One HTTP client per backend client: base URL, default headers, hooks and limits. Redirects
// are followed only within the same origin (scheme, host, port), so headers such as the
// credential never reach another host; cookies are never stored; HTTP/2 is off.
//
// Every request runs on the thread of the client (the GUI thread); nothing blocks. Destroying
// the client aborts the requests still in flight: their tasks end with a `cancelled`
// TransportError, and the network manager outlives every reply.
class HttpClient final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(HttpClient)

 public:
  explicit HttpClient(HttpClientOptions options, QObject* parent = nullptr);
  ~HttpClient() override;

  const QString& baseUrl() const { return options_.baseUrl; }
  const HttpTimeouts& timeouts() const { return options_.timeouts; }
  void addRequestHook(HttpRequestHook hook);

  // Sends one request. Answers with a 2xx status give the response; every other end throws
  // TransportError (a status outside 200-299 is `badResponse` with the status and the decoded
  // body). Nothing is retried by this layer.
  // The request is taken by value: the coroutine keeps its own copy while it runs.
  [[nodiscard]] QCoro::Task<HttpResponse> send(HttpRequest request);

  // The headers a request goes out with: the defaults, then the request's own, then whatever
  // the hooks set; a later header replaces an earlier one of the same name and takes its place
  // at the end. Qt adds its own (Host, User-Agent, Content-Length, ...) after these.
  HttpRequestHeaders assembleHeaders(const HttpRequest& request) const;

  int requestsInFlight() const { return static_cast<int>(inFlight_.size()); }

 private:
  std::unique_ptr<detail::ReplyOperation, detail::ReplyOperationDeleter> start(const HttpRequest& request);
  void forget(detail::ReplyOperation* operation);

  HttpClientOptions options_;
  QNetworkAccessManager* manager_;  // child of this
  std::vector<detail::ReplyOperation*> inFlight_;
};

}  // namespace platform
