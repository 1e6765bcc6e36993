/*
 * Checks how a failed API call is described to its caller: the text form of an exception, the
 * place its API code is taken from, and the way a decoded error body turns into an exception. A
 * last test covers how a stored credential joins the headers of a node request. Two of the tests
 * are tables whose rows all pass through the same assertions. Everything works on values built in
 * place, so no server is started and the tests share no state.
 */
#include "services/api_exception.h"

#include <gtest/gtest.h>

#include "platform/core/json.h"
#include "platform/http/http_request.h"
#include "services/api_service.h"

namespace brisvale {
namespace {

using platform::Json;
using platform::parseJson;

TEST(ApiExceptionTest, TextFormAndApiCode) {
  EXPECT_EQ(ApiException("boom").toText(), QStringLiteral("ApiException(null): boom"));
  EXPECT_EQ(ApiException("请先登录后使用 VPN", 401).toText(), QStringLiteral("ApiException(401): 请先登录后使用 VPN"));
  // The message holds a Qt place marker. It has to come out untouched, with 500 still in the
  // status position, so message text must not be treated as a format.
  EXPECT_STREQ(ApiException("a %1 b", 500).what(), "ApiException(500): a %1 b");

  struct Case {
    std::optional<QString> code;
    ApiException::Details details;
    std::optional<QString> apiCode;
  };
  // A non-empty explicit code wins, so err_a beats err_b. An empty one falls through to the "code"
  // of an object body, where the number 5 reads as "5". Null, empty text, an array, a transport
  // error or no details give no code.
  const Case cases[] = {
      {QStringLiteral("err_a"), parseJson(R"({"code": "err_b"})"), QStringLiteral("err_a")},
      {QString(), parseJson(R"({"code": "err_b"})"), QStringLiteral("err_b")},
      {std::nullopt, parseJson(R"({"code": 5})"), QStringLiteral("5")},
      {std::nullopt, parseJson(R"({"code": null})"), std::nullopt},
      {std::nullopt, parseJson(R"({"code": ""})"), std::nullopt},
      {std::nullopt, parseJson(R"(["code"])"), std::nullopt},
      {std::nullopt, platform::TransportErrorInfo{}, std::nullopt},
      {std::nullopt, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ApiException("m", 400, c.details, c.code).apiCode(), c.apiCode);
  }
}

TEST(ApiExceptionTest, ServerErrorBodies) {
  struct Case {
    const char* body;
    std::optional<QString> code;
    QString message;
  };
  // "error" can act as code or as sentence: err_x becomes the code, while "Token expired, sign in
  // again" becomes the message. "message" is preferred as the text, the word "error" stands in
  // when there is none, and a known code is put in front in brackets.
  const Case cases[] = {
      {R"({"error": "err_invalid_token"})", QStringLiteral("err_invalid_token"),
       QStringLiteral("[err_invalid_token] error")},
      {R"({"error": "Invalid token", "code": "err_invalid_token"})", QStringLiteral("err_invalid_token"),
       QStringLiteral("[err_invalid_token] Invalid token")},
      {R"({"error": "Token expired, sign in again"})", std::nullopt, QStringLiteral("Token expired, sign in again")},
      {R"({"error": "err_x", "message": "Limit"})", QStringLiteral("err_x"), QStringLiteral("[err_x] Limit")},
      {R"({"error": "err_x", "code": "", "message": null})", QStringLiteral("err_x"), QStringLiteral("[err_x] error")},
      {R"({"code": "err_y"})", QStringLiteral("err_y"), QStringLiteral("[err_y] error")},
      {R"({"error": 42, "message": 7})", std::nullopt, QStringLiteral("7")},
      {R"({})", std::nullopt, QStringLiteral("error")},
  };
  for (const Case& c : cases) {
    const ApiException e = ApiService::apiExceptionFromErrorBody(parseJson(c.body), 418);
    EXPECT_EQ(e.code(), c.code) << c.body;
    EXPECT_EQ(e.message(), c.message) << c.body;
    EXPECT_EQ(e.statusCode(), 418);
    ASSERT_NE(e.detailsJson(), nullptr);
    EXPECT_EQ(*e.detailsJson(), parseJson(c.body));
  }
}

TEST(ApiExceptionTest, NodeCredentialMerge) {
  const auto merged = [](std::optional<QString> credential) {
    return ApiService::mergeNodesAuthHeaders(
        platform::HttpRequest::get(QStringLiteral("/api/nodes")).withHeader("X-A", "1"), credential);
  };
  EXPECT_EQ(merged(std::nullopt).headers.names(), QList<QByteArray>{"X-A"});
  // A credential of nothing but whitespace counts as signed out, so no Authorization header is
  // added. Below, " tok " is trimmed to "Bearer tok" and goes after the headers already present.
  EXPECT_EQ(merged(QStringLiteral(" \t ")).headers.names(), QList<QByteArray>{"X-A"});
  const auto signedIn = merged(QStringLiteral(" tok "));
  EXPECT_EQ(signedIn.headers.names(), (QList<QByteArray>{"X-A", "Authorization"}));
  EXPECT_EQ(signedIn.headers.value("Authorization"), QByteArray("Bearer tok"));
}

}  // namespace
}  // namespace brisvale
