// The account client over real HTTPS on 127.0.0.1: requests as they reach the wire, the
// credential rule, the membership fallback, the error mapping and the answer readers.

#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "account_api_test_support.h"
#include "platform/core/json.h"
#include "platform/core/lenient.h"
#include "platform/http/testing/gtest_support.h"
#include "platform/http/testing/https_test_server.h"
#include "platform/http/testing/reserved_loopback_port.h"
#include "services/backend_client_options.h"
#include "services/membership_api_service.h"

namespace brisvale {
namespace {

using platform::Json;
using platform::parseJson;
using platform::waitForTask;
using platform::testing::HttpsTestServer;
using platform::testing::RecordedRequest;
using platform::testing::TestResponse;

// Drives MembershipApiService against a local HttpsTestServer whose routes each test scripts, then
// checks the recorded requests, the parsed results or the MembershipApiException thrown. The
// fixture starts signed in with this token, and tests of the signed-out state call signOut first.
// A route given a list of answers hands them out one per call, so the calls in such tests must
// keep the order of the list. Table tests set their routes again for each row, and those that
// count requests clear the log as well.
const QString kToken = QStringLiteral("tok-abc");

class MembershipApiServiceTest : public ::testing::Test {
 protected:
  // Signed in from the start, so calls that send no token are seen to leave it out although one is
  // stored.
  MembershipApiServiceTest() {
    platform::testing::failTestOnUnexpectedRequests(server);
    credentials.signIn(kToken);
  }

  // Builds the client on the first call and returns the same one afterwards, so all calls of a
  // test that go through here share one client.
  MembershipApiService& api() {
    if (!api_) {
      api_ = std::make_unique<MembershipApiService>(
          credentials.tokens, backendClientOptions(server.origin(), server.clientConfiguration()));
    }
    return *api_;
  }

  // The one request the server saw.
  const RecordedRequest& only() {
    // Exactly one request may be in the log, so a test that sends several has to clear the log
    // between them.
    EXPECT_EQ(server.requests().size(), 1);
    return server.requests().back();
  }

  // The client is declared last and therefore destroyed first, while the server and the credential
  // store it was built from still exist.
  HttpsTestServer server;
  testing::MemoryCredentials credentials;
  std::unique_ptr<MembershipApiService> api_;
};

// One client call and the exact request it must put on the wire.
struct RequestCase {
  const char* name;
  QByteArray method;
  QByteArray target;  // path and query as sent
  // False demands that the Authorization header be absent, not merely that it is ignored.
  bool bearer;
  // Absent means an empty body. That differs from "{}", which the deletion request sends when it
  // has no device id to include.
  std::optional<std::string> body;  // compact JSON as sent
  std::function<void(MembershipApiService&)> call;
};

TEST_F(MembershipApiServiceTest, RequestsOnTheWire) {
  const RequestCase cases[] = {
      {"billing", "GET", "/api/billing/membership", true, std::nullopt,
       [](auto& api) { waitForTask(api.billingMembership()); }},
      {"legacy", "GET", "/api/membership", true, std::nullopt, [](auto& api) { waitForTask(api.membershipLegacy()); }},
      {"me", "GET", "/api/me", true, std::nullopt, [](auto& api) { waitForTask(api.me()); }},
      {"devices", "GET", "/api/devices", true, std::nullopt, [](auto& api) { waitForTask(api.devices("d")); }},
      {"delete device", "DELETE", "/api/devices/dev-1", true, std::nullopt,
       [](auto& api) { waitForTask(api.deleteDevice("dev-1")); }},
      {"products", "GET", "/api/store/products?product_line=public_membership&available_only=true", false, std::nullopt,
       [](auto& api) { waitForTask(api.storeProducts()); }},
      {"login", "POST", "/api/auth/login", false,
       R"({"account":" Alice@X.com ","password":" p w ","device_id":"prod-windows-1","device_name":"Desk","platform":"android"})",
       [](auto& api) { waitForTask(api.login(" Alice@X.com ", "prod-windows-1", QStringLiteral("Desk"), " p w ")); }},
      {"login without device", "POST", "/api/auth/login", false,
       R"({"account":"a","password":"p","platform":"android"})",
       [](auto& api) { waitForTask(api.login("a", "", std::nullopt, "p")); }},
      {"login with empty name", "POST", "/api/auth/login", false,
       R"({"account":"a","password":"p","device_id":"d","platform":"android"})",
       [](auto& api) { waitForTask(api.login("a", "d", QString(), "p")); }},
      {"register code", "POST", "/api/auth/register/request-code", false,
       R"({"email":"new@example.com","device_id":"d","platform":"android"})",
       [](auto& api) { waitForTask(api.requestRegisterEmailCode("d", "  New@Example.COM ")); }},
      {"register verify", "POST", "/api/auth/register/verify", false,
       R"({"email":"new@example.com","code":"123456","password":" secret ","device_id":"d","device_name":"Desk","platform":"android"})",
       [](auto& api) {
         // The code " 123456 " loses its blanks and the email its capitals, but the password "
         // secret " keeps its blanks, since they are part of it.
         waitForTask(
             api.verifyRegisterEmailCode(" 123456 ", "d", QStringLiteral("Desk"), "NEW@example.com", " secret "));
       }},
      {"reset code", "POST", "/api/auth/password/reset/request-code", false,
       R"({"email":"a@b.c","platform":"android"})",
       [](auto& api) { waitForTask(api.requestPasswordResetCode("", " A@B.C")); }},
      {"reset confirm", "POST", "/api/auth/password/reset/confirm", false,
       R"({"email":"a@b.c","code":"9","new_password":" n "})",
       [](auto& api) { waitForTask(api.confirmPasswordReset(" 9 ", "A@b.c", " n ")); }},
      {"deletion status", "GET", "/api/account/deletion/status", true, std::nullopt,
       [](auto& api) { waitForTask(api.fetchAccountDeletionStatus()); }},
      {"deletion request", "POST", "/api/account/deletion/request", true, R"({"device_id":"d"})",
       [](auto& api) { waitForTask(api.requestAccountDeletion("d")); }},
      {"deletion request without device", "POST", "/api/account/deletion/request", true, "{}",
       [](auto& api) { waitForTask(api.requestAccountDeletion("")); }},
      {"deletion confirm", "POST", "/api/account/deletion/confirm", true,
       R"({"confirmation_type":"password","password":"pw","ack_subscription_cancel":true,"device_id":"d"})",
       [](auto& api) { waitForTask(api.confirmAccountDeletion(true, "d", "pw")); }},
      {"invite profile", "GET", "/api/invite/profile", true, std::nullopt,
       [](auto& api) { waitForTask(api.getInviteProfile()); }},
      {"invite rewards", "GET", "/api/invite/rewards?limit=20&offset=0&type=all", true, std::nullopt,
       [](auto& api) { waitForTask(api.getInviteRewards()); }},
      {"invite children", "GET", "/api/invite/children?limit=20&offset=40", true, std::nullopt,
       [](auto& api) { waitForTask(api.getInviteChildren(40)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, only() would count the requests of earlier rows as well.
    server.clearLog();
    // Routes are registered by path alone: "/api/invite/children?limit=20&offset=40" is routed as
    // "/api/invite/children", and the query is checked through the recorded target.
    const QByteArray path = c.target.split('?').front();
    // One answer serves every row. The token is there for login and register verify, which throw
    // without one; the other calls accept an object that lacks their own fields.
    server.route(c.method, path, TestResponse::json(200, parseJson(R"({"token": "t"})")));
    c.call(api());
    const RecordedRequest& request = only();
    EXPECT_EQ(request.method, c.method);
    EXPECT_EQ(request.target, c.target);
    EXPECT_EQ(request.header("Authorization"),
              c.bearer ? std::optional<QByteArray>("Bearer " + kToken.toUtf8()) : std::nullopt);
    const auto names = request.headerNames();
    // Guards the access to names[1] below. A failed ASSERT leaves the whole test, so later rows
    // would not run.
    ASSERT_GE(names.size(), 3);
    EXPECT_EQ(names[1], "Accept");  // after Host
    EXPECT_EQ(request.header("Accept"), "application/json");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    // Holds for every request in the table: no custom X- header of any kind may be sent.
    for (const auto& name : names) EXPECT_FALSE(name.startsWith("X-")) << name.toStdString();
    if (c.body) {
      EXPECT_EQ(request.body.toStdString(), *c.body);
    } else {
      EXPECT_TRUE(request.body.isEmpty());
    }
    // Keeps a later row that asks for the wrong path from being answered by this row's route.
    server.removeRoute(c.method, path);
  }
}

// Covers the calls that need the token, membership() among them: a missing credential must end
// that call too, without a try at the legacy endpoint.
TEST_F(MembershipApiServiceTest, WithoutACredentialNothingIsSent) {
  credentials.signOut();
  const std::function<void()> calls[] = {
      [&] { waitForTask(api().membership()); },
      [&] { waitForTask(api().billingMembership()); },
      [&] { waitForTask(api().membershipLegacy()); },
      [&] { waitForTask(api().me()); },
      [&] { waitForTask(api().devices("d")); },
      [&] { waitForTask(api().deleteDevice("x")); },
      [&] { waitForTask(api().fetchAccountDeletionStatus()); },
      [&] { waitForTask(api().requestAccountDeletion("d")); },
      [&] { waitForTask(api().confirmAccountDeletion(false, "d", "p")); },
      [&] { waitForTask(api().getInviteProfile()); },
      [&] { waitForTask(api().getInviteRewards()); },
      [&] { waitForTask(api().getInviteChildren(0)); },
  };
  for (const auto& call : calls) {
    try {
      call();
      ADD_FAILURE() << "no error";
    } catch (const MembershipApiException& e) {
      EXPECT_EQ(e, MembershipApiException::missingCredential());
      // With a code present, toString puts it in brackets before the message.
      EXPECT_EQ(e.toString(), "[err_auth_required] 请先登录");
    }
  }
  // Checked once after all calls, so a single request from any of them fails the test.
  EXPECT_TRUE(server.requests().isEmpty());
}

// An answer from the billing endpoint and whether membership() must then turn to the legacy
// endpoint.
struct FallbackCase {
  const char* name;
  TestResponse billing;
  bool legacyAsked;
};

// The status alone decides, not the code in the body. A 403 carrying err_auth_required still falls
// back, while a 401 with an unrelated code or no body at all is thrown to the caller. Answers with
// status 200 that are not objects, such as a list or plain text, count as failures and fall back
// as well.
TEST_F(MembershipApiServiceTest, MembershipFallsBackUnlessTheSessionEnded) {
  // The plan name "Pro" occurs only in this answer, so finding it in the result shows where the
  // data came from.
  const Json legacy = parseJson(R"({"status": "active", "plan": {"code": "pro", "name": "Pro"}})");
  const FallbackCase cases[] = {
      {"not found", TestResponse::json(404, parseJson(R"({"error": "gone"})")), true},
      {"server error", TestResponse::empty(500), true},
      {"connection closed", TestResponse::closeWithoutAnswer(), true},
      {"body is a list", TestResponse::json(200, parseJson("[1]")), true},
      {"body is text", TestResponse::text(200, "ok"), true},
      {"forbidden with a session code", TestResponse::json(403, parseJson(R"({"code": "err_auth_required"})")), true},
      {"unauthorized", TestResponse::json(401, parseJson(R"({"code": "err_other"})")), false},
      {"unauthorized without body", TestResponse::empty(401), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.clearLog();
    server.route("GET", "/api/billing/membership", c.billing);
    // The legacy route is set up even for the 401 rows. A wrong fallback would then succeed and be
    // caught by the failure line and the request count.
    server.route("GET", "/api/membership", TestResponse::json(200, legacy));
    if (c.legacyAsked) {
      const MembershipInfo m = waitForTask(api().membership());
      EXPECT_EQ(m.dataSource, MembershipDataSource::legacy);
      EXPECT_EQ(m.planName, "Pro");
    } else {
      try {
        waitForTask(api().membership());
        ADD_FAILURE() << "no error";
      } catch (const MembershipApiException& e) {
        EXPECT_EQ(e.statusCode(), 401);
      }
    }
    // One legacy request per fallback and none after a 401; the count relies on the log having
    // been cleared for this row.
    EXPECT_EQ(server.requestsTo("GET", "/api/membership").size(), c.legacyAsked ? 1 : 0);
  }
  // A failing legacy answer is the result.
  server.route("GET", "/api/billing/membership", TestResponse::empty(404));
  // Billing answers 404 and legacy 503, so the status and text in the exception show that the
  // second failure is reported and not the first.
  server.route("GET", "/api/membership", TestResponse::json(503, parseJson(R"({"error": "维护中"})")));
  try {
    waitForTask(api().membership());
    ADD_FAILURE() << "no error";
  } catch (const MembershipApiException& e) {
    EXPECT_EQ(e.message(), "维护中");
    EXPECT_EQ(e.statusCode(), 503);
  }
}

// An error answer and the complete exception expected from it. The constructor takes message,
// code, status, retry-after, next allowed time and remaining unbind count, in that order; what is
// left off must be absent.
struct ErrorCase {
  const char* name;
  TestResponse answer;
  MembershipApiException expected;
};

TEST_F(MembershipApiServiceTest, ErrorMappingTable) {
  using E = MembershipApiException;
  // The message comes from "error", then from "code" if the error is missing or empty, and
  // otherwise from the HTTP status; a "message" key is not read. Numbers may arrive as text:
  // retry_after "30" gives 30 and a remaining count of "2" gives 2. A retry_after with a decimal
  // point gives none, whether 2.5 or 2.0, and an empty next_allowed_at counts as absent.
  const ErrorCase cases[] = {
      {"error, code and retry as text",
       TestResponse::json(429, parseJson(R"({"error": "too many", "code": "err_rate", "retry_after": "30"})")),
       E("too many", "err_rate", 429, 30)},
      {"only a code", TestResponse::json(400, parseJson(R"({"code": "err_code_invalid"})")),
       E("err_code_invalid", "err_code_invalid", 400)},
      {"error without code", TestResponse::json(409, parseJson(R"({"error": "taken"})")),
       E("taken", std::nullopt, 409)},
      {"only a message", TestResponse::json(400, parseJson(R"({"message": "bad"})")), E("HTTP 400", std::nullopt, 400)},
      {"empty error falls to the code", TestResponse::json(400, parseJson(R"({"error": "", "code": "err_x"})")),
       E("err_x", "err_x", 400)},
      {"next allowed and remaining unbinds",
       TestResponse::json(429, parseJson(R"({"error": "wait", "code": "err_unbind_limit",
           "next_allowed_at": "2026-07-01T00:00:00Z", "remaining_unbind_count": 0})")),
       E("wait", "err_unbind_limit", 429, std::nullopt, QStringLiteral("2026-07-01T00:00:00Z"), 0)},
      {"empty next allowed, fractional retry",
       TestResponse::json(429, parseJson(R"({"error": "wait", "next_allowed_at": "", "retry_after": 2.5,
           "remaining_unbind_count": "2"})")),
       E("wait", std::nullopt, 429, std::nullopt, std::nullopt, 2)},
      {"whole double retry is no count", TestResponse::json(429, parseJson(R"({"error": "w", "retry_after": 2.0})")),
       E("w", std::nullopt, 429)},
      {"text body", TestResponse::text(502, "Bad Gateway"), E("HTTP 502", std::nullopt, 502)},
      {"unauthorized with code",
       TestResponse::json(401, parseJson(R"({"error": "expired", "code": "err_invalid_token"})")),
       E("expired", "err_invalid_token", 401)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Setting the route again replaces the answer of the row before.
    server.route("GET", "/api/me", c.answer);
    try {
      waitForTask(api().me());
      ADD_FAILURE() << "no error";
    } catch (const MembershipApiException& e) {
      // The layer's description of a status may carry the reason phrase; compare the rest.
      if (c.expected.message().startsWith("HTTP ")) {
        // A prefix check, so "HTTP 502" and "HTTP 502 Bad Gateway" would both pass.
        EXPECT_TRUE(e.message().startsWith(c.expected.message())) << e.message().toStdString();
        // Rebuilds the exception with the expected message and the actual remaining fields, so
        // that one comparison covers everything except the message text.
        EXPECT_EQ(E(c.expected.message(), e.code(), e.statusCode(), e.retryAfter(), e.nextAllowedAt(),
                    e.remainingUnbindCount()),
                  c.expected);
      } else {
        EXPECT_EQ(e, c.expected) << e.toString().toStdString();
      }
    }
  }
}

// The user is signed in, so the failure comes from the connection and not from the credential
// check.
TEST_F(MembershipApiServiceTest, NoAnswerCarriesNoStatus) {
  // Declared before the client so that the port stays reserved until the client is gone.
  const platform::testing::ReservedLoopbackPort refused;
  MembershipApiService offline(credentials.tokens, backendClientOptions(refused.origin()));
  try {
    waitForTask(offline.me());
    ADD_FAILURE() << "no error";
  } catch (const MembershipApiException& e) {
    EXPECT_FALSE(e.message().isEmpty());
    EXPECT_EQ(e.statusCode(), std::nullopt);
    EXPECT_EQ(e.code(), std::nullopt);
  }
}

// A missing, empty or null token and an answer with no body all end in the same missingToken
// error, even though the status is 200.
TEST_F(MembershipApiServiceTest, SignInAnswerNeedsAToken) {
  for (const char* body : {R"({"user": {"id": 1}})", R"({"token": ""})", R"({"token": null})", ""}) {
    SCOPED_TRACE(body);
    // The empty string in the list stands for an answer without a body, because it could not be
    // parsed as JSON.
    server.route("POST", "/api/auth/login",
                 *body ? TestResponse::json(200, parseJson(body)) : TestResponse::empty(200));
    try {
      waitForTask(api().login("a", "", std::nullopt, "p"));
      ADD_FAILURE() << "no error";
    } catch (const MembershipApiException& e) {
      EXPECT_EQ(e, MembershipApiException::missingToken());
      // This exception has no code, so toString gives the bare message without brackets.
      EXPECT_EQ(e.toString(), "登录响应缺少凭据");
    }
  }
  server.route("POST", "/api/auth/register/verify", TestResponse::json(200, parseJson(R"({"token": " t 1 "})")));
  // The token is taken exactly as sent; trimming " t 1 " would change the credential.
  EXPECT_EQ(waitForTask(api().verifyRegisterEmailCode("1", "", std::nullopt, "a@b", "p")).token, " t 1 ");
}

// The wait may come as text or as a number, and a missing one reads as 0, not as an error.
TEST_F(MembershipApiServiceTest, RetryAfterOfTheCodeAnswers) {
  // Two answers for two calls: the first has retry_after "60", the second has none.
  server.route("POST", "/api/auth/register/request-code",
               {TestResponse::json(200, parseJson(R"({"ok": true, "retry_after": "60", "expires_in": 600})")),
                TestResponse::json(200, parseJson(R"({"ok": true})"))});
  EXPECT_EQ(waitForTask(api().requestRegisterEmailCode("", "a@b")).retryAfter, 60);
  EXPECT_EQ(waitForTask(api().requestRegisterEmailCode("", "a@b")).retryAfter, 0);
  server.route("POST", "/api/auth/password/reset/request-code",
               TestResponse::json(200, parseJson(R"({"retry_after": 45})")));
  EXPECT_EQ(waitForTask(api().requestPasswordResetCode("", "a@b")).retryAfter, 45);
}

// Four answers for four calls to me(), from a well-filled user down to an answer without one.
// Changing the order of the calls changes which answer each check sees.
TEST_F(MembershipApiServiceTest, UserFromTheAnswer) {
  server.route("GET", "/api/me",
               {TestResponse::json(200, parseJson(R"({"user": {"id": 7, "username": "bob", "email": "",
                    "phone": "138****0000", "role": "  ", "created_at": "2026-06-26T16:00:00+08:00"}})")),
                TestResponse::json(200, parseJson(R"({"user": {"id": "9"}})")),
                TestResponse::json(200, parseJson(R"({"user": {"id": "9", "display_name": ""}})")),
                TestResponse::json(200, parseJson(R"({})"))});
  const UserInfo bob = waitForTask(api().me());
  // A numeric id becomes text, here 7 to "7", so callers deal with one type whichever form the
  // backend sends.
  EXPECT_EQ(bob.id, "7");
  // There is no display_name in this answer, so the username takes its place.
  EXPECT_EQ(bob.displayName, "bob");
  // An empty email reads as absent, not as an empty string.
  EXPECT_EQ(bob.email, std::nullopt);
  EXPECT_EQ(bob.phoneMasked, "138****0000");
  // A role of blanks only falls back to "user".
  EXPECT_EQ(bob.role, "user");
  // 16:00 at +08:00 is 08:00 in UTC, so the offset has to be applied when the time is read.
  EXPECT_EQ(bob.createdAt, platform::parseIso(u"2026-06-26T08:00:00Z"));
  EXPECT_EQ(bob.authStatus, AuthStatus::authenticated);
  // With neither a display name nor a username, the label is built from the id.
  EXPECT_EQ(waitForTask(api().me()).displayName, "用户 9");
  EXPECT_EQ(waitForTask(api().me()).displayName, "");  // an empty name counts as given
  const UserInfo nobody = waitForTask(api().me());
  EXPECT_EQ(nobody.id, "");
  // With no user object there is no id either, and a general label for a signed-in user is used.
  EXPECT_EQ(nobody.displayName, "已登录用户");
}

TEST_F(MembershipApiServiceTest, DeviceList) {
  // Four entries go in: a full one, a revoked one, one with hardly any fields, and a string that
  // is no object. The remaining count is text and must be read as a number.
  server.route("GET", "/api/devices", TestResponse::json(200, parseJson(R"({"devices": [
      {"id": "1", "device_id": "prod-windows-me", "device_name": "Desk", "platform": "windows",
       "last_seen_at": "2026-06-26T23:30:00Z"},
      {"device_id": "phone-2", "revoked_at": "2026-06-01T00:00:00Z"},
      {"device_id": "phone-3", "device_name": ""},
      "junk"], "remaining_unbind_count": "2"})")));
  // Taken before the call, so a last-seen time filled in while reading the answer cannot be
  // earlier.
  const auto before = platform::utcNow();
  const DeviceListResult result = waitForTask(api().devices("prod-windows-me"));
  // The revoked phone-2 is dropped, which moves phone-3 up to index 1. The string "junk" is not
  // dropped but becomes a device without an id at index 2.
  ASSERT_EQ(result.devices.size(), 3);
  EXPECT_EQ(result.remainingUnbindCount, 2);
  const DeviceInfo& me = result.devices[0];
  EXPECT_EQ(me.id, "1");
  EXPECT_EQ(me.name, "Desk");
  EXPECT_EQ(me.platform, "windows");
  // Current is the device whose device_id equals the argument of devices(); its "id" of "1" plays
  // no part in that.
  EXPECT_TRUE(me.isCurrent);
  EXPECT_EQ(me.lastSeenLabel(), "2026-06-26 23:30");
  const DeviceInfo& phone = result.devices[1];
  EXPECT_EQ(phone.id, "phone-3");    // "id" falls back to "device_id"
  EXPECT_EQ(phone.name, "phone-3");  // so does an empty name
  EXPECT_EQ(phone.platform, "unknown");
  EXPECT_FALSE(phone.isCurrent);
  EXPECT_GE(phone.lastSeenAt, before);  // no last-seen time: now
  EXPECT_EQ(result.devices[2].id, "");
  // An entry without a device id must not be taken for the current device.
  EXPECT_FALSE(result.devices[2].isCurrent);

  // A null list means no devices, but an object in its place is a format error.
  server.route("GET", "/api/devices",
               {TestResponse::json(200, parseJson(R"({"devices": null})")),
                TestResponse::json(200, parseJson(R"({"devices": {"id": "1"}})"))});
  EXPECT_TRUE(waitForTask(api().devices("x")).devices.isEmpty());
  EXPECT_THROW(waitForTask(api().devices("x")), platform::JsonTypeError);
}

// Slashes, the question mark, the hash and the blank must all be escaped. Unescaped, "a/../b?c#d
// e" would split into several segments with a query and could address another resource.
TEST_F(MembershipApiServiceTest, DeletedDeviceIdIsOneEncodedSegment) {
  server.route("DELETE", "/api/devices/a%2F..%2Fb%3Fc%23d%20e",
               TestResponse::json(200, parseJson(R"({"remaining_unbind_count": 1})")));
  EXPECT_EQ(waitForTask(api().deleteDevice("a/../b?c#d e")).remainingUnbindCount, 1);
  // Compares the path as received, still encoded; the route above matches the same encoded form.
  EXPECT_EQ(only().path, "/api/devices/a%2F..%2Fb%3Fc%23d%20e");

  // An empty or blank id is rejected with invalid_argument. Without an id the path would name no
  // single device.
  for (const char* id : {"", "  "}) EXPECT_THROW(waitForTask(api().deleteDevice(id)), std::invalid_argument) << id;
  // Still the one request from the first deletion, so neither rejected id reached the server.
  EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(MembershipApiServiceTest, AnswerBodiesThatAreNotObjectsAreFormatErrors) {
  // Four answers for four calls. The list and the plain text are errors, while no body and a JSON
  // null both read as an empty object, which gives a default InviteProfile.
  server.route("GET", "/api/invite/profile",
               {TestResponse::json(200, parseJson("[]")), TestResponse::text(200, "hi"), TestResponse::empty(200),
                TestResponse::json(200, parseJson("null"))});
  EXPECT_THROW(waitForTask(api().getInviteProfile()), platform::JsonTypeError);
  EXPECT_THROW(waitForTask(api().getInviteProfile()), platform::JsonTypeError);
  EXPECT_EQ(waitForTask(api().getInviteProfile()), InviteProfile{});  // no body: an empty object
  EXPECT_EQ(waitForTask(api().getInviteProfile()), InviteProfile{});

  // Here the body is an object as required, but "items" inside it is an object where a list is
  // expected.
  server.route("GET", "/api/invite/children", TestResponse::json(200, parseJson(R"({"items": {}})")));
  EXPECT_THROW(waitForTask(api().getInviteChildren(0)), platform::JsonTypeError);

  // A bare list of products is refused; the list must sit under "products", as in the next test.
  server.route("GET", "/api/store/products", TestResponse::json(200, parseJson(R"([{"product_code": "a"}])")));
  EXPECT_THROW(waitForTask(api().storeProducts()), platform::JsonTypeError);
}

TEST_F(MembershipApiServiceTest, PlansFromTheStore) {
  // Three products go in and a single plan comes out, the one with code public_1m.
  server.route("GET", "/api/store/products", TestResponse::json(200, parseJson(R"({"products": [
      {"product_code": "public_1m", "price_cents": 999}, {"product_code": "trial"}, {"product_code": "x_vip"}]})")));
  credentials.signOut();  // the plan list needs no credential
  const auto plans = waitForTask(api().storeProducts());
  ASSERT_EQ(plans.size(), 1);
  // 999 cents are shown as dollars with two decimals.
  EXPECT_EQ(plans[0].priceLabel(), "$9.99");
}

}  // namespace
}  // namespace brisvale
