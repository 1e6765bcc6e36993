// The simulated account area over HTTPS, for what the account screens need of it: the code
// cool-down, the unbind limits, a scripted deletion status and the invitee pages.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "platform/async/wait_for.h"
#include "platform/http/http_client.h"
#include "tools/devstack/backend/account_area.h"
#include "tools/devstack/backend/backend_simulator.h"

namespace devstack {
namespace {

using namespace std::chrono_literals;
using platform::HttpClient;
using platform::HttpRequest;
using platform::Json;
using platform::TransportError;

// The outcome of a request in one form, whether the client returned a response or threw; status 0
// means that no HTTP status was received.
struct Answer {
  int status = 0;
  Json json;
};

// Each test gets a fresh simulator and account area, so limits used up in one test do not reach
// another.
class AccountAreaTest : public ::testing::Test {
 protected:
  // The client throws for refusals such as 429, so the error is caught and turned into an Answer.
  // The tests can then check codes and statuses without a try block of their own.
  Answer send(HttpRequest request) {
    if (!token_.isEmpty()) request = std::move(request).withHeader("Authorization", "Bearer " + token_);
    try {
      const platform::HttpResponse r = platform::waitForTask(client_.send(std::move(request)), 10s);
      return {r.status, r.decoded.json()};
    } catch (const TransportError& e) {
      return {e.statusCode().value_or(0), e.body().json()};
    }
  }
  Answer post(const char* path, const Json& body) {
    return send(HttpRequest::post(QString::fromLatin1(path)).withJson(body));
  }
  Answer get(const QString& path) { return send(HttpRequest::get(path)); }
  // An ASSERT leaves only this helper, not the calling test. After a failed sign-in token_ stays
  // empty and the test goes on without a credential.
  void signInAlice() {
    const Answer answer = post(
        "/api/auth/login",
        Json{{"account", AccountArea::kAliceEmail}, {"password", AccountArea::kAlicePassword}, {"device_id", "pc-1"}});
    ASSERT_EQ(answer.status, 200);
    token_ = QByteArray::fromStdString(answer.json["token"].get<std::string>());
  }
  // Gives the live user record, so a test can change it between two requests; it dereferences the
  // lookup and needs the user to exist.
  AccountArea::User& alice() { return *account_.user(QString::fromLatin1(AccountArea::kAliceEmail)); }

  // Must stay the first member: account_ refers to an area that the simulator owns, and client_
  // takes its address and TLS settings from it.
  BackendSimulator sim_;
  AccountArea& account_ = sim_.addArea(std::make_unique<AccountArea>());
  HttpClient client_{platform::HttpClientOptions{
      .baseUrl = sim_.origin(), .timeouts = {5s, 5s, 5s}, .tls = sim_.clientConfiguration()}};
  QByteArray token_;
};

TEST_F(AccountAreaTest, CodesSpeakTheClientsCodes) {
  EXPECT_EQ(post("/api/auth/register/request-code", Json{{"email", "nobody"}}).json["code"], "err_invalid_email");
  EXPECT_EQ(post("/api/auth/register/request-code", Json{{"email", AccountArea::kBobEmail}}).json["code"],
            "err_email_exists");
  ASSERT_EQ(post("/api/auth/register/request-code", Json{{"email", "new@example.com"}}).status, 200);
  // The address differs from the one before only in case and still meets the cool-down.
  const Answer again = post("/api/auth/register/request-code", Json{{"email", "NEW@example.com"}});
  EXPECT_EQ(again.status, 429);
  EXPECT_EQ(again.json["code"], "err_email_rate_limited");
  EXPECT_GT(again.json["retry_after"].get<int>(), 0);
  EXPECT_EQ(post("/api/auth/register/verify", Json{{"email", "new@example.com"}, {"code", "000000x"}}).json["code"],
            "err_invalid_code");
}

TEST_F(AccountAreaTest, OneUnbindADayAndThreeInThirtyDays) {
  signInAlice();
  const Json devices = get(QStringLiteral("/api/devices")).json["devices"];
  // Stops here on another count, because the next lines index both entries and rely on the phone
  // coming first.
  ASSERT_EQ(devices.size(), 2u);
  const QString phone = QString::fromStdString(devices[0]["id"].get<std::string>());
  const QString pc = QString::fromStdString(devices[1]["id"].get<std::string>());
  const auto unbind = [&](const QString& id) {
    return send(HttpRequest("DELETE", QStringLiteral("/api/devices/") + id));
  };
  const Answer first = unbind(phone);
  ASSERT_EQ(first.status, 200);
  // The user starts with three unbinds, so the first leaves 2.
  EXPECT_EQ(first.json["remaining_unbind_count"], 2);
  const Answer soon = unbind(pc);
  EXPECT_EQ(soon.status, 429);
  EXPECT_EQ(soon.json["code"], "err_device_unbind_cooldown");
  // A refused unbind costs nothing: the count is still 2 and the PC stays bound for the steps
  // below.
  EXPECT_EQ(soon.json["remaining_unbind_count"], 2);
  EXPECT_TRUE(soon.json["next_allowed_at"].is_string());
  // A day later: allowed; none left: refused with the month's next time.
  alice().lastUnbindAt = QDateTime::currentDateTimeUtc().addDays(-2);
  // With the last unbind two days back the daily limit no longer applies, so this refusal comes
  // from the used-up count. Both limits answer with the same code.
  alice().remainingUnbinds = 0;
  EXPECT_EQ(unbind(pc).json["code"], "err_device_unbind_cooldown");
  // One unbind left and no daily limit: the same request now succeeds and brings the count to 0.
  alice().remainingUnbinds = 1;
  EXPECT_EQ(unbind(pc).json["remaining_unbind_count"], 0);
}

TEST_F(AccountAreaTest, DeletionStatusAsScripted) {
  signInAlice();
  const Json usual = get(QStringLiteral("/api/account/deletion/status")).json;
  EXPECT_EQ(usual["subscription_manage_url_hint"], "apple");
  EXPECT_EQ(usual["confirmation_methods"], Json::array({"password"}));
  // Changes the record behind the endpoint; the next request shows it without a new sign-in.
  alice().deletion.reauthRequired = true;
  alice().deletion.confirmationMethods = {QStringLiteral("email_code")};
  const Json blocked = get(QStringLiteral("/api/account/deletion/status")).json;
  EXPECT_EQ(blocked["reauth_required"], true);
  EXPECT_EQ(blocked["confirmation_methods"], Json::array({"email_code"}));
  // An unavailable deletion status is answered as 404, not as a field in the body.
  alice().deletion.available = false;
  EXPECT_EQ(get(QStringLiteral("/api/account/deletion/status")).status, 404);
}

TEST_F(AccountAreaTest, InviteePagesByOffset) {
  signInAlice();
  // With 45 invitees, limit 20 and offset 40 the last page holds numbers 41 to 45. That gives five
  // items, the first being "u41", while "total" stays 45.
  alice().inviteChildren = AccountArea::sampleInvitees(45);
  alice().pointsEnabled = false;
  const Answer last = send(HttpRequest::get(QStringLiteral("/api/invite/children"))
                               .withQuery({{QStringLiteral("limit"), QStringLiteral("20")},
                                           {QStringLiteral("offset"), QStringLiteral("40")}}));
  EXPECT_EQ(last.json["items"].size(), 5u);
  EXPECT_EQ(last.json["total"], 45);
  EXPECT_EQ(last.json["items"][0]["masked_account"], "u41***@example.com");
  const Json profile = get(QStringLiteral("/api/invite/profile")).json;
  EXPECT_EQ(profile["total_invitees"], 45);
  // The flag arrives as the string "0", not as a JSON boolean.
  EXPECT_EQ(profile["points_enabled"], "0");
}

}  // namespace
}  // namespace devstack
