/*
 * Checks how the bytes of an answer are sorted into null, JSON or text, and how a transport error
 * describes itself. The table cases go through DecodedBody::decode and compare both the kind and
 * the string form. The error tests fill a TransportErrorInfo by hand, so nothing here needs a
 * server or an event loop.
 */
#include "platform/http/decoded_body.h"
#include "platform/http/transport_error.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct DecodeCase {
  QByteArray bytes;
  DecodedBody::Kind kind;
  QString text;  // toString()
};

class DecodedBodyTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodedBodyTest, Decodes) {
  const DecodeCase& c = GetParam();
  const DecodedBody body = DecodedBody::decode(c.bytes);
  EXPECT_EQ(body.kind(), c.kind);
  EXPECT_EQ(body.toString(), c.text);
}

// Input that is empty or only whitespace counts as null, like the literal itself. JSON is written
// back compactly, so "[1, 2.5]" becomes "[1,2.5]", while text stays as it came. The unclosed
// object shows that broken JSON becomes text instead of raising an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodedBodyTest,
    ::testing::Values(DecodeCase{"", DecodedBody::Kind::null, "null"},
                      DecodeCase{" \r\n", DecodedBody::Kind::null, "null"},
                      DecodeCase{"null", DecodedBody::Kind::null, "null"},
                      DecodeCase{" null\n", DecodedBody::Kind::null, "null"},
                      // Members keep the server's order.
                      DecodeCase{R"({"z":1,"a":[true,null]})", DecodedBody::Kind::json, R"({"z":1,"a":[true,null]})"},
                      DecodeCase{"[1, 2.5]", DecodedBody::Kind::json, "[1,2.5]"},
                      DecodeCase{R"("quoted")", DecodedBody::Kind::json, R"("quoted")"},
                      DecodeCase{"7", DecodedBody::Kind::json, "7"},
                      DecodeCase{"<html>Bad Gateway</html>", DecodedBody::Kind::text, "<html>Bad Gateway</html>"},
                      DecodeCase{R"({"a":1)", DecodedBody::Kind::text, R"({"a":1)"},
                      DecodeCase{"服务器错误", DecodedBody::Kind::text, QStringLiteral("服务器错误")}));

TEST(DecodedBodyTest, JsonAccessorsAreSafeForEveryKind) {
  const DecodedBody object = DecodedBody::decode(R"({"error":"err_x"})");
  EXPECT_TRUE(object.isObject());
  EXPECT_EQ(object.json().at("error"), "err_x");

  // On a text body json() gives a JSON null and does not throw, so a caller may look at it without
  // checking the kind first.
  const DecodedBody text = DecodedBody::decode("oops");
  EXPECT_FALSE(text.isObject());
  EXPECT_TRUE(text.json().is_null());
  EXPECT_EQ(text.text(), QStringLiteral("oops"));
}

TEST(TransportErrorTest, DetailLineNamesKindMessageUnderlyingAndUri) {
  TransportErrorInfo info;
  info.kind = TransportErrorKind::receiveTimeout;
  // The "%1" in the message is there on purpose. Chained arg() calls would put a later value in
  // its place; detailLine passes all values to one arg() call, which leaves it as it is.
  info.message = QStringLiteral("No answer data for 300 ms (%1)");
  info.underlying = QStringLiteral("Operation canceled");
  info.uri = QStringLiteral("https://api.example/api/nodes?api_version=2");
  const TransportError error(info);

  const QString expected = QStringLiteral(
      "TransportError[receiveTimeout] message=No answer data for 300 ms (%1) "
      "underlying=Operation canceled uri=https://api.example/api/nodes?api_version=2");
  EXPECT_EQ(error.detailLine(), expected);
  EXPECT_EQ(QString::fromUtf8(error.what()), expected);
  EXPECT_TRUE(error.isTimeout());
  EXPECT_FALSE(error.statusCode().has_value());
}

TEST(TransportErrorTest, KindNamesAreTheMemberNames) {
  const std::pair<TransportErrorKind, const char*> cases[] = {
      {TransportErrorKind::connectionTimeout, "connectionTimeout"},
      {TransportErrorKind::sendTimeout, "sendTimeout"},
      {TransportErrorKind::receiveTimeout, "receiveTimeout"},
      {TransportErrorKind::badCertificate, "badCertificate"},
      {TransportErrorKind::badResponse, "badResponse"},
      {TransportErrorKind::connectionError, "connectionError"},
      {TransportErrorKind::cancelled, "cancelled"},
      {TransportErrorKind::bodyTooLarge, "bodyTooLarge"},
      {TransportErrorKind::unknown, "unknown"},
  };
  // The names end up in detailLine, so renaming a member also changes the logged text.
  for (const auto& [kind, name] : cases) {
    EXPECT_EQ(nameOf(kind), QString::fromLatin1(name));
  }
}

}  // namespace
}  // namespace platform
