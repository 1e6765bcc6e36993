#pragma once

#include "platform/core/json.h"
#include "platform/http/http_request_headers.h"
#include "platform/http/testing/test_ca.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace platform::testing {

// One request as the server read it.
struct RecordedRequest {
  QByteArray method{};
  QByteArray target{};       // as sent: path and query
  QByteArray path{};         // the target before "?"
  QByteArray query{};        // the target after "?", still encoded
  HttpHeaderList headers{};  // raw names, in the order received
  QByteArray body{};
  int connection = 0;  // 1 for the first connection the server accepted, and so on

  std::optional<QByteArray> header(const QByteArray& name) const;
  QList<QByteArray> headerNames() const;
  QList<std::pair<QString, QString>> queryItems() const;  // decoded, in order
  std::optional<Json> json() const;                       // the body, when it parses
};

class HeldAnswer;

// What the server does with one request.
struct TestResponse {
  enum class Action {
    answer,
    neverAnswer,         // keeps the connection open and never answers
    stallAfterHeaders,   // sends the head promising `promisedLength` bytes, then nothing
    closeWithoutAnswer,  // closes the connection
    held,                // waits, unanswered, until the test releases `heldBy`
  };

  int status = 200;
  QByteArray reason{};  // empty: the usual phrase for the status
  HttpHeaderList headers{};
  QByteArray body{};
  Action action = Action::answer;
  qsizetype promisedLength = 0;  // stallAfterHeaders
  // When set, the body goes out in pieces of `chunkSize` bytes, one every `chunkInterval`.
  qsizetype chunkSize = 0;
  std::chrono::milliseconds chunkInterval{0};
  std::shared_ptr<HeldAnswer> heldBy{};  // held

  static TestResponse json(int status, const Json& body);
  static TestResponse text(int status, const QByteArray& body,
                           const QByteArray& contentType = "text/plain; charset=utf-8");
  static TestResponse empty(int status);
  static TestResponse redirect(int status, const QString& location);
  static TestResponse neverAnswer();
  static TestResponse stallAfterHeaders(int status = 200, qsizetype promisedLength = 1024);
  static TestResponse closeWithoutAnswer();
  // The request waits, unanswered (its connection answers nothing else meanwhile), until
  // `gate` is released; then it gets the gate's answer.
  static TestResponse heldUntilReleased(std::shared_ptr<HeldAnswer> gate);

  TestResponse withHeader(const QByteArray& name, const QByteArray& value) const;
  TestResponse trickled(qsizetype chunkSize, std::chrono::milliseconds interval) const;
};

// An answer the test holds back, for a request that must stay open while the test looks
// (a busy screen, a request that is still running when its screen closes). A request answered
// TestResponse::heldUntilReleased(gate) waits until release(); a release before the request
// arrives lets it through at once. One request per gate. GUI thread (the server's thread).
class HeldAnswer final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(HeldAnswer)

 public:
  // `answer`: what release() without an answer sends (none: an empty 500).
  explicit HeldAnswer(std::optional<TestResponse> answer = std::nullopt);
  ~HeldAnswer() override;

  // Sets what release() without an answer sends (a route's own answer, made on arrival).
  void setAnswer(TestResponse answer);
  bool hasAnswer() const { return answer_ != nullptr; }
  // A request waits (or waited) on this gate.
  bool hasArrived() const { return arrived_; }
  bool isReleased() const { return released_; }
  // Answers the held request with the answer set, or with `answer`. Later calls do nothing.
  void release();
  void release(TestResponse answer);

  // For the server: marks the arrival; the answer once released.
  void markArrived();
  TestResponse releasedAnswer() const;

 signals:
  void arrived();
  void releasedNow();

 private:
  std::unique_ptr<TestResponse> answer_;
  bool arrived_ = false;
  bool released_ = false;
};

using TestHandler = std::function<TestResponse(const RecordedRequest&)>;

// An HTTP/1.1 server on 127.0.0.1 (ephemeral port) for tests and the devstack, running on the
// thread that makes it. Scripted routes, a request log that keeps header order, keep-alive,
// Content-Length bodies, and fault modes. Stops everything when destroyed.
class HttpsTestServer final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(HttpsTestServer)

 public:
  enum class Mode {
    https,           // TLS with the shared test CA's server certificate
    untrustedHttps,  // TLS with a self-signed certificate nobody trusts
    http,            // plain HTTP
    neverHandshake,  // accepts TCP connections and never starts TLS
    neverRead,       // completes TLS, then never reads (uploads stall once buffers fill)
  };

  // `ca` defaults to TestCa::shared().
  explicit HttpsTestServer(Mode mode = Mode::https, std::shared_ptr<const TestCa> ca = {}, QObject* parent = nullptr);
  ~HttpsTestServer() override;

  Mode mode() const { return mode_; }
  quint16 port() const;
  QString origin() const;                          // "https://127.0.0.1:<port>"
  QString url(const QString& pathAndQuery) const;  // origin + pathAndQuery
  // A client configuration that trusts the server's CA.
  QSslConfiguration clientConfiguration() const;

  // Routes by method and target. A target with "?" must match path and query exactly; one
  // without matches the path with any query. Setting a route again replaces it.
  void route(const QByteArray& method, const QByteArray& target, TestResponse response);
  // One answer per request in turn; the last one repeats.
  void route(const QByteArray& method, const QByteArray& target, QList<TestResponse> answers);
  void route(const QByteArray& method, const QByteArray& target, TestHandler handler);
  void removeRoute(const QByteArray& method, const QByteArray& target);

  // Called for each request no route matches (it is answered 404 and logged as unexpected).
  void setUnexpectedRequestHandler(std::function<void(const RecordedRequest&)> handler);

  const QList<RecordedRequest>& requests() const;
  QList<RecordedRequest> requestsTo(const QByteArray& method, const QByteArray& path) const;
  const QList<RecordedRequest>& unexpectedRequests() const;
  int connectionCount() const;
  void clearLog();

  // While offline the server is down for its clients: the connections it has are cut, and new
  // ones are cut as they come (before TLS), so every request fails as on a host that is gone.
  // Nothing is logged meanwhile. Back online, it serves again on the same port.
  void setOffline(bool offline);
  bool isOffline() const;

  // Runs the event loop until `count` requests are logged or `timeout` passes; a wait that
  // times out warns what it waited for and which requests came.
  bool waitForRequests(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10));

 signals:
  void requestLogged();

 private:
  class Impl;
  friend class Impl;
  Mode mode_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::testing
