/*
 * Checks the tools the other HTTP tests rely on: the scripted HTTPS server and the test CA. Most
 * tests set up routes, send requests through a real client and then look at the answers or at the
 * server's log. The raw exchange helper goes around the HTTP client where the exact bytes and the
 * sharing of one connection matter. The CA tests cover reuse of the files in a folder and which
 * client configuration accepts which server.
 */
#include "platform/http/testing/https_test_server.h"
#include "platform/http/testing/test_ca.h"

#include "http_test_support.h"

#include <gtest/gtest.h>
#include <QSslSocket>
#include <QTemporaryDir>

namespace platform::testing {
namespace {

// Raw TLS client: writes `bytes` on one connection and reads until `answers` answers ended.
QByteArray exchange(const HttpsTestServer& server, const QByteArray& bytes, int answers) {
  QSslSocket socket;
  socket.setSslConfiguration(server.clientConfiguration());
  socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), server.port());
  QByteArray received;
  QEventLoop loop;
  QObject::connect(&socket, &QSslSocket::encrypted, &loop, [&] { socket.write(bytes); });
  QObject::connect(&socket, &QIODevice::readyRead, &loop, [&] {
    // One readyRead may bring part of an answer or several at once, so the data is collected and
    // the end condition looks at all of it.
    received += socket.readAll();
    // Answers are counted by their status lines, and the closing brace shows that the last body is
    // in. This fits only answers whose body ends with a JSON object; an empty answer at the end
    // would leave the loop to the timeout.
    if (received.count("HTTP/1.1 ") >= answers && received.endsWith("}")) {
      loop.quit();
    }
  });
  // A closed connection or 5 s without a full result also ends the loop. The caller then gets what
  // has arrived so far, and its own checks fail instead of the test hanging.
  QObject::connect(&socket, &QAbstractSocket::disconnected, &loop, &QEventLoop::quit);
  QTimer::singleShot(5s, &loop, &QEventLoop::quit);
  loop.exec();
  return received;
}

TEST(HttpsTestServerTest, LogKeepsRawHeaderNamesInOrderAndServesKeepAlive) {
  HttpsTestServer server;
  server.route("POST", "/a", TestResponse::json(200, Json{{"n", 1}}));
  server.route("GET", "/b", TestResponse::json(200, Json{{"n", 2}}));

  // Both requests go out in one write. The length of 5 ends the first body after "hello", so the
  // server has to keep the bytes that follow and read them as the second request.
  const QByteArray answer = exchange(server,
                                     "POST /a?x=1 HTTP/1.1\r\nhost: h\r\nX-lower-Case: 1\r\nAuthorization: Bearer t\r\n"
                                     "Content-Length: 5\r\n\r\nhello"
                                     "GET /b HTTP/1.1\r\nHost: h\r\n\r\n",
                                     2);

  EXPECT_EQ(answer.count("HTTP/1.1 200 OK"), 2) << answer.toStdString();
  ASSERT_EQ(server.requests().size(), 2);
  const RecordedRequest& first = server.requests()[0];
  // The names come back with the spelling and order they were sent in, such as "host" in lower
  // case, so tests can check exactly what a client wrote.
  EXPECT_EQ(first.headerNames(), (QList<QByteArray>{"host", "X-lower-Case", "Authorization", "Content-Length"}));
  EXPECT_EQ(first.path, QByteArray("/a"));
  EXPECT_EQ(first.query, QByteArray("x=1"));
  EXPECT_EQ(first.body, QByteArray("hello"));
  EXPECT_EQ(server.requests()[1].connection, first.connection);
  EXPECT_EQ(server.connectionCount(), 1);
}

TEST(HttpsTestServerTest, AnswersInTurnThenRepeatsTheLastAndRoutesCanBeReplaced) {
  HttpsTestServer server;
  server.route("GET", "/seq", QList<TestResponse>{TestResponse::empty(500), TestResponse::json(200, Json{{"n", 2}})});
  auto client = clientFor(server);

  // A status of 500 reaches the caller as a TransportError, so the first answer of the list is
  // read through failureOf. The second request gets the second answer, and the third gets it again
  // because the list has ended.
  EXPECT_EQ(failureOf(*client, HttpRequest::get("/seq"))->statusCode(), 500);
  EXPECT_EQ(waitForTask(client->send(HttpRequest::get("/seq"))).decoded.json().at("n"), 2);
  EXPECT_EQ(waitForTask(client->send(HttpRequest::get("/seq"))).decoded.json().at("n"), 2);

  // The new route takes over from the old list at once, so the next answer is 3.
  server.route("GET", "/seq", TestResponse::json(200, Json{{"n", 3}}));
  EXPECT_EQ(waitForTask(client->send(HttpRequest::get("/seq"))).decoded.json().at("n"), 3);
}

TEST(HttpsTestServerTest, RouteWithQueryWinsOverPathRouteAndMethodsAreSeparate) {
  HttpsTestServer server;
  server.route("GET", "/api/nodes", TestResponse::json(200, Json{{"v", 1}}));
  server.route("GET", "/api/nodes?api_version=2", TestResponse::json(200, Json{{"v", 2}}));
  server.route("POST", "/api/nodes", TestResponse::json(200, Json{{"v", "post"}}));
  auto client = clientFor(server);

  const auto version = [&](HttpRequest request) {
    return waitForTask(client->send(std::move(request))).decoded.json().at("v");
  };
  EXPECT_EQ(version(HttpRequest::get("/api/nodes").withQuery({{"api_version", "2"}})), 2);
  EXPECT_EQ(version(HttpRequest::get("/api/nodes")), 1);
  // No route names the query "other=x", so the request falls back to the route for the bare path
  // and gets 1.
  EXPECT_EQ(version(HttpRequest::get("/api/nodes").withQuery({{"other", "x"}})), 1);
  EXPECT_EQ(version(HttpRequest::post("/api/nodes")), "post");
}

TEST(HttpsTestServerTest, UnexpectedRequestIsAnswered404LoggedAndReported) {
  HttpsTestServer server;
  QList<QByteArray> reported;
  server.setUnexpectedRequestHandler(
      [&](const RecordedRequest& request) { reported.append(request.method + ' ' + request.target); });
  auto client = clientFor(server);

  const auto error = failureOf(*client, HttpRequest("DELETE", "/nope?x=1"));

  ASSERT_TRUE(error);
  EXPECT_EQ(error->statusCode(), 404);
  // The target holds the query as it was sent, unlike the path field, which ends before the
  // question mark.
  EXPECT_EQ(reported, (QList<QByteArray>{"DELETE /nope?x=1"}));
  // An unexpected request is in both logs, the general one and the one for unexpected requests,
  // and clearLog empties both.
  EXPECT_EQ(server.unexpectedRequests().size(), 1);
  EXPECT_EQ(server.requests().size(), 1);
  server.clearLog();
  EXPECT_TRUE(server.requests().isEmpty());
  EXPECT_TRUE(server.unexpectedRequests().isEmpty());
}

TEST(HttpsTestServerTest, HandlerSeesTheRequest) {
  HttpsTestServer server;
  // The answer is worked out from the request itself. A body that yields no JSON would be echoed
  // as null, and the header is found although its name is asked for in lower case.
  server.route("POST", "/echo", [](const RecordedRequest& request) {
    return TestResponse::json(
        200, Json{{"got", request.json().value_or(Json())}, {"auth", request.header("authorization")->toStdString()}});
  });
  auto client = clientFor(server);

  const HttpResponse response = waitForTask(
      client->send(HttpRequest::post("/echo").withJson(Json{{"a", 1}}).withHeader("Authorization", "Bearer z")));

  EXPECT_EQ(response.decoded.json(), (Json{{"got", Json{{"a", 1}}}, {"auth", "Bearer z"}}));
}

TEST(HttpsTestServerTest, AHeldAnswerWaitsForItsReleaseAndAnEarlyReleaseLetsItThrough) {
  HttpsTestServer server;
  // The route and the test share this object: the server waits on it, and the test releases it
  // later.
  auto held = std::make_shared<HeldAnswer>(TestResponse::json(200, Json{{"n", 1}}));
  server.route("GET", "/held", TestResponse::heldUntilReleased(held));
  server.route("GET", "/other", TestResponse::empty(204));
  auto client = clientFor(server);

  bool done = false;
  std::optional<Json> body;
  // The lambda captures nothing and takes its state as parameters. Captures would live in the
  // lambda object, not in the coroutine's frame, and could be gone when it resumes. The references
  // stay valid because the test waits for the task before its locals go away.
  auto request = [](HttpClient& c, bool& finished, std::optional<Json>& into) -> QCoro::Task<void> {
    const HttpResponse response = co_await c.send(HttpRequest::get("/held"));
    into = response.decoded.json();
    finished = true;
  };
  // A QCoro task starts running when it is called, so the request is on its way before anything
  // waits for it.
  QCoro::Task<void> running = request(*client, done, body);
  // Once the server has logged the request, the held answer is known to be in use; without this
  // wait the checks below could run too early.
  ASSERT_TRUE(server.waitForRequests(1));
  EXPECT_TRUE(held->hasArrived());
  // Nothing comes back while the answer is held, not even before a later request's answer.
  EXPECT_EQ(waitForTask(client->send(HttpRequest::get("/other"))).status, 204);
  EXPECT_FALSE(done);

  // An answer given to release takes the place of the one set at construction, so the client sees
  // 2 and not 1.
  held->release(TestResponse::json(200, Json{{"n", 2}}));
  waitForTask(std::move(running));
  EXPECT_TRUE(done);
  EXPECT_EQ(body, (Json{{"n", 2}}));

  // Released before the request comes: served at once with the answer it was given.
  auto early = std::make_shared<HeldAnswer>(TestResponse::json(200, Json{{"n", 3}}));
  // Without an argument, release keeps the answer from construction, here 3.
  early->release();
  server.route("GET", "/held", TestResponse::heldUntilReleased(early));
  EXPECT_EQ(waitForTask(client->send(HttpRequest::get("/held"))).decoded.json().at("n"), 3);
}

TEST(TestCaTest, FilesInAFolderAreMadeOnceAndReused) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());

  const auto made = TestCa::createIn(folder.path());
  // The second call finds the files of the first and must give the same certificates, or clients
  // set up earlier would stop trusting the server.
  const auto reused = TestCa::createIn(folder.path());

  EXPECT_EQ(made->caCertificate(), reused->caCertificate());
  EXPECT_EQ(made->serverCertificate(), reused->serverCertificate());
  EXPECT_TRUE(QFile::exists(made->caCertificateFile()));
  EXPECT_NE(made->caCertificate(), TestCa::shared().caCertificate());
  // The server certificate names both loopback spellings.
  const auto names = made->serverCertificate().subjectAlternativeNames();
  EXPECT_TRUE(names.contains(QSsl::DnsEntry, QStringLiteral("localhost")));
  EXPECT_TRUE(names.contains(QSsl::IpAddressEntry, QStringLiteral("127.0.0.1")));
  // This compares names only; the signature is put to the test by the handshakes in the next test.
  EXPECT_EQ(made->serverCertificate().issuerInfo(QSslCertificate::CommonName),
            made->caCertificate().subjectInfo(QSslCertificate::CommonName));
}

TEST(TestCaTest, ServerWithItsOwnCaIsTrustedByItsClientConfigurationOnly) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  HttpsTestServer server(HttpsTestServer::Mode::https, TestCa::createIn(folder.path()));
  server.route("GET", "/x", TestResponse::empty(204));

  auto trusting = clientFor(server);
  EXPECT_EQ(waitForTask(trusting->send(HttpRequest::get("/x"))).status, 204);

  // This client trusts the shared CA, while the server's certificate comes from the folder's CA,
  // so the handshake has to fail with badCertificate.
  HttpClient other(HttpClientOptions{
      .baseUrl = server.origin(), .timeouts = limits(5s, 5s, 5s), .tls = TestCa::shared().clientConfiguration()});
  EXPECT_EQ(failureOf(other, HttpRequest::get("/x"))->kind(), TransportErrorKind::badCertificate);
}

}  // namespace
}  // namespace platform::testing
