// The update check against the backend simulator over real HTTPS: the request it sends, the
// verdicts the server decides from the release headers, and every failure giving the
// failed-check result.

#include <gtest/gtest.h>

#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>

#include "platform/async/wait_for.h"
#include "platform/core/json.h"
#include "platform/http/testing/gtest_support.h"
#include "platform/http/testing/https_test_server.h"
#include "platform/http/testing/reserved_loopback_port.h"
#include "services/app_update_check_service.h"
#include "tools/devstack/backend/account_area.h"
#include "tools/devstack/backend/backend_faults.h"
#include "tools/devstack/backend/backend_simulator.h"
#include "tools/devstack/backend/support_area.h"

namespace brisvale {
namespace {

using devstack::SupportArea;
using platform::Json;
using platform::waitForTask;
using platform::testing::TestResponse;
using Status = AppUpdateCheckStatus;
using namespace Qt::Literals::StringLiterals;

// The default release describes build 2026062601 on the channel the simulator knows, so an
// unscripted check answers up to date.
std::shared_ptr<const AppReleaseMetadata> release(const QString& channel = u"windows_full_tunnel_internal"_s) {
  return std::make_shared<AppReleaseMetadata>(u"windows"_s, channel, u"windows-poc-full-20260626"_s, u"2026062601"_s);
}

// Runs each check against one simulator with a support area. A test scripts the answer through the
// area first and then calls check(), which sends the request and waits for its result.
class AppUpdateCheckServiceTest : public ::testing::Test {
 protected:
  AppUpdateCheckServiceTest() {
    platform::testing::failTestOnUnexpectedRequests(sim.server());
    support = &sim.addArea(std::make_unique<SupportArea>());
  }

  // The service is a local object, so the wait has to finish before the return destroys it.
  AppUpdateCheckResult check(std::shared_ptr<const AppReleaseMetadata> metadata = release()) {
    // a new service for every check, as the About screen does
    AppUpdateCheckService service(sim.origin(), sim.clientConfiguration(), std::move(metadata));
    return waitForTask(service.checkForUpdate());
  }

  devstack::BackendSimulator sim;
  // Borrowed: addArea takes over the area and hands back a reference, so the pointer is valid only
  // as long as the simulator.
  SupportArea* support = nullptr;
};

TEST_F(AppUpdateCheckServiceTest, SendsTheReleaseHeadersInOrderAndNothingElseOfOurs) {
  const AppUpdateCheckResult result = check();
  EXPECT_EQ(result.status, Status::upToDate);
  EXPECT_EQ(result.message, u"当前已是最新版本。"_s);
  // The build goes out as the header text "2026062601" and comes back in the result as a number.
  EXPECT_EQ(result.currentBuild, 2026062601);
  ASSERT_EQ(sim.requests().size(), 1);
  const auto& request = sim.requests().front();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.target, "/api/app/update-check");
  // Headers outside this filter, such as Host, belong to the HTTP layer and are ignored.
  // Authorization and Content-Type are let through so that the exact comparison below fails if
  // either is ever sent.
  QList<QByteArray> ours;
  for (const QByteArray& name : request.headerNames()) {
    if (name == "Accept" || name.startsWith("X-") || name == "Authorization" || name == "Content-Type")
      ours.append(name);
  }
  EXPECT_EQ(ours, (QList<QByteArray>{"Accept", "X-Client-Platform", "X-App-Channel", "X-App-Version", "X-App-Build"}));
  EXPECT_EQ(request.header("X-App-Channel"), "windows_full_tunnel_internal");
  EXPECT_EQ(request.header("Accept"), "application/json");
}

// One scripted server state and the verdict expected from it. The arrange step changes the support
// area before the request goes out.
struct VerdictRow {
  const char* name;
  std::function<void(SupportArea&)> arrange;
  Status status;
  bool offersDownload;
};

TEST_F(AppUpdateCheckServiceTest, VerdictsTable) {
  // The checking build is 2026062601 in each row. That is below the scripted version 2026080101,
  // which gives an optional update, and below the minimum 2026070000, which gives a forced one.
  const VerdictRow rows[] = {
      {"newer version", [](SupportArea& s) { s.scriptNewerVersion(u"windows-full-20260801"_s, 2026080101); },
       Status::updateAvailable, true},
      {"below the minimum build", [](SupportArea& s) { s.release().minBuild = 2026070000; }, Status::forceUpdate, true},
      {"expired test build", [](SupportArea& s) { s.scriptExpired(QDateTime::currentDateTimeUtc().addDays(-1)); },
       Status::expired, true},
      {"channel without online check", [](SupportArea& s) { s.release().channels.clear(); }, Status::unsupportedChannel,
       false},
      {"status this build does not know",
       [](SupportArea& s) {
         // A well-formed answer with an unfamiliar status is its own verdict, unknown, and not a
         // failed check.
         s.setUpdateCheckBody(Json{{"status", "beta_only"}, {"message", "仅限测试"}});
       },
       Status::unknown, false},
  };
  for (const VerdictRow& row : rows) {
    SCOPED_TRACE(row.name);
    devstack::BackendSimulator own;  // each row from the defaults
    platform::testing::failTestOnUnexpectedRequests(own.server());
    row.arrange(own.addArea(std::make_unique<SupportArea>()));
    AppUpdateCheckService service(own.origin(), own.clientConfiguration(), release());
    const AppUpdateCheckResult result = waitForTask(service.checkForUpdate());
    EXPECT_EQ(result.status, row.status);
    // A download counts as offered only when the status allows opening the link and a link is
    // present, so the two are tested together.
    EXPECT_EQ(result.canOpenUpdateUrl() && result.hasUpdateUrl(), row.offersDownload);
  }
}

// The same simulator is scripted twice, and each check reads the state set just before it. The
// first answer has no expiry, the second has one.
TEST_F(AppUpdateCheckServiceTest, NewerAndExpiredAnswersCarryTheirFields) {
  support->scriptNewerVersion(u"windows-full-20260801"_s, 2026080101);
  const AppUpdateCheckResult newer = check();
  EXPECT_EQ(newer.latestVersion, u"windows-full-20260801"_s);
  EXPECT_EQ(newer.latestBuild, 2026080101);
  EXPECT_EQ(newer.message, u"发现新版本，请更新后继续使用。"_s);
  EXPECT_EQ(newer.releaseNotes, u"稳定性改进。"_s);
  EXPECT_EQ(newer.expiresAt, std::nullopt);

  const QDateTime at = QDateTime::fromString(u"2026-06-01T00:00:00Z"_s, Qt::ISODate);
  support->scriptExpired(at);
  const AppUpdateCheckResult expired = check();
  EXPECT_EQ(expired.status, Status::expired);
  // The time was given in whole seconds, and the result carries it as text with three fraction
  // digits: 00:00:00Z becomes 00:00:00.000Z.
  EXPECT_EQ(expired.expiresAt, u"2026-06-01T00:00:00.000Z"_s);
  EXPECT_TRUE(expired.message.startsWith(u"测试版本已于"_s));
}

// The rows cover HTTP errors with and without a server message, broken JSON, JSON that is no
// object, a body that is not JSON, a missing body and a dropped connection. All compare equal to
// one fixed result, so no server text or status code from a failure shows through.
TEST_F(AppUpdateCheckServiceTest, EveryFailureGivesTheFailedCheckResult) {
  const QString endpoint = QString::fromLatin1(SupportArea::kUpdateCheck);
  const TestResponse failures[] = {
      devstack::serverError(503),
      devstack::accountError(503, u"err_maintenance"_s, u"维护中"_s),
      devstack::malformedJson(),
      TestResponse::json(200, Json::array({"up_to_date"})),
      TestResponse::text(200, "up_to_date", "text/plain"),
      TestResponse::empty(200),
      TestResponse::json(200, nullptr),
      devstack::closeWithoutAnswer(),
  };
  for (const TestResponse& failure : failures) {
    // Faults left from the row before would otherwise answer this row's check.
    sim.clearFaults();
    sim.failNext(endpoint, failure, 2);
    EXPECT_EQ(check(), AppUpdateCheckResult::unavailableResult());
  }
}

// The port is reserved but nothing answers on it. The connection is refused before any handshake,
// so no TLS configuration is needed.
TEST(AppUpdateCheckServiceNoServerTest, RefusedConnectionGivesTheFailedCheckResult) {
  const platform::testing::ReservedLoopbackPort refused;
  AppUpdateCheckService service(refused.origin(), std::nullopt, release());
  EXPECT_EQ(waitForTask(service.checkForUpdate()), AppUpdateCheckResult::unavailableResult());
}

// Nothing is sent here: the headers are only assembled. The client adds Accept alone to a plain
// GET, so the release headers are not among its defaults.
TEST(AppUpdateCheckServiceNoServerTest, ClientLimits) {
  const auto client = AppUpdateCheckService::buildHttpClient(u"https://api.example"_s);
  const platform::HttpHeaderList headers = client->assembleHeaders(platform::HttpRequest::get(u"/x"_s)).entries();
  EXPECT_EQ(headers, (platform::HttpHeaderList{{"Accept", "application/json"}}));
}

}  // namespace
}  // namespace brisvale
