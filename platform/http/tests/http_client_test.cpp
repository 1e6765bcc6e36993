/*
 * Runs HttpClient against a real local server and checks both ends of an exchange: what the server
 * recorded, and what the caller got back. A test sets up routes, sends through a client, waits for
 * the task, and then inspects the server's log or the returned response or error. The first part
 * covers headers, bodies, URLs, decoding, redirects and concurrency with the fixture's server; the
 * connection tests make their own server or none, since they need a special mode, a refused port
 * or other trust settings. Failures are expected as a TransportError whose kind tells the causes
 * apart.
 */
#include "platform/http/http_client.h"
#include "platform/http/testing/gtest_support.h"
#include "platform/http/testing/reserved_loopback_port.h"
#include "platform/http/tls_configuration.h"

#include "http_test_support.h"

#include <gtest/gtest.h>

namespace platform::testing {
namespace {

// Given as client defaults by the tests that look at how defaults, request headers and hooks
// combine; other clients go without them.
const HttpHeaderList kJsonDefaults{{"Accept", "application/json"}, {"Content-Type", "application/json"}};

class HttpClientTest : public ::testing::Test {
 protected:
  // Covers the fixture's own server only; the tests further down that create a server of their own
  // do not get this check.
  void SetUp() override { failTestOnUnexpectedRequests(server); }

  HttpsTestServer server;
};

// Headers are laid down in three layers: client defaults, then the request's, then the hook's. The
// request sets x-app-version between Authorization and X-Trace, but the hook sets X-App-Version
// later; the expected list has the name once, at the hook's place after X-App-Channel, so a
// replacement drops the old entry and appends the new one.
TEST_F(HttpClientTest, HeadersGoOutInAssemblyOrderAndHooksReplaceSameNamedOnes) {
  server.route("GET", "/api/nodes", TestResponse::json(200, Json::array()));
  auto client = clientFor(server, limits(5s, 5s, 5s), kJsonDefaults);
  client->addRequestHook([](HttpRequestHeaders& headers) {
    headers.set("X-Client-Platform", "windows");
    headers.set("X-App-Channel", "internal");
    headers.set("X-App-Version", "hook-version");
    headers.set("X-App-Build", "2026062601");
  });

  waitForTask(client->send(HttpRequest::get("/api/nodes")
                               .withHeader("Authorization", "Bearer secret")
                               .withHeader("x-app-version", "request-version")
                               .withHeader("X-Trace", "1")));

  // An assertion, because first() on an empty list would be invalid.
  ASSERT_EQ(server.requests().size(), 1);
  const RecordedRequest& request = server.requests().first();
  EXPECT_EQ(ownHeaderNames(request),
            (QList<QByteArray>{"Accept", "Content-Type", "Authorization", "X-Trace", "X-Client-Platform",
                               "X-App-Channel", "X-App-Version", "X-App-Build"}));
  EXPECT_EQ(request.header("X-App-Version"), QByteArray("hook-version"));
  EXPECT_EQ(request.header("Authorization"), QByteArray("Bearer secret"));
}

// Names match without regard to case, so "accept" removes the default "Accept". It is then
// appended in the spelling of the request, which is why it comes after Content-Type.
TEST_F(HttpClientTest, RequestHeaderReplacesADefaultOfTheSameName) {
  server.route("GET", "/x", TestResponse::empty(204));
  auto client = clientFor(server, limits(5s, 5s, 5s), kJsonDefaults);

  waitForTask(client->send(HttpRequest::get("/x").withHeader("accept", "text/plain")));

  const RecordedRequest& request = server.requests().first();
  EXPECT_EQ(ownHeaderNames(request), (QList<QByteArray>{"Content-Type", "accept"}));
  EXPECT_EQ(request.header("Accept"), QByteArray("text/plain"));
}

// The members are deliberately not in alphabetical order: a sorted object would put "device_id",
// "name", "node_id". The expected bytes also show that non-ASCII text goes out as plain UTF-8 and
// the slash is not escaped.
TEST_F(HttpClientTest, JsonBodyGoesOutCompactInMemberOrderWithOneContentType) {
  server.route("POST", "/api/profile", TestResponse::json(200, Json{{"ok", true}}));
  auto client = clientFor(server, limits(5s, 5s, 5s), kJsonDefaults);

  waitForTask(client->send(HttpRequest::post("/api/profile")
                               .withJson(Json{{"device_id", "d-1"}, {"node_id", "n-1"}, {"name", "我的电脑 / PC"}})));

  const RecordedRequest& request = server.requests().first();
  EXPECT_EQ(request.body, QByteArray(R"({"device_id":"d-1","node_id":"n-1","name":"我的电脑 / PC"})"));
  // Counted over the full header list, as a lookup by name yields a single value and would hide a
  // second Content-Type next to the client's default.
  int contentTypes = 0;
  for (const auto& [name, value] : request.headers) {
    contentTypes += sameHeaderName(name, "Content-Type") ? 1 : 0;
  }
  EXPECT_EQ(contentTypes, 1);
  EXPECT_EQ(request.header("Content-Type"), QByteArray("application/json"));
}

// Here the defaults lack a Content-Type, so the label has to come from the JSON body itself. An
// empty object still goes out as the two bytes "{}".
TEST_F(HttpClientTest, JsonBodyWithoutAContentTypeDefaultIsLabelledJson) {
  server.route("POST", "/x", TestResponse::empty(204));
  auto client = clientFor(server, limits(5s, 5s, 5s), {{"Accept", "application/json"}});

  waitForTask(client->send(HttpRequest::post("/x").withJson(Json::object())));

  EXPECT_EQ(server.requests().first().header("Content-Type"), QByteArray("application/json"));
  EXPECT_EQ(server.requests().first().body, QByteArray("{}"));
}

TEST_F(HttpClientTest, BaseUrlPathAndQueryOrderReachTheServer) {
  server.route("GET", "/prefix/api/nodes", TestResponse::json(200, Json::object()));
  // The base URL has a path of its own, which has to stay in front of the request's path: /prefix
  // plus /api/nodes gives /prefix/api/nodes.
  HttpClient client(HttpClientOptions{
      .baseUrl = server.origin() + QStringLiteral("/prefix"),
      .timeouts = limits(5s, 5s, 5s),
      .tls = server.clientConfiguration(),
  });

  waitForTask(
      client.send(HttpRequest::get("/api/nodes").withQuery({{"limit", "20"}, {"offset", "0"}, {"type", "a b&c"}})));

  const RecordedRequest& request = server.requests().first();
  EXPECT_EQ(request.path, QByteArray("/prefix/api/nodes"));
  // The space becomes %20 and the ampersand %26. Left bare, the ampersand would end the value, and
  // the server would see type as "a b" followed by an extra item "c".
  EXPECT_EQ(request.query, QByteArray("limit=20&offset=0&type=a%20b%26c"));
  EXPECT_EQ(request.queryItems(),
            (QList<std::pair<QString, QString>>{{"limit", "20"}, {"offset", "0"}, {"type", "a b&c"}}));
}

TEST_F(HttpClientTest, SuccessGivesStatusHeadersBytesAndDecodedBody) {
  server.route("GET", "/json", TestResponse::json(201, Json{{"z", 1}, {"a", 2}}).withHeader("X-Id", "7"));
  server.route("GET", "/null", TestResponse::text(200, "null", "application/json"));
  server.route("GET", "/text", TestResponse::text(200, "pong"));
  auto client = clientFor(server);

  const HttpResponse json = waitForTask(client->send(HttpRequest::get("/json")));
  EXPECT_EQ(json.status, 201);
  EXPECT_EQ(json.body, QByteArray(R"({"z":1,"a":2})"));
  // The first key is "z" only if the decoded object keeps the order of the answer; a sorted one
  // would start with "a".
  EXPECT_EQ(json.decoded.json().begin().key(), "z");
  // The server sent X-Id, so this lookup also shows that response header names match in either
  // case.
  EXPECT_EQ(headerValue(json.headers, "x-id"), QByteArray("7"));

  // A body holding the JSON literal null decodes to the same null state as an absent body.
  EXPECT_TRUE(waitForTask(client->send(HttpRequest::get("/null"))).decoded.isNull());
  EXPECT_EQ(waitForTask(client->send(HttpRequest::get("/text"))).decoded.text(), QStringLiteral("pong"));
}

// With a raw success body the bytes arrive untouched and decoded stays null, even though the
// answer is labelled JSON. Error answers are decoded regardless, so callers can still read the
// error code from the 410.
TEST_F(HttpClientTest, RawSuccessBodyKeepsTheBytesAndDecodesOnlyErrorAnswers) {
  server.route("GET", "/json", TestResponse::json(200, Json{{"z", 1}}));
  server.route("GET", "/gone", TestResponse::json(410, Json{{"error", "err_gone"}}));
  auto client = clientFor(server);

  const HttpResponse ok = waitForTask(client->send(HttpRequest::get("/json").withRawSuccessBody()));
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.body, QByteArray(R"({"z":1})"));
  EXPECT_TRUE(ok.decoded.isNull());

  const auto error = failureOf(*client, HttpRequest::get("/gone").withRawSuccessBody());
  ASSERT_TRUE(error);
  EXPECT_EQ(error->statusCode(), 410);
  EXPECT_EQ(error->body().toString(), QStringLiteral(R"({"error":"err_gone"})"));
}

// One answer and what the error should make of it. The status is listed separately from the
// answer, and bodyText is the text form of the decoded body, which is not always the bytes sent:
// the empty 503 has no bytes but reads as "null".
struct BadStatusCase {
  TestResponse answer;
  int status;
  DecodedBody::Kind bodyKind;
  QString bodyText;
};

class HttpClientBadStatusTest : public ::testing::TestWithParam<BadStatusCase> {};

// A status outside 2xx makes the task fail instead of returning a response, and the error carries
// the body both decoded and raw.
TEST_P(HttpClientBadStatusTest, StatusOutside2xxIsBadResponseWithDecodedBody) {
  HttpsTestServer server;
  server.route("GET", "/x", GetParam().answer);
  auto client = clientFor(server);

  const auto error = failureOf(*client, HttpRequest::get("/x"));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), TransportErrorKind::badResponse);
  EXPECT_EQ(error->statusCode(), GetParam().status);
  EXPECT_EQ(error->body().kind(), GetParam().bodyKind);
  EXPECT_EQ(error->body().toString(), GetParam().bodyText);
  // The raw body has to equal what the server sent, whatever the decoding made of it.
  EXPECT_EQ(error->rawBody(), GetParam().answer.body);
  EXPECT_EQ(error->uri(), server.url("/x"));
  EXPECT_TRUE(error->message().contains(QString::number(GetParam().status)));
}

// Covers the three kinds of decoded body: JSON objects, an HTML page that stays text, and an empty
// body that becomes null.
INSTANTIATE_TEST_SUITE_P(
    Cases, HttpClientBadStatusTest,
    ::testing::Values(BadStatusCase{TestResponse::json(404, Json{{"error", "err_not_found"}, {"code", "x"}}), 404,
                                    DecodedBody::Kind::json, R"({"error":"err_not_found","code":"x"})"},
                      BadStatusCase{TestResponse::json(401, Json{{"error", "err_invalid_token"}}), 401,
                                    DecodedBody::Kind::json, R"({"error":"err_invalid_token"})"},
                      BadStatusCase{TestResponse::text(500, "<html>oops</html>", "text/html"), 500,
                                    DecodedBody::Kind::text, "<html>oops</html>"},
                      BadStatusCase{TestResponse::empty(503), 503, DecodedBody::Kind::null, "null"},
                      BadStatusCase{TestResponse::json(429, Json{{"retry_after", "30"}}), 429, DecodedBody::Kind::json,
                                    R"({"retry_after":"30"})"}));

TEST_F(HttpClientTest, DeleteAndPostWithoutBodyUseTheirMethods) {
  // The route is written with %2F, since the identifier "a/b" has to stay one path segment. Sent
  // with a bare slash, or encoded twice as %252F, the path would not match.
  server.route("DELETE", "/api/devices/a%2Fb", TestResponse::json(200, Json{{"remaining_unbind_count", 2}}));
  server.route("POST", "/api/account/deletion/request", TestResponse::empty(204));
  auto client = clientFor(server);

  waitForTask(client->send(HttpRequest("DELETE", "/api/devices/" + percentEncodePathSegment(QStringLiteral("a/b")))));
  waitForTask(client->send(HttpRequest::post("/api/account/deletion/request")));

  ASSERT_EQ(server.requests().size(), 2);
  EXPECT_EQ(server.requests()[0].method, QByteArray("DELETE"));
  // A POST without a body still has to announce a length of zero.
  EXPECT_EQ(server.requests()[1].header("Content-Length"), QByteArray("0"));
}

TEST_F(HttpClientTest, CookiesAreNeverStoredOrSent) {
  // Path=/ makes the cookie apply to /me as well, so a client that kept cookies would send it with
  // the second request.
  server.route("GET", "/login", TestResponse::empty(204).withHeader("Set-Cookie", "session=abc; Path=/"));
  server.route("GET", "/me", TestResponse::empty(204));
  auto client = clientFor(server);

  waitForTask(client->send(HttpRequest::get("/login")));
  waitForTask(client->send(HttpRequest::get("/me")));

  ASSERT_EQ(server.requests().size(), 2);
  EXPECT_FALSE(server.requests()[1].header("Cookie").has_value());
}

// The caller sees only the final answer. The redirect stays on the same origin, so the
// Authorization header may travel along, and the server's log is checked to prove that it did.
TEST_F(HttpClientTest, SameOriginRedirectIsFollowedWithItsHeaders) {
  server.route("GET", "/old", TestResponse::redirect(302, QStringLiteral("/new")));
  server.route("GET", "/new", TestResponse::json(200, Json{{"moved", true}}));
  auto client = clientFor(server);

  const HttpResponse response =
      waitForTask(client->send(HttpRequest::get("/old").withHeader("Authorization", "Bearer secret")));

  EXPECT_EQ(response.status, 200);
  ASSERT_EQ(server.requestsTo("GET", "/new").size(), 1);
  EXPECT_EQ(server.requestsTo("GET", "/new").first().header("Authorization"), QByteArray("Bearer secret"));
}

// Qt's same-origin policy refuses to follow: the credential never reaches the other origin and
// the caller sees the redirect answer itself.
TEST_F(HttpClientTest, CrossOriginRedirectIsNotFollowed) {
  // A second server listening at the same time has another port, which is enough to make it
  // another origin.
  HttpsTestServer other;
  other.route("GET", "/steal", TestResponse::empty(204));
  server.route("GET", "/old", TestResponse::redirect(302, other.url(QStringLiteral("/steal"))));
  auto client = clientFor(server);

  const auto error = failureOf(*client, HttpRequest::get("/old").withHeader("Authorization", "Bearer secret"));

  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), TransportErrorKind::badResponse);
  EXPECT_EQ(error->statusCode(), 302);
  // The status alone would look like any other 302 answer; the network error shows that the
  // redirect was refused.
  EXPECT_EQ(error->networkError(), QNetworkReply::InsecureRedirectError);
  EXPECT_TRUE(other.requests().isEmpty());
}

TEST_F(HttpClientTest, ConcurrentRequestsAllComplete) {
  // The answer echoes the query, so each response can be matched to the request that caused it.
  server.route("GET", "/n", [](const RecordedRequest& request) {
    return TestResponse::json(200, Json{{"query", request.query.toStdString()}});
  });
  auto client = clientFor(server);

  std::vector<QCoro::Task<HttpResponse>> tasks;
  for (int i = 0; i < 12; ++i) {
    tasks.push_back(client->send(HttpRequest::get("/n").withQuery({{"i", QString::number(i)}})));
  }
  // Checked before the test waits on a task, so no reply has been handled yet and all 12 count as
  // in flight. This needs send() to start its work at the call and not at the first await.
  EXPECT_EQ(client->requestsInFlight(), 12);
  for (int i = 0; i < 12; ++i) {
    // The tasks are awaited in the order they were started, though the answers may arrive in
    // another; the echoed index, for example "i=3" for the fourth task, shows that none were mixed
    // up.
    const HttpResponse response = waitForTask(std::move(tasks[i]));
    EXPECT_EQ(response.decoded.json().at("query"), "i=" + std::to_string(i));
  }
  EXPECT_EQ(client->requestsInFlight(), 0);
}

TEST(HttpClientConnectionTest, RefusedPortIsConnectionError) {
  // Must live until the request has ended: it keeps the port from being taken by another program,
  // which could then answer.
  const ReservedLoopbackPort refused;
  HttpClient client(HttpClientOptions{
      .baseUrl = refused.origin(),
      .timeouts = limits(5s, 5s, 5s),
  });

  // No TLS settings are needed, because the connection is refused before a handshake could begin.
  const auto error = failureOf(client, HttpRequest::get("/health"));

  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), TransportErrorKind::connectionError);
  EXPECT_EQ(error->networkError(), QNetworkReply::ConnectionRefusedError);
  EXPECT_FALSE(error->statusCode().has_value());
}

// The handshake fails before the HTTP request is written, so the server's log has to stay empty:
// neither path nor headers reach a server that could not prove its identity.
TEST(HttpClientConnectionTest, UntrustedCertificateIsBadCertificate) {
  HttpsTestServer untrusted(HttpsTestServer::Mode::untrustedHttps);
  untrusted.route("GET", "/x", TestResponse::empty(204));
  auto client = clientFor(untrusted);

  const auto error = failureOf(*client, HttpRequest::get("/x"));

  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), TransportErrorKind::badCertificate);
  EXPECT_FALSE(error->underlying().isEmpty());
  EXPECT_TRUE(untrusted.requests().isEmpty());
}

// Without the test CA passed in, the system store decides: the test server is not trusted.
TEST(HttpClientConnectionTest, TestCaIsTrustedOnlyWhenPassedIn) {
  HttpsTestServer server;
  server.route("GET", "/x", TestResponse::empty(204));
  HttpClient plain(HttpClientOptions{.baseUrl = server.origin(), .timeouts = limits(5s, 5s, 5s)});
  const auto error = failureOf(plain, HttpRequest::get("/x"));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), TransportErrorKind::badCertificate);

  // The same server is now reached with the CA read from its file, so the trust setting is the
  // only difference between the failing and the working client.
  const auto fromFile = tlsConfigurationWithExtraCa(TestCa::shared().caCertificateFile());
  ASSERT_TRUE(fromFile);
  HttpClient dev(HttpClientOptions{.baseUrl = server.origin(), .timeouts = limits(5s, 5s, 5s), .tls = fromFile});
  EXPECT_EQ(waitForTask(dev.send(HttpRequest::get("/x"))).status, 204);

  // A file that cannot be read gives an empty result instead of a configuration that lacks the
  // extra CA.
  EXPECT_FALSE(tlsConfigurationWithExtraCa(QStringLiteral("/nonexistent/ca.pem")));
}

TEST(HttpClientConnectionTest, PlainHttpWorks) {
  HttpsTestServer server(HttpsTestServer::Mode::http);
  server.route("GET", "/generate_204", TestResponse::empty(204));
  // No base URL is set, so the request has to carry an absolute one.
  HttpClient client(HttpClientOptions{.timeouts = limits(5s, 5s, 5s)});

  const HttpResponse response = waitForTask(client.send(HttpRequest::get(server.url(QStringLiteral("/generate_204")))));

  EXPECT_EQ(response.status, 204);
  EXPECT_TRUE(response.decoded.isNull());
}

// Covers a local file, inline data, text that is not a URL and an empty string, with no base URL
// to complete them. Each has to fail as a TransportError of kind unknown, and none may stay
// counted as in flight.
TEST(HttpClientConnectionTest, OnlyHttpAndHttpsUrlsAreFetched) {
  HttpClient client(HttpClientOptions{.timeouts = limits(5s, 5s, 5s)});
  for (const char* url : {"file:///etc/passwd", "data:text/plain,hi", "not a url", ""}) {
    const auto error = failureOf(client, HttpRequest::get(QString::fromLatin1(url)));
    ASSERT_TRUE(error) << url;
    EXPECT_EQ(error->kind(), TransportErrorKind::unknown) << url;
  }
  EXPECT_EQ(client.requestsInFlight(), 0);
}

// A connection closed without an answer is a connection error. Qt itself may send a request
// once more (a POST too) when the connection closes before any answer; never more than that.
TEST(HttpClientConnectionTest, CloseWithoutAnswerIsConnectionError) {
  HttpsTestServer server;
  server.route("GET", "/warm", TestResponse::empty(204));
  server.route("POST", "/profile", TestResponse::closeWithoutAnswer());
  const HttpRequest post = HttpRequest::post("/profile").withJson(Json{{"node_id", "n"}});
  auto client = clientFor(server);

  // The first pass posts before any other request was made; the second sends a GET first, so that
  // the POST can go out on a connection that already served an answer.
  for (bool reused : {false, true}) {
    if (reused) {
      waitForTask(client->send(HttpRequest::get("/warm")));
    }
    // Empties the log so that the counts below belong to this pass alone; otherwise the second
    // pass would add the first one's POSTs.
    server.clearLog();
    const auto error = failureOf(*client, post);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), TransportErrorKind::connectionError);
    EXPECT_EQ(error->networkError(), QNetworkReply::RemoteHostClosedError);
    // The request has to arrive at least once, which rules out a failure before sending; the upper
    // bound of 2 leaves room for one repeat.
    EXPECT_GE(server.requestsTo("POST", "/profile").size(), 1);
    EXPECT_LE(server.requestsTo("POST", "/profile").size(), 2);
  }
}

}  // namespace
}  // namespace platform::testing
