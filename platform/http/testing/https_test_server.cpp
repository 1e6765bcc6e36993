/*
 * Runs a scripted HTTP/1.1 server on the loopback address, driven by the event loop of the thread
 * that creates it. The listener hands each new socket descriptor to the accept step, which picks
 * plain TCP or TLS by mode and wraps the socket in a connection object. That object buffers bytes,
 * parses one request at a time and passes it to the dispatcher, which logs it and picks a scripted
 * answer; the connection then writes, delays, stalls or drops it. Routes, logs and the offline
 * flag are shared by the connections, so the connections must be destroyed before that state.
 */
#include "platform/http/testing/https_test_server.h"

#include "platform/testing/wait_until.h"

#include <QHostAddress>
#include <QLoggingCategory>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <stdexcept>

// The threshold is warning level, so the debug lines about missing routes and TLS errors stay
// silent unless logging rules enable them, while a timed-out wait is printed.
Q_LOGGING_CATEGORY(lcTestServer, "brisvale.platform.http.testing.server", QtWarningMsg)

namespace platform::testing {

namespace {

// Limit in bytes (65,536) on what may pile up while the blank line that ends the request head has
// not been found. It does not apply to bodies.
constexpr qsizetype kMaxHeadSize = 64 * 1024;

// Fallback phrase for answers that set no reason of their own. An unlisted status such as 418 goes
// out as "418 Status".
QByteArray reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 409:
      return "Conflict";
    case 429:
      return "Too Many Requests";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

// A scripted answer source for one method and target. If a handler is set it decides the answer;
// otherwise `served` counts the requests answered so far and selects the entry in `answers`.
struct Route {
  QByteArray method{};
  QByteArray target{};
  QList<TestResponse> answers{};
  TestHandler handler{};
  int served = 0;
};

}  // namespace

std::optional<QByteArray> RecordedRequest::header(const QByteArray& name) const { return headerValue(headers, name); }

QList<QByteArray> RecordedRequest::headerNames() const {
  QList<QByteArray> names;
  for (const auto& entry : headers) {
    names.append(entry.first);
  }
  return names;
}

// Splits before decoding, so an encoded "&" or "=" stays inside its value: "a=1%262&b" gives ("a",
// "1&2") and ("b", ""). Only the first "=" of a part separates name from value, and "+" is not
// turned into a space.
QList<std::pair<QString, QString>> RecordedRequest::queryItems() const {
  QList<std::pair<QString, QString>> items;
  if (query.isEmpty()) {
    return items;
  }
  for (const QByteArray& part : query.split('&')) {
    const qsizetype equals = part.indexOf('=');
    const QByteArray name = equals < 0 ? part : part.left(equals);
    const QByteArray value = equals < 0 ? QByteArray() : part.mid(equals + 1);
    items.append({QUrl::fromPercentEncoding(name), QUrl::fromPercentEncoding(value)});
  }
  return items;
}

std::optional<Json> RecordedRequest::json() const { return tryParseJson(body); }

TestResponse TestResponse::json(int status, const Json& body) {
  return text(status, toJsonBytes(body), "application/json");
}

TestResponse TestResponse::text(int status, const QByteArray& body, const QByteArray& contentType) {
  TestResponse response;
  response.status = status;
  response.headers.append({"Content-Type", contentType});
  response.body = body;
  return response;
}

TestResponse TestResponse::empty(int status) {
  TestResponse response;
  response.status = status;
  return response;
}

TestResponse TestResponse::redirect(int status, const QString& location) {
  TestResponse response;
  response.status = status;
  response.headers.append({"Location", location.toUtf8()});
  return response;
}

TestResponse TestResponse::neverAnswer() {
  TestResponse response;
  response.action = Action::neverAnswer;
  return response;
}

TestResponse TestResponse::stallAfterHeaders(int status, qsizetype promisedLength) {
  TestResponse response;
  response.status = status;
  response.action = Action::stallAfterHeaders;
  response.promisedLength = promisedLength;
  return response;
}

TestResponse TestResponse::closeWithoutAnswer() {
  TestResponse response;
  response.action = Action::closeWithoutAnswer;
  return response;
}

TestResponse TestResponse::heldUntilReleased(std::shared_ptr<HeldAnswer> gate) {
  TestResponse response;
  response.action = Action::held;
  response.heldBy = std::move(gate);
  return response;
}

HeldAnswer::HeldAnswer(std::optional<TestResponse> answer) {
  if (answer) {
    answer_ = std::make_unique<TestResponse>(std::move(*answer));
  }
}

HeldAnswer::~HeldAnswer() = default;

void HeldAnswer::setAnswer(TestResponse answer) { answer_ = std::make_unique<TestResponse>(std::move(answer)); }

// The flag is set before the signal, so a slot that calls release() again returns at once and the
// held request is answered a single time.
void HeldAnswer::release() {
  if (released_) {
    return;
  }
  released_ = true;
  emit releasedNow();
}

// The released check comes first so that a late call cannot replace an answer already given out.
// The answer must be stored before release(), because the waiting connection reads it while the
// signal is being emitted.
void HeldAnswer::release(TestResponse answer) {
  if (released_) {
    return;
  }
  setAnswer(std::move(answer));
  release();
}

// Emits arrived() for the first arrival only. A slot connected to it may set the answer or release
// the gate right there, since the connection checks for release after this call.
void HeldAnswer::markArrived() {
  if (arrived_) {
    return;
  }
  arrived_ = true;
  emit arrived();
}

// Returns a copy, with an empty 500 when no answer was set. Replacing a held answer with a 500
// also keeps the connection's respond() and hold() from calling each other without end.
TestResponse HeldAnswer::releasedAnswer() const {
  TestResponse answer = answer_ ? *answer_ : TestResponse::empty(500);
  if (answer.action == TestResponse::Action::held) {
    return TestResponse::empty(500);  // a gate behind a gate is not served
  }
  return answer;
}

TestResponse TestResponse::withHeader(const QByteArray& name, const QByteArray& value) const {
  TestResponse copy = *this;
  copy.headers.append({name, value});
  return copy;
}

// Works on a copy, so one base response can serve several routes with different pacing. A size of
// 0 leaves the body to be written in one go.
TestResponse TestResponse::trickled(qsizetype size, std::chrono::milliseconds interval) const {
  TestResponse copy = *this;
  copy.chunkSize = size;
  copy.chunkInterval = interval;
  return copy;
}

// ---------------------------------------------------------------------------------------------

class HttpsTestServer::Impl {
 public:
  Impl(HttpsTestServer& owner, std::shared_ptr<const TestCa> ca);
  ~Impl();

  void accept(qintptr descriptor);
  TestResponse dispatch(const RecordedRequest& request);

  HttpsTestServer& owner;
  std::shared_ptr<const TestCa> ca;
  std::unique_ptr<QTcpServer> listener;
  // Searched in order of registration. Replacing a route moves it to the end and restarts its
  // answer count.
  QList<Route> routes;
  std::function<void(const RecordedRequest&)> unexpectedHandler;
  QList<RecordedRequest> log;
  QList<RecordedRequest> unexpected;
  // Connections taken while online. The value after the increment becomes the connection number in
  // recorded requests, which lets a test see whether two requests shared a connection.
  int connections = 0;
  bool offline = false;
};

namespace {

class Listener final : public QTcpServer {
 public:
  explicit Listener(std::function<void(qintptr)> onConnection) : onConnection_(std::move(onConnection)) {}

 protected:
  // Takes the raw descriptor instead of letting QTcpServer build a QTcpSocket, because the socket
  // type depends on the mode and TLS needs a QSslSocket.
  void incomingConnection(qintptr descriptor) override { onConnection_(descriptor); }

 private:
  std::function<void(qintptr)> onConnection_;
};

// One accepted connection: reads requests one after another and answers them.
class Connection final : public QObject {
 public:
  using Dispatch = std::function<TestResponse(RecordedRequest&)>;

  // Takes ownership of the socket and lives as long as it stays connected. Deletion is deferred
  // because the disconnected signal can fire while one of this object's own methods is still on
  // the stack.
  Connection(QTcpSocket* socket, int number, Dispatch dispatch, QObject* parent)
      : QObject(parent), socket_(socket), number_(number), dispatch_(std::move(dispatch)) {
    socket_->setParent(this);
    connect(socket_, &QTcpSocket::disconnected, this, &QObject::deleteLater);
  }

  // Reads once by hand after connecting, since bytes that arrived earlier, for example during the
  // TLS handshake, may not raise readyRead again.
  void startReading() {
    connect(socket_, &QIODevice::readyRead, this, [this] { onReadable(); });
    onReadable();
  }

 private:
  void onReadable() {
    if (stopped_) {
      socket_->readAll();  // drain; this connection answers nothing more
      return;
    }
    buffer_ += socket_->readAll();
    processBuffer();
  }

  // Serves as many complete requests as the buffer holds, in order, and returns when bytes are
  // missing; the next readyRead continues from the saved state. A delayed answer sets `busy_` and
  // ends the loop, so requests sent behind it stay buffered and answers keep their order.
  void processBuffer() {
    while (!stopped_ && !busy_) {
      if (!head_) {
        const qsizetype end = buffer_.indexOf("\r\n\r\n");
        if (end < 0) {
          // Checked only while the end of the head is missing, so a peer that never sends the
          // blank line cannot grow the buffer without bound.
          if (buffer_.size() > kMaxHeadSize) {
            answerAndClose(431);
          }
          return;
        }
        if (!parseHead(buffer_.left(end))) {
          answerAndClose(400);
          return;
        }
        // Drops the head and its four-byte terminator, leaving the body at the front of the
        // buffer.
        buffer_.remove(0, end + 4);
      }
      // With "Content-Length: 5" and 3 bytes buffered this returns; `head_` stays true, so the
      // next read goes straight to the body without parsing the head again.
      if (buffer_.size() < bodyLength_) {
        return;
      }
      current_.body = buffer_.left(bodyLength_);
      buffer_.remove(0, bodyLength_);
      // The parse state is reset before dispatching, so that answering, which can re-enter this
      // method, starts on the next request and not on this one.
      head_ = false;
      RecordedRequest request = std::move(current_);
      current_ = {};
      const bool closeAfter = request.header("Connection").value_or(QByteArray()).toLower() == "close";
      const TestResponse response = dispatch_(request);
      respond(response, closeAfter);
    }
  }

  // Fills `current_` and `bodyLength_` from the head without its final blank line; false leads to
  // a 400 and a closed connection. "GET /a?x=1 HTTP/1.1" gives target "/a?x=1", path "/a" and
  // query "x=1". `head_` becomes true only after every check has passed.
  bool parseHead(const QByteArray& head) {
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) {
      return false;
    }
    current_ = {};
    current_.method = requestLine[0];
    current_.target = requestLine[1];
    const qsizetype question = current_.target.indexOf('?');
    current_.path = question < 0 ? current_.target : current_.target.left(question);
    current_.query = question < 0 ? QByteArray() : current_.target.mid(question + 1);
    current_.connection = number_;
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
      const qsizetype colon = line.indexOf(':');
      // Rejects a line without a colon as well as one with an empty name.
      if (colon <= 0) {
        return false;
      }
      current_.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    // Chunked bodies are not decoded here, so without a usable length the end of the body, and the
    // start of the next request, could not be found.
    if (current_.header("Transfer-Encoding")) {
      return false;  // only Content-Length bodies
    }
    bool ok = true;
    // A missing header means no body. Text that is not a number, or a negative value, fails the
    // parse.
    const QByteArray length = current_.header("Content-Length").value_or("0");
    bodyLength_ = length.toLongLong(&ok);
    if (!ok || bodyLength_ < 0) {
      return false;
    }
    head_ = true;
    return true;
  }

  // Builds the status line and headers, ending with the blank line. A Content-Length set by the
  // response itself wins over `contentLength`, so a test can announce a length that differs from
  // the body.
  static QByteArray headOf(const TestResponse& response, qsizetype contentLength, bool closeAfter) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                      (response.reason.isEmpty() ? reasonPhrase(response.status) : response.reason) + "\r\n";
    bool hasLength = false;
    for (const auto& [name, value] : response.headers) {
      hasLength = hasLength || sameHeaderName(name, "Content-Length");
      head += name + ": " + value + "\r\n";
    }
    if (!hasLength) {
      head += "Content-Length: " + QByteArray::number(contentLength) + "\r\n";
    }
    if (closeAfter) {
      head += "Connection: close\r\n";
    }
    return head + "\r\n";
  }

  // Carries out the action of one answer. The fault actions set `stopped_`, after which later
  // input is drained and nothing more is answered. Only a normal answer goes on to write a body.
  void respond(const TestResponse& response, bool closeAfter) {
    switch (response.action) {
      case TestResponse::Action::held:
        hold(response.heldBy, closeAfter);
        return;
      case TestResponse::Action::neverAnswer:
        stopped_ = true;
        return;
      case TestResponse::Action::closeWithoutAnswer:
        stopped_ = true;
        socket_->disconnectFromHost();
        return;
      case TestResponse::Action::stallAfterHeaders:
        stopped_ = true;
        // Announces `promisedLength` bytes but sends none, and the connection stays open, so the
        // client is left waiting for the body.
        socket_->write(headOf(response, response.promisedLength, false));
        return;
      case TestResponse::Action::answer:
        break;
    }
    socket_->write(headOf(response, response.body.size(), closeAfter));
    if (response.chunkSize > 0 && !response.body.isEmpty()) {
      trickle(response.body, response.chunkSize, response.chunkInterval, closeAfter);
      return;
    }
    socket_->write(response.body);
    if (closeAfter) {
      stopped_ = true;
      // disconnectFromHost() sends what is still queued before closing, so the answer is not cut
      // off; abort() would discard it.
      socket_->disconnectFromHost();
    }
  }

  // Answers nothing on this connection until the gate is released.
  void hold(const std::shared_ptr<HeldAnswer>& gate, bool closeAfter) {
    if (!gate) {
      answerAndClose(500);
      return;
    }
    // Must come before the release check: a slot on arrived() may release the gate at once, and
    // that release would be missed if the check had already been made.
    gate->markArrived();
    if (gate->isReleased()) {
      respond(gate->releasedAnswer(), closeAfter);
      return;
    }
    // Holds back later requests on this connection while input is still buffered.
    busy_ = true;
    // This connection is the context object, so if the client disconnects and the object is
    // deleted, a later release calls nothing. The captured pointer keeps the gate alive while the
    // request waits.
    connect(
        gate.get(), &HeldAnswer::releasedNow, this,
        [this, gate, closeAfter] {
          busy_ = false;
          respond(gate->releasedAnswer(), closeAfter);
          // Picks up requests buffered during the wait. If the released answer is itself trickled,
          // `busy_` is true again and this does nothing yet.
          processBuffer();
        },
        Qt::SingleShotConnection);
  }

  // Writes one piece and schedules the rest through a timer. A 10-byte body with size 4 goes out
  // as 4, 4 and 2 bytes, the first at once and the others one interval apart. Needs a size above
  // 0, which respond() checks, or the rest would never shrink.
  void trickle(QByteArray rest, qsizetype size, std::chrono::milliseconds interval, bool closeAfter) {
    busy_ = true;
    socket_->write(rest.left(size));
    rest.remove(0, size);
    if (rest.isEmpty()) {
      busy_ = false;
      if (closeAfter) {
        stopped_ = true;
        socket_->disconnectFromHost();
      } else {
        // No new read signal is due for requests that were buffered during the trickle, so they
        // are processed from here.
        processBuffer();
      }
      return;
    }
    QTimer::singleShot(interval, this,
                       [this, rest, size, interval, closeAfter] { trickle(rest, size, interval, closeAfter); });
  }

  // Used when the request cannot be parsed or its gate is missing. After a bad head the start of
  // the next request is unknown, so the connection cannot be reused.
  void answerAndClose(int status) {
    stopped_ = true;
    socket_->write(headOf(TestResponse::empty(status), 0, true));
    socket_->disconnectFromHost();
  }

  QTcpSocket* socket_;
  int number_;
  Dispatch dispatch_;
  // Bytes received but not yet consumed; may hold part of a request or several requests sent back
  // to back.
  QByteArray buffer_;
  bool head_ = false;
  // Meaningful only while `head_` is true, that is, between parsing a head and taking its body.
  qsizetype bodyLength_ = 0;
  RecordedRequest current_;
  // Final: once set it is not cleared, and further input is thrown away.
  bool stopped_ = false;
  // Temporary: an answer is held or being trickled. Input is still collected but not processed.
  bool busy_ = false;
};

}  // namespace

HttpsTestServer::Impl::Impl(HttpsTestServer& server, std::shared_ptr<const TestCa> testCa)
    : owner(server), ca(std::move(testCa)) {
  listener = std::make_unique<Listener>([this](qintptr descriptor) { accept(descriptor); });
  // Port 0 lets the system choose a free port, so servers can run side by side; port() reports the
  // choice.
  if (!listener->listen(QHostAddress::LocalHost, 0)) {
    throw std::runtime_error("test server: cannot listen on 127.0.0.1: " + listener->errorString().toStdString());
  }
}

HttpsTestServer::Impl::~Impl() { listener->close(); }

// Turns a raw descriptor into a connection owned by the server object. If a socket cannot adopt
// the descriptor it is deleted and the connection is given up, though its number has already been
// used.
void HttpsTestServer::Impl::accept(qintptr descriptor) {
  // The listener stays open while offline, which keeps the port. The descriptor is adopted only to
  // be aborted, before it is counted or any TLS starts.
  if (offline) {
    QTcpSocket refused;
    if (refused.setSocketDescriptor(descriptor)) {
      refused.abort();
    }
    return;
  }
  const Mode mode = owner.mode_;
  const int number = ++connections;
  auto dispatchFn = [this](RecordedRequest& request) { return dispatch(request); };

  if (mode == Mode::http || mode == Mode::neverHandshake) {
    auto* socket = new QTcpSocket;
    if (!socket->setSocketDescriptor(descriptor)) {
      delete socket;
      return;
    }
    auto* connection = new Connection(socket, number, dispatchFn, &owner);
    // Without startReading() the TCP connection stays open but the client's TLS hello gets no
    // reply.
    if (mode == Mode::http) {
      connection->startReading();
    }
    return;
  }

  auto* socket = new QSslSocket;
  if (!socket->setSocketDescriptor(descriptor)) {
    delete socket;
    return;
  }
  QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
  const bool trusted = mode != Mode::untrustedHttps;
  configuration.setLocalCertificate(trusted ? ca->serverCertificate() : ca->untrustedCertificate());
  configuration.setPrivateKey(trusted ? ca->serverKey() : ca->untrustedKey());
  // Client certificates are not asked for.
  configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
  // Offers only HTTP/1.1 in the TLS protocol negotiation, because the parser here reads nothing
  // newer.
  configuration.setAllowedNextProtocols({QSslConfiguration::NextProtocolHttp1_1});
  socket->setSslConfiguration(configuration);
  auto* connection = new Connection(socket, number, dispatchFn, &owner);
  // Reading starts only after the handshake, so the parser sees decrypted data.
  QObject::connect(socket, &QSslSocket::encrypted, connection, [socket, connection, mode] {
    if (mode == Mode::neverRead) {
      // Stop taking data: once Qt's buffer and the kernel's are full the peer cannot send.
      socket->setReadBufferSize(1);
      return;
    }
    connection->startReading();
  });
  QObject::connect(socket, &QSslSocket::sslErrors, connection, [](const QList<QSslError>& errors) {
    qCDebug(lcTestServer) << "TLS errors on the server side" << errors;
  });
  socket->startServerEncryption();
}

// Logs first, so a handler already finds its own request in the log, and requests without a route
// are logged too. An exact target wins over a path-only route whatever their order: with "/a" and
// "/a?x=1" registered, "/a?x=1" takes the second and "/a?x=2" the first.
TestResponse HttpsTestServer::Impl::dispatch(const RecordedRequest& request) {
  log.append(request);
  Route* match = nullptr;
  for (Route& route : routes) {
    if (route.method.compare(request.method, Qt::CaseInsensitive) != 0) {
      continue;
    }
    if (route.target == request.target) {
      match = &route;
      break;
    }
    // Keeps the first path-only match but goes on searching, since a later route may match the
    // query exactly.
    if (!route.target.contains('?') && route.target == request.path && match == nullptr) {
      match = &route;
    }
  }
  TestResponse response;
  if (match == nullptr) {
    unexpected.append(request);
    qCDebug(lcTestServer) << "no route for" << request.method << request.target;
    if (unexpectedHandler) {
      unexpectedHandler(request);
    }
    response = TestResponse::json(404, Json{{"error", "no route"}});
  } else if (match->handler) {
    response = match->handler(request);
  } else {
    // With two answers the indexes run 0, 1, 1 and so on, repeating the last. An empty list gives
    // -1, which value() turns into the empty 500.
    const int index = std::min<int>(match->served, static_cast<int>(match->answers.size()) - 1);
    ++match->served;
    response = match->answers.value(index, TestResponse::empty(500));
  }
  // Emitted once the answer is chosen but before the connection writes it, so a listener must not
  // assume the client has it.
  emit owner.requestLogged();
  return response;
}

// ---------------------------------------------------------------------------------------------

HttpsTestServer::HttpsTestServer(Mode mode, std::shared_ptr<const TestCa> ca, QObject* parent)
    : QObject(parent), mode_(mode) {
  // The two modes without TLS need no certificate and keep a null `ca`. The shared instance is not
  // owned here, hence the deleter that does nothing.
  if (!ca && mode != Mode::http && mode != Mode::neverHandshake) {
    ca = std::shared_ptr<const TestCa>(&TestCa::shared(), [](const TestCa*) {});
  }
  impl_ = std::make_unique<Impl>(*this, std::move(ca));
}

HttpsTestServer::~HttpsTestServer() {
  // Connections (children) go first: they call into the routes while alive.
  qDeleteAll(findChildren<QObject*>(QString(), Qt::FindDirectChildrenOnly));
  impl_.reset();
}

quint16 HttpsTestServer::port() const { return impl_->listener->serverPort(); }

QString HttpsTestServer::origin() const {
  // The mode that never handshakes also reports https, so that clients try TLS and wait for it.
  const QString scheme = mode_ == Mode::http ? QStringLiteral("http") : QStringLiteral("https");
  return QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(port());
}

QString HttpsTestServer::url(const QString& pathAndQuery) const { return origin() + pathAndQuery; }

QSslConfiguration HttpsTestServer::clientConfiguration() const {
  return (impl_->ca ? *impl_->ca : TestCa::shared()).clientConfiguration();
}

void HttpsTestServer::route(const QByteArray& method, const QByteArray& target, TestResponse response) {
  route(method, target, QList<TestResponse>{std::move(response)});
}

void HttpsTestServer::route(const QByteArray& method, const QByteArray& target, QList<TestResponse> answers) {
  // Removing first keeps one route per method and target, and a replaced route starts again at its
  // first answer.
  removeRoute(method, target);
  impl_->routes.append(Route{.method = method, .target = target, .answers = std::move(answers)});
}

void HttpsTestServer::route(const QByteArray& method, const QByteArray& target, TestHandler handler) {
  removeRoute(method, target);
  impl_->routes.append(Route{.method = method, .target = target, .handler = std::move(handler)});
}

// Ignores case in the method but compares the target literally, so removing "/a" leaves "/a?x=1"
// in place. Does nothing when no route matches.
void HttpsTestServer::removeRoute(const QByteArray& method, const QByteArray& target) {
  impl_->routes.removeIf([&](const Route& route) {
    return route.method.compare(method, Qt::CaseInsensitive) == 0 && route.target == target;
  });
}

void HttpsTestServer::setUnexpectedRequestHandler(std::function<void(const RecordedRequest&)> handler) {
  impl_->unexpectedHandler = std::move(handler);
}

// Refers to the live log, which grows as the event loop runs and is emptied by clearLog(); copy it
// to keep a snapshot.
const QList<RecordedRequest>& HttpsTestServer::requests() const { return impl_->log; }

// Compares the path without its query, so "/a" also finds requests to "/a?x=1".
QList<RecordedRequest> HttpsTestServer::requestsTo(const QByteArray& method, const QByteArray& path) const {
  QList<RecordedRequest> result;
  for (const RecordedRequest& request : impl_->log) {
    if (request.method.compare(method, Qt::CaseInsensitive) == 0 && request.path == path) {
      result.append(request);
    }
  }
  return result;
}

const QList<RecordedRequest>& HttpsTestServer::unexpectedRequests() const { return impl_->unexpected; }

int HttpsTestServer::connectionCount() const { return impl_->connections; }

// Leaves the connection count, the routes and their position in the answer lists as they are.
void HttpsTestServer::clearLog() {
  impl_->log.clear();
  impl_->unexpected.clear();
}

// The flag is set before the cuts, so a client that reconnects at once is refused. The search is
// recursive because sockets are children of the connection objects, and those objects delete
// themselves later, not during this loop.
void HttpsTestServer::setOffline(bool offline) {
  impl_->offline = offline;
  if (offline) {
    for (QTcpSocket* socket : findChildren<QTcpSocket*>()) {
      socket->abort();
    }
  }
}

bool HttpsTestServer::isOffline() const { return impl_->offline; }

// Counts the whole log since the last clearLog(), not just new arrivals: with 2 requests logged,
// waiting for 3 needs one more. Requests without a route count as well.
bool HttpsTestServer::waitForRequests(int count, std::chrono::milliseconds timeout) {
  if (platform::testing::waitUntil([this, count] { return impl_->log.size() >= count; }, timeout)) {
    return true;
  }
  QStringList seen;
  for (const RecordedRequest& request : impl_->log) {
    seen << QString::fromLatin1(request.method + ' ' + request.target);
  }
  qCWarning(lcTestServer).noquote() << "waited" << timeout.count() << "ms for" << count << "requests;"
                                    << impl_->log.size()
                                    << "came:" << (seen.isEmpty() ? QStringLiteral("none") : seen.join(u", "));
  return false;
}

}  // namespace platform::testing
