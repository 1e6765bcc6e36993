/*
 * Checks the parts a request is built from: the header list, the timeout overrides, the URL join
 * and the encoding of one path segment. Each test compares plain values, with no server and no
 * client. The header tests compare whole lists, because the order of entries is part of what they
 * check.
 */
#include "platform/http/http_request.h"
#include "platform/http/http_request_headers.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

using namespace std::chrono_literals;

TEST(HttpRequestHeadersTest, SetReplacesSameNameCaseInsensitivelyAndMovesItToTheEnd) {
  HttpRequestHeaders headers{{"Accept", "application/json"}, {"Content-Type", "application/json"}};
  headers.set("Authorization", "Bearer a");
  // The entry "Accept" goes away and "accept" is added last with its new spelling, which leaves
  // Content-Type, Authorization, accept.
  headers.set("accept", "text/plain");

  EXPECT_EQ(
      headers.entries(),
      (HttpHeaderList{{"Content-Type", "application/json"}, {"Authorization", "Bearer a"}, {"accept", "text/plain"}}));
  EXPECT_EQ(headers.value("ACCEPT"), QByteArray("text/plain"));
  // A missing header is an absent value, which a caller can tell from a header with an empty
  // value.
  EXPECT_FALSE(headers.value("Cookie").has_value());

  headers.remove("AUTHORIZATION");
  EXPECT_EQ(headers.names(), (QList<QByteArray>{"Content-Type", "accept"}));
}

TEST(HttpRequestHeadersTest, ListWithRepeatedNamesKeepsTheLastValueAtItsPosition) {
  // "X-A" and "x-a" are the same name, so the first entry with "1" is dropped and "3" stays
  // between X-B and X-C.
  const HttpRequestHeaders headers(HttpHeaderList{{"X-A", "1"}, {"X-B", "2"}, {"x-a", "3"}, {"X-C", "4"}});
  EXPECT_EQ(headers.entries(), (HttpHeaderList{{"X-B", "2"}, {"x-a", "3"}, {"X-C", "4"}}));
}

TEST(HttpTimeoutOverridesTest, UnsetMembersKeepTheDefaults) {
  const HttpTimeouts defaults{.connect = 20s, .send = 30s, .receive = 30s};
  EXPECT_EQ(HttpTimeoutOverrides{}.applyTo(defaults), defaults);
  // Only connect is left unset here, so it stays at 20 s while send and receive go from 30 s to 75
  // s.
  const HttpTimeoutOverrides profile{.send = 75s, .receive = 75s};
  EXPECT_EQ(profile.applyTo(defaults), (HttpTimeouts{.connect = 20s, .send = 75s, .receive = 75s}));
}

struct JoinCase {
  const char* base;
  const char* path;
  HttpQuery query;
  const char* expected;  // FullyEncoded
};

class JoinUrlTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinUrlTest, JoinsAsText) {
  const JoinCase& c = GetParam();
  // The fully encoded form is compared because QUrl's default string form decodes some escapes,
  // such as %20, and could hide a wrong encoding.
  EXPECT_EQ(joinUrl(QString::fromUtf8(c.base), QString::fromUtf8(c.path), c.query).toString(QUrl::FullyEncoded),
            QString::fromUtf8(c.expected));
}

// With an empty base, the path may be a complete URL of its own and comes out unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, JoinUrlTest,
                         ::testing::Values(
                             // A base path is kept (URL resolution would drop it for an absolute path).
                             JoinCase{"https://api.example/v1", "/api/nodes", {}, "https://api.example/v1/api/nodes"},
                             // Text join: a base ending in "/" gives a double slash.
                             JoinCase{"https://api.example/", "/health", {}, "https://api.example//health"},
                             JoinCase{
                                 "", "http://127.0.0.1:8080/generate_204", {}, "http://127.0.0.1:8080/generate_204"},
                             // Query in the given order, names repeat, every reserved character encoded.
                             JoinCase{"https://api.example",
                                      "/api/nodes",
                                      {{"b", "2"}, {"api_version", "2"}, {"b", "x y&z=+/#"}, {"ä", "中"}},
                                      "https://api.example/api/nodes?b=2&api_version=2&b=x%20y%26z%3D%2B%2F%23&"
                                      "%C3%A4=%E4%B8%AD"},
                             // A path that already has a query gets the rest after "&".
                             JoinCase{"https://api.example", "/x?a=1", {{"b", "2"}}, "https://api.example/x?a=1&b=2"}));

TEST(PercentEncodePathSegmentTest, KeepsAnOutsideValueInsideOneSegment) {
  // The slash, the question mark and the hash become %2F, %3F and %23, so they cannot start a new
  // segment, a query or a fragment. The two dots stay, but with "%2F" after them they are only
  // part of a longer segment and do not climb up the path.
  const QUrl url = joinUrl(QStringLiteral("https://api.example"),
                           QStringLiteral("/api/devices/") + percentEncodePathSegment(QStringLiteral("../a b?c#d/e")));
  EXPECT_EQ(url.toString(QUrl::FullyEncoded), QStringLiteral("https://api.example/api/devices/..%2Fa%20b%3Fc%23d%2Fe"));
  EXPECT_EQ(url.host(), QStringLiteral("api.example"));
  EXPECT_FALSE(url.hasQuery());
  EXPECT_FALSE(url.hasFragment());
}

}  // namespace
}  // namespace platform
