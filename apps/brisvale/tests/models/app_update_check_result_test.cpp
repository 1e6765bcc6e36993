// The update-check verdict read from an answer: status selection, messages, lenient integers,
// trimmed texts, the download button's conditions and the friendly expiry date.

#include <gtest/gtest.h>

#include <optional>

#include "fixed_zone.h"
#include "models/app_update_check_result.h"

namespace brisvale {
namespace {

using platform::Json;
using Status = AppUpdateCheckStatus;
using namespace Qt::Literals::StringLiterals;

// The message is the one shown in the end, which may be the server's or the default text for the
// status.
struct StatusRow {
  const char* json;
  Status status;
  QString message;
};

// The status is trimmed and read in any case, and a missing, null or blank message gives way to
// the default of its status. An unknown status keeps its own default even when the server sends a
// message. "unavailable" is not taken from a server: it reads as unknown, like a number, a blank
// or an answer that is no object.
TEST(AppUpdateCheckResultTest, StatusAndMessageTable) {
  const StatusRow rows[] = {
      {R"({"status": "  UP_TO_DATE  "})", Status::upToDate, u"当前已是最新版本。"_s},
      {R"({"status": "update_available", "message": "  新版 2.0  "})", Status::updateAvailable, u"新版 2.0"_s},
      {R"({"status": "force_update"})", Status::forceUpdate, u"当前版本过旧，请更新后继续使用。"_s},
      {R"({"status": "force_update", "message": "   "})", Status::forceUpdate, u"当前版本过旧，请更新后继续使用。"_s},
      {R"({"status": "expired", "message": null})", Status::expired, u"当前测试版本已过期，请安装新版后继续使用。"_s},
      {R"({"status": "unsupported_channel"})", Status::unsupportedChannel, u"当前渠道暂不支持在线检查更新。"_s},
      {R"({"status": "unknown", "message": "服务器的话"})", Status::unknown, u"暂时无法判断版本状态"_s},
      {R"({"status": "unavailable"})", Status::unknown, u"暂时无法判断版本状态"_s},
      {R"({"status": "  "})", Status::unknown, u"暂时无法判断版本状态"_s},
      {R"({"status": 3, "message": "x"})", Status::unknown, u"暂时无法判断版本状态"_s},
      {R"({"message": "没有状态"})", Status::unknown, u"暂时无法判断版本状态"_s},
      {R"([1, 2])", Status::unknown, u"暂时无法判断版本状态"_s},
  };
  for (const StatusRow& row : rows) {
    SCOPED_TRACE(row.json);
    const AppUpdateCheckResult result = AppUpdateCheckResult::fromJson(Json::parse(row.json));
    EXPECT_EQ(result.status, row.status);
    EXPECT_EQ(result.message, row.message);
  }
  // A missing status gives no value here; it is fromJson that turns this into unknown.
  EXPECT_EQ(appUpdateCheckStatusFromApi(std::nullopt), std::nullopt);
  EXPECT_EQ(appUpdateCheckStatusFromApi(u"Expired"_s), Status::expired);
}

// A status the client does not know must not cost the other fields: they are read and trimmed as
// usual, and a build number may come as a number or as digits in a text.
TEST(AppUpdateCheckResultTest, FieldsAreReadLenientlyAndKeptForUnknownStatus) {
  const AppUpdateCheckResult result = AppUpdateCheckResult::fromJson(Json::parse(R"({
      "status": "something_new", "current_build": 2026062601, "current_version": "  v1  ",
      "min_build": "2026010100", "latest_build": 42.5, "latest_version": "",
      "expires_at": " 2026-07-01T00:00:00Z ", "release_notes": "修复", "update_url": "https://x.example/d",
      "force_update": true})"));
  EXPECT_EQ(result.status, Status::unknown);
  EXPECT_TRUE(result.isUnknownStatus());
  EXPECT_EQ(result.currentBuild, 2026062601);
  EXPECT_EQ(result.currentVersion, u"v1"_s);
  EXPECT_EQ(result.minBuild, 2026010100);
  EXPECT_EQ(result.latestBuild, std::nullopt);  // a fraction is no build number
  // An empty text counts as absent.
  EXPECT_EQ(result.latestVersion, std::nullopt);
  EXPECT_EQ(result.expiresAt, u"2026-07-01T00:00:00Z"_s);
  EXPECT_EQ(result.releaseNotes, u"修复"_s);
  EXPECT_FALSE(result.canOpenUpdateUrl());  // force_update's flag plays no part
  EXPECT_EQ(AppUpdateCheckResult::fromJson(Json::parse(R"({"latest_build": "42"})")).latestBuild, 42);
}

TEST(AppUpdateCheckResultTest, UnavailableResultCarriesOnlyItsMessage) {
  const AppUpdateCheckResult failed = AppUpdateCheckResult::unavailableResult();
  EXPECT_TRUE(failed.isServiceUnavailable());
  EXPECT_EQ(failed.message, u"暂时无法检查更新，请稍后重试"_s);
  // A default result with just the message set must equal it, so the default status is the
  // unavailable one and a new field needs a default that fits this.
  AppUpdateCheckResult bare;
  bare.message = failed.message;
  EXPECT_EQ(failed, bare);
}

// The two answers are independent: canOpen follows from the status alone and hasUrl from the
// address alone.
struct ButtonRow {
  Status status;
  std::optional<QString> url;
  bool canOpen;
  bool hasUrl;
};

TEST(AppUpdateCheckResultTest, DownloadButtonConditions) {
  const ButtonRow rows[] = {
      {Status::expired, std::nullopt, true, false},
      {Status::updateAvailable, u"https://downloads.example/setup.exe"_s, true, true},
      {Status::forceUpdate, u"  https://downloads.example/  "_s, true, true},
      {Status::upToDate, u"https://downloads.example/"_s, false, true},
      {Status::unknown, std::nullopt, false, false},
      {Status::unavailable, std::nullopt, false, false},
      // only https download pages are offered
      {Status::updateAvailable, u"http://downloads.example/setup.exe"_s, true, false},
      {Status::updateAvailable, u"ftp://downloads.example/"_s, true, false},
      {Status::updateAvailable, u"https://"_s, true, false},
      {Status::updateAvailable, u"   "_s, true, false},
  };
  for (const ButtonRow& row : rows) {
    SCOPED_TRACE(row.url.value_or(u"(none)"_s).toStdString());
    AppUpdateCheckResult result;
    result.status = row.status;
    result.updateUrl = row.url;
    EXPECT_EQ(result.canOpenUpdateUrl(), row.canOpen);
    EXPECT_EQ(result.hasUpdateUrl(), row.hasUrl);
  }
}

TEST(AppUpdateCheckResultTest, FriendlyExpiryInLocalTime) {
  // In a POSIX zone text the sign is reversed, so "CST-8" is eight hours ahead of UTC. Fixing the
  // zone keeps the expected days the same on every machine.
  const testing::FixedZone zone("CST-8");  // UTC+8
  // 16:00 UTC is midnight of 1 July in this zone, and one second earlier is still 30 June, so the
  // day is taken after the change to local time.
  EXPECT_EQ(AppUpdateCheckResult::formatExpiresAtFriendly(u"2026-06-30T16:00:00Z"_s), u"2026年7月1日"_s);
  EXPECT_EQ(AppUpdateCheckResult::formatExpiresAtFriendly(u"2026-06-30T15:59:59Z"_s), u"2026年6月30日"_s);
  // Its offset equals the zone's, so the local day is the one written.
  EXPECT_EQ(AppUpdateCheckResult::formatExpiresAtFriendly(u"2026-12-09T10:00:00+08:00"_s), u"2026年12月9日"_s);
  EXPECT_EQ(AppUpdateCheckResult::formatExpiresAtFriendly(u"2026-07-01"_s), u"2026年7月1日"_s);
  // No expiry and a blank one both give an empty text, while text that is no date is shown as it
  // came.
  EXPECT_EQ(AppUpdateCheckResult::formatExpiresAtFriendly(std::nullopt), QString());
  EXPECT_EQ(AppUpdateCheckResult::formatExpiresAtFriendly(u"  "_s), QString());
  EXPECT_EQ(AppUpdateCheckResult::formatExpiresAtFriendly(u"next summer"_s), u"next summer"_s);
}

}  // namespace
}  // namespace brisvale
