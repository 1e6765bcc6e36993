/*
 * Checks how release metadata is put together from build settings and package information, and
 * which error codes lead to the expiry text. The table cases run one init against a fake package
 * source, then compare the version, the build and the number of requests. The cache test adds
 * object identity before and after init. The process-wide instance is compared with the real build
 * settings, so its expected values are read at run time.
 */
#include "config/app_release_metadata.h"

#include <gtest/gtest.h>

#include "platform/async/wait_for.h"

#include <stdexcept>

#include "config/build_settings.h"

namespace brisvale {
namespace {

// Package information that answers the given values, or fails; counts the requests.
class FakePackageInfo final : public PackageInfoSource {
 public:
  explicit FakePackageInfo(std::optional<PackageInfo> answer) : answer_(std::move(answer)) {}
  QCoro::Task<PackageInfo> read() override {
    // Counted before the failure check, so a failing request counts too.
    ++requests;
    if (!answer_) {
      // The co_return below makes this a coroutine, so the exception is kept in the returned task
      // and reaches whoever awaits it, not the caller of read().
      throw std::runtime_error("no package information");
    }
    co_return *answer_;
  }
  int requests = 0;

 private:
  std::optional<PackageInfo> answer_;
};

struct InitCase {
  const char* name;
  QString versionSetting;
  QString buildSetting;
  std::optional<PackageInfo> package;  // none: the request fails
  QString version;
  QString build;
  // True as soon as one of the two settings is blank after trimming; with both present the source
  // must be left alone.
  bool packageAsked;
};

void PrintTo(const InitCase& c, std::ostream* os) { *os << c.name; }

class ReleaseMetadataInitTest : public ::testing::TestWithParam<InitCase> {};

TEST_P(ReleaseMetadataInitTest, FillsOnlyMissingValues) {
  const InitCase& c = GetParam();
  FakePackageInfo package(c.package);
  // The fake is declared first so that it outlives the cache. The padded platform must come out
  // trimmed.
  AppReleaseMetadataCache cache(
      ReleaseSettings{" windows ", "windows_full_tunnel_internal", c.versionSetting, c.buildSetting}, package);
  platform::waitForTask(cache.init());
  const auto metadata = cache.instance();
  EXPECT_EQ(metadata->platform(), "windows");
  EXPECT_EQ(metadata->channel(), "windows_full_tunnel_internal");
  EXPECT_EQ(metadata->version(), c.version);
  EXPECT_EQ(metadata->build(), c.build);
  EXPECT_EQ(package.requests, c.packageAsked ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReleaseMetadataInitTest,
    ::testing::Values(
        InitCase{"both_settings_present", "windows-poc-full-20260626", "2026062601", PackageInfo{"p", "9.9", "99"},
                 "windows-poc-full-20260626", "2026062601", false},
        InitCase{"settings_are_trimmed", "  v2\t", "\u3000b2 ", PackageInfo{"p", "9.9", "99"}, "v2", "b2", false},
        InitCase{"blank_version_and_failing_package", "   ", "2026062601", std::nullopt, "0.0.0", "2026062601", true},
        InitCase{"both_missing_and_failing_package", "", "", std::nullopt, "0.0.0", "0", true},
        InitCase{"present_build_kept_over_package", "", "2026062601", PackageInfo{"p", "3.1", "999"}, "3.1",
                 "2026062601", true},
        InitCase{"package_values_taken_as_they_come", "v1", " ", PackageInfo{"p", "x", " 77 "}, "v1", " 77 ", true},
        InitCase{"empty_package_values_kept", "", "", PackageInfo{"p", "", ""}, "", "", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReleaseMetadataCacheTest, InstanceIsFreshBeforeInitAndFixedAfter) {
  FakePackageInfo package(PackageInfo{"p", "1.0", "1"});
  AppReleaseMetadataCache cache(ReleaseSettings{"windows", "windows_full_tunnel_internal", " ", "b7"}, package);

  const auto first = cache.instance();
  const auto second = cache.instance();
  // Both pointers are still held here, so the second object cannot reuse the address of the first.
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(*first, *second);
  EXPECT_EQ(first->version(), "0.0.0");  // settings alone, no package asked
  EXPECT_EQ(first->build(), "b7");
  EXPECT_EQ(package.requests, 0);

  platform::waitForTask(cache.init());
  const auto fixed = cache.instance();
  EXPECT_EQ(fixed->version(), "1.0");
  EXPECT_EQ(fixed.get(), cache.instance().get());

  platform::waitForTask(cache.init());  // a second init changes nothing and asks nothing
  EXPECT_EQ(fixed.get(), cache.instance().get());
  EXPECT_EQ(package.requests, 1);
}

TEST(ReleaseMetadataTest, ApiHeadersInOrder) {
  const AppReleaseMetadata metadata("windows", "windows_full_tunnel_internal", "windows-poc-full-20260626",
                                    "2026062601");
  // List comparison depends on position, so reordering the headers fails the test even when their
  // values are right.
  const QList<ApiHeader> expected = {{"X-Client-Platform", "windows"},
                                     {"X-App-Channel", "windows_full_tunnel_internal"},
                                     {"X-App-Version", "windows-poc-full-20260626"},
                                     {"X-App-Build", "2026062601"}};
  EXPECT_EQ(metadata.apiHeaders(), expected);
}

TEST(ReleaseMetadataTest, ProcessInstanceComesFromTheBuildSettings) {
  // This fills process-wide state, which later tests in the same run will find already fixed.
  platform::waitForTask(AppReleaseMetadata::init());
  const auto metadata = AppReleaseMetadata::instance();
  EXPECT_EQ(metadata->version(), BuildSettings::text(BuildSettings::releaseVersion).trimmed());
  EXPECT_EQ(metadata->build(), BuildSettings::text(BuildSettings::buildNumber).trimmed());
  EXPECT_EQ(metadata->platform(), BuildSettings::text(BuildSettings::platform));
  EXPECT_EQ(metadata.get(), AppReleaseMetadata::instance().get());
}

TEST(BuildSettingsTest, EmptySaltSettingMeansTheBuiltInDefault) {
  const QString configured = QStringLiteral(BRISVALE_TEST_CONFIGURED_SALT);
  EXPECT_EQ(BuildSettings::text(BuildSettings::diagHashSalt),
            configured.isEmpty() ? QStringLiteral("morvash-probe-ledger-x9z") : configured);
}

TEST(AppVersionGateTest, OnlyTheThreeExactCodesGiveTheExpiryText) {
  const QString expiry = QStringLiteral("当前测试版本已过期，请安装新版后继续使用。");
  for (const char* code : {"err_app_version_expired", "err_app_version_too_old", "err_app_version_missing"}) {
    EXPECT_EQ(userMessageForAppVersionGateError(QString::fromLatin1(code)), expiry) << code;
  }
  // Each near miss guards against a looser comparison: ignoring case, accepting a prefix, trimming
  // a trailing space, or matching empty text.
  for (const char* code : {"ERR_APP_VERSION_TOO_OLD", "err_app_version", "err_app_version_too_old ", ""}) {
    EXPECT_EQ(userMessageForAppVersionGateError(QString::fromLatin1(code)), std::nullopt) << code;
  }
  EXPECT_EQ(userMessageForAppVersionGateError(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace brisvale
