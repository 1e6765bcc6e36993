// The About screen's pure parts: the update result as the real parser reads the answer, the
// headlines in both languages and the copied application facts.

#include <gtest/gtest.h>

#include "pages/support/about_view.h"
#include "qt_printers.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;

// Checks the functions behind the About screen without building a page. Server answers are written
// as JSON and go through AppUpdateCheckResult::fromJson before updateResultView() turns them into
// texts, so parser and view rules are tested together. The headline and the copied facts are
// tested by direct calls with fixed inputs.
struct UpdateCase {
  const char* name;
  const char* answer;
  // The values are given in the order headline, message, latest version, release notes, expiry and
  // update address. Trailing ones left out of a case are expected to be empty.
  UpdateResultView expected;
};

class UpdateResultViewTest : public ::testing::TestWithParam<UpdateCase> {};

TEST_P(UpdateResultViewTest, ShowsWhatTheStatusAllows) {
  const UpdateCase& c = GetParam();
  // The second argument selects Chinese; updateHeadline() below takes the same flag, with false
  // for English.
  EXPECT_EQ(updateResultView(AppUpdateCheckResult::fromJson(platform::parseJson(c.answer)), true), c.expected);
}

// A missing half of the version line becomes a dash, as in "— (42)" or "v2 (—)", and the line
// disappears when both are missing. An update address is dropped for an up-to-date or unknown
// status and when it uses plain http. A forced update without a message gets a default one, an
// expiry that is no date is shown as received, and an unknown status keeps nothing but its
// headline.
INSTANTIATE_TEST_SUITE_P(
    Answers, UpdateResultViewTest,
    ::testing::Values(
        UpdateCase{"UpToDateWithAnAddress",
                   R"({"status":"up_to_date","update_url":"https://downloads.tarnwick.example/windows/latest"})",
                   {u"当前已是最新版本"_s}},
        UpdateCase{"AvailableWithoutVersionOrBuild", R"({"status":"update_available"})", {u"发现新版本"_s}},
        UpdateCase{"AvailableWithOnlyTheBuild",
                   R"({"status":"update_available","latest_build":42})",
                   {u"发现新版本"_s, std::nullopt, u"最新版本：— (42)"_s}},
        UpdateCase{"AvailableWithNotesAndAnAddress",
                   R"({"status":"update_available","latest_version":"v2","latest_build":7,)"
                   R"("release_notes":"<b>修复</b>","update_url":"https://downloads.tarnwick.example/windows/latest"})",
                   {u"发现新版本"_s, std::nullopt, u"最新版本：v2 (7)"_s, u"<b>修复</b>"_s, std::nullopt,
                    u"https://downloads.tarnwick.example/windows/latest"_s}},
        UpdateCase{"AvailableOverPlainHttp",
                   R"({"status":"update_available","latest_version":"v2","update_url":"http://downloads.example/x"})",
                   {u"发现新版本"_s, std::nullopt, u"最新版本：v2 (—)"_s}},
        UpdateCase{"ForceUpdateWithoutMessage",
                   R"({"status":"force_update"})",
                   {u"当前版本过旧，请更新后继续使用"_s, u"当前版本过旧，请更新后继续使用。"_s}},
        UpdateCase{"ExpiredWithATextThatIsNoDate",
                   R"({"status":"expired","message":"已过期","expires_at":"next week"})",
                   {u"当前测试版本已过期，请安装新版后继续使用"_s, u"已过期"_s, std::nullopt, std::nullopt,
                    u"过期时间：next week"_s}},
        UpdateCase{"UnknownStatusWithEverything",
                   R"({"status":"beta","message":"说明","update_url":"https://downloads.tarnwick.example/x",)"
                   R"("latest_version":"v9","release_notes":"n"})",
                   {u"暂时无法判断版本状态"_s}}),
    [](const auto& info) { return std::string(info.param.name); });

// English is checked for all seven statuses listed here. Chinese is checked only for the two whose
// headlines do not occur in the table of answers above.
TEST(UpdateHeadlineTest, BothLanguages) {
  const std::pair<AppUpdateCheckStatus, const char16_t*> english[] = {
      {AppUpdateCheckStatus::upToDate, u"You're on the latest version"},
      {AppUpdateCheckStatus::updateAvailable, u"Update available"},
      {AppUpdateCheckStatus::forceUpdate, u"This version is too old. Update to continue."},
      {AppUpdateCheckStatus::expired, u"This beta build has expired. Install a newer version."},
      {AppUpdateCheckStatus::unsupportedChannel, u"This channel does not support online update checks"},
      {AppUpdateCheckStatus::unknown, u"Could not determine version status"},
      {AppUpdateCheckStatus::unavailable, u"Could not check for updates. Try again later."}};
  for (const auto& [status, text] : english) EXPECT_EQ(updateHeadline(status, false), QString::fromUtf16(text));
  EXPECT_EQ(updateHeadline(AppUpdateCheckStatus::unsupportedChannel, true), u"当前渠道暂不支持在线检查更新"_s);
  EXPECT_EQ(updateHeadline(AppUpdateCheckStatus::unavailable, true), u"暂时无法检查更新，请稍后重试"_s);
}

// The time is converted to UTC: 16:00:00.12 at +08:00 becomes 08:00:00.120Z, with the fraction
// filled up to three digits.
TEST(AboutCopyPayloadTest, SevenLinesWithMicrosecondsOnlyWhenNotZero) {
  const QString expected =
      u"App: Orvanta-tarnwick\nversionName: windows-poc-full-20260626\nbuildNumber: 2026062601\n"
      u"buildType: Release\npackageName: com.example.app\ndeviceOS: Windows\ncapturedAt: 2026-06-26T08:00:00.120Z"_s;
  EXPECT_EQ(formatAboutCopyPayload(u"windows-poc-full-20260626"_s, u"2026062601"_s, u"com.example.app"_s,
                                   *platform::parseIso(u"2026-06-26T16:00:00.12+08:00")),
            expected);
  // The 456 microseconds after the 123 milliseconds are not zero, so six digits are written. The
  // payload ends with this line, without a newline.
  EXPECT_TRUE(formatAboutCopyPayload(u"v"_s, u"1"_s, u"p"_s, *platform::parseIso(u"2026-06-26T08:00:00.123456Z"))
                  .endsWith(u"\ncapturedAt: 2026-06-26T08:00:00.123456Z"_s));
}

}  // namespace
}  // namespace brisvale
