#include "platform/http/http_client.h"

#include "http_test_support.h"

#include <gtest/gtest.h>

namespace platform::testing {
namespace {

constexpr qint64 kCap = 64 * 1024;

// `bytes` as a "deflate" content coding (a zlib stream), which Qt decodes on its own.
QByteArray deflated(const QByteArray& bytes) { return qCompress(bytes, 9).mid(4); }

struct LimitCase {
  const char* name;
  TestResponse answer;
  qint64 maxBodyBytes;
  std::optional<qsizetype> deliveredSize;  // absent: the request fails as bodyTooLarge
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class HttpClientBodyLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(HttpClientBodyLimitTest, RefusesOnlyBodiesOverTheCap) {
  const LimitCase& c = GetParam();
  HttpsTestServer server;
  server.route("GET", "/body", c.answer);
  auto client = clientFor(server);
  const HttpRequest request = HttpRequest::get("/body").withMaxBodyBytes(c.maxBodyBytes);

  if (c.deliveredSize) {
    const HttpResponse response = waitForTask(client->send(request), 10s);
    EXPECT_EQ(response.body.size(), *c.deliveredSize);
    return;
  }
  const auto error = failureOf(*client, request);
  ASSERT_TRUE(error);
  EXPECT_EQ(nameOf(error->kind()), QStringLiteral("bodyTooLarge")) << error->detailLine().toStdString();
  EXPECT_EQ(error->message(), QStringLiteral("The answer is larger than 65536 bytes"));
  EXPECT_EQ(error->uri(), server.url("/body"));
  EXPECT_FALSE(error->statusCode().has_value());
  EXPECT_TRUE(error->rawBody().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, HttpClientBodyLimitTest,
    ::testing::Values(
        LimitCase{"atTheCap", TestResponse::text(200, QByteArray(kCap, 'a')), kCap, kCap},
        LimitCase{"oneOverTheCap", TestResponse::text(200, QByteArray(kCap + 1, 'a')), kCap, std::nullopt},
        LimitCase{"tenMegabytes", TestResponse::text(200, QByteArray(10 << 20, 'a')), kCap, std::nullopt},
        LimitCase{"errorStatusOverTheCap", TestResponse::text(404, QByteArray(kCap + 1, 'a')), kCap, std::nullopt},
        LimitCase{"noCap", TestResponse::text(200, QByteArray(kCap + 1, 'a')), 0, kCap + 1},
        // Small on the wire, large once decoded: the bytes received count, not the length.
        LimitCase{"decodedAtTheCap",
                  TestResponse::text(200, deflated(QByteArray(kCap, 'a'))).withHeader("Content-Encoding", "deflate"),
                  kCap, kCap},
        LimitCase{
            "decodedOverTheCap",
            TestResponse::text(200, deflated(QByteArray(kCap + 1, 'a'))).withHeader("Content-Encoding", "deflate"),
            kCap, std::nullopt}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

// An answer over the cap ends as soon as its length is announced, without waiting for a body
// that comes slowly or never (with the long receive limit here, waiting would fail the test).
TEST(HttpClientBodyLimitTest, AnswerOverTheCapEndsBeforeItsBodyArrives) {
  const std::pair<const char*, TestResponse> cases[] = {
      {"stall", TestResponse::stallAfterHeaders(200, 10 << 20)},
      {"trickle", TestResponse::text(200, QByteArray(1 << 20, 'a')).trickled(16 * 1024, 60s)},
  };
  for (const auto& [name, answer] : cases) {
    HttpsTestServer server;
    server.route("GET", "/big", answer);
    auto client = clientFor(server, limits(5s, 5s, 120s));

    QCoro::Task<HttpResponse> task = client->send(HttpRequest::get("/big").withMaxBodyBytes(kCap));
    try {
      waitForTask(task, 10s);
      ADD_FAILURE() << name << ": expected bodyTooLarge";
    } catch (const TransportError& error) {
      EXPECT_EQ(error.kind(), TransportErrorKind::bodyTooLarge) << name << ": " << error.detailLine().toStdString();
    }
    EXPECT_EQ(client->requestsInFlight(), 0) << name;
  }
}

}  // namespace
}  // namespace platform::testing
