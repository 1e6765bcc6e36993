#include "platform/http/http_client.h"

#include "http_test_support.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace platform::testing {
namespace {

using Mode = HttpsTestServer::Mode;

QByteArray largeBody() { return QByteArray(32 * 1024 * 1024, 'x'); }

struct TimeoutCase {
  const char* name;
  Mode mode;
  TestResponse answer;
  bool upload;  // POST a body larger than the socket buffers
  HttpTimeouts timeouts;
  TransportErrorKind expected;
};

class HttpClientTimeoutTest : public ::testing::TestWithParam<TimeoutCase> {};

// Each limit fires on its own: the expected one fires even where the other two are shorter,
// so a timer left running in the wrong phase would show as the wrong kind. A phase that has to
// end before the expected one (a handshake, a request sent) gets a limit a loaded machine does
// not reach.
TEST_P(HttpClientTimeoutTest, FiresAsItsOwnKind) {
  const TimeoutCase& c = GetParam();
  HttpsTestServer server(c.mode);
  server.route("GET", "/x", c.answer);
  server.route("POST", "/x", c.answer);
  auto client = clientFor(server, c.timeouts);
  HttpRequest request = HttpRequest::get("/x");
  if (c.upload) {
    request.method = "POST";
    request.body = largeBody();
  }

  const auto error = failureOf(*client, request);

  ASSERT_TRUE(error);
  EXPECT_EQ(nameOf(error->kind()), nameOf(c.expected)) << error->detailLine().toStdString();
  EXPECT_EQ(error->uri(), server.url("/x"));
  EXPECT_FALSE(error->statusCode().has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Phases, HttpClientTimeoutTest,
    ::testing::Values(TimeoutCase{"connectTlsNeverHandshakes", Mode::neverHandshake, TestResponse::empty(204), false,
                                  limits(300ms, 5s, 5s), TransportErrorKind::connectionTimeout},
                      TimeoutCase{"connectWhileOthersShorter", Mode::neverHandshake, TestResponse::empty(204), false,
                                  limits(800ms, 250ms, 250ms), TransportErrorKind::connectionTimeout},
                      TimeoutCase{"sendUploadNeverRead", Mode::neverRead, TestResponse::empty(204), true,
                                  limits(10s, 300ms, 5s), TransportErrorKind::sendTimeout},
                      TimeoutCase{"sendWhileOthersShorter", Mode::neverRead, TestResponse::empty(204), true,
                                  limits(10s, 800ms, 250ms), TransportErrorKind::sendTimeout},
                      TimeoutCase{"receiveNoAnswer", Mode::https, TestResponse::neverAnswer(), false,
                                  limits(10s, 10s, 300ms), TransportErrorKind::receiveTimeout},
                      TimeoutCase{"receiveStallAfterHeaders", Mode::https, TestResponse::stallAfterHeaders(), false,
                                  limits(10s, 2s, 3s), TransportErrorKind::receiveTimeout},
                      TimeoutCase{"receivePlainHttp", Mode::http, TestResponse::neverAnswer(), false,
                                  limits(2s, 2s, 3s), TransportErrorKind::receiveTimeout}),
    [](const ::testing::TestParamInfo<TimeoutCase>& info) { return info.param.name; });

TEST(HttpClientTimeoutTest, SmallUploadThenNoAnswerIsReceiveTimeout) {
  HttpsTestServer server;
  server.route("POST", "/api/profile", TestResponse::neverAnswer());
  auto client = clientFor(server, limits(10s, 2s, 3s));

  const auto error = failureOf(*client, HttpRequest::post("/api/profile").withJson(Json{{"node_id", "n"}}));

  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), TransportErrorKind::receiveTimeout);
  EXPECT_EQ(server.requestsTo("POST", "/api/profile").size(), 1);
}

// Send and receive limits are inactivity limits: a transfer that keeps moving may take longer.
// The answer's pieces come 100 ms apart (precise timers, never early) against a 3 s receive
// limit, so only a stall of the event loop of nearly 3 s could end it early; the 32 pieces take
// 3.1 s in all.
TEST(HttpClientTimeoutTest, SlowButSteadyAnswerAndLargeUploadComplete) {
  constexpr auto kReceiveLimit = 3s;
  HttpsTestServer server;
  const QByteArray body(32 * 64, 'b');
  server.route("GET", "/slow", TestResponse::text(200, body).trickled(64, 100ms));
  server.route("POST", "/upload", [](const RecordedRequest& request) {
    return TestResponse::json(200, Json{{"size", request.body.size()}});
  });
  auto client = clientFor(server, limits(10s, 2s, kReceiveLimit));

  QElapsedTimer elapsed;
  elapsed.start();
  const HttpResponse slow = waitForTask(client->send(HttpRequest::get("/slow")));
  EXPECT_EQ(slow.body, body);
  // Longer than the receive limit in total.
  EXPECT_GT(elapsed.elapsed(), std::chrono::milliseconds(kReceiveLimit).count());

  const QByteArray upload(8 * 1024 * 1024, 'u');
  const HttpResponse uploaded = waitForTask(client->send(HttpRequest::post("/upload").withBody(upload)));
  EXPECT_EQ(uploaded.decoded.json().at("size"), upload.size());
}

TEST(HttpClientTimeoutTest, RequestOverridesReplaceTheClientLimits) {
  HttpsTestServer server;
  server.route("GET", "/never", TestResponse::neverAnswer());
  server.route("GET", "/slow", TestResponse::text(200, QByteArray(4, 's')).trickled(1, 150ms));
  auto client = clientFor(server, limits(5s, 5s, 5s));

  const auto shortened = failureOf(*client, HttpRequest::get("/never").withTimeouts({.receive = 300ms}));
  ASSERT_TRUE(shortened);
  EXPECT_EQ(shortened->kind(), TransportErrorKind::receiveTimeout);

  auto strict = clientFor(server, limits(5s, 5s, 100ms));
  const HttpResponse lengthened = waitForTask(strict->send(HttpRequest::get("/slow").withTimeouts({.receive = 2s})));
  EXPECT_EQ(lengthened.body, QByteArray(4, 's'));
}

}  // namespace
}  // namespace platform::testing
