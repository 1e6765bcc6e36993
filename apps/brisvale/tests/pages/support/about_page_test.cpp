// The About screen: the update states against the backend simulator over HTTPS, a check in
// progress and one that ends after the screen closed, every link through the fake opener,
// copying the application facts and the way to account deletion.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "config/app_release_metadata.h"
#include "config/build_settings.h"
#include "pages/legal_compliance_entries.h"
#include "pages/support/about_page.h"
#include "pages/support/about_update_check.h"
#include "platform/state/provider_container.h"
#include "providers/account_providers.h"
#include "screen_harness.h"
#include "services/app_update_check_service.h"
#include "support_test_support.h"
#include "tools/devstack/backend/backend_faults.h"
#include "widget_finder.h"
#include "widgets/app_icons.h"
#include "widgets/compact_action_group.h"
#include "widgets/elided_label.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"
#include "widgets/variant_button.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::findByKey;

// Drives a real AboutPage in a screen harness, with its outside inputs replaced through container
// overrides, the constructor or the fake link opener. The fixture holds back the package facts,
// and derived fixtures also hold back update checks or a sign-in answer, so the test decides when
// a value arrives. Overrides go in before open(), which starts the harness and pushes the page.
// Tests then click by object name, let the event loop settle and read labels, snack bars,
// clipboard or navigator. Fixture destructors complete what is still held and settle again, so
// that waiting coroutines end before the members go.
const auto kRelease = std::make_shared<const AppReleaseMetadata>(u"windows"_s, u"windows_full_tunnel_internal"_s,
                                                                 u"windows-poc-full-20260626"_s, u"2026062601"_s);

// A missing label and a hidden one both give an empty string, so comparing with QString() means
// that nothing is shown under that name. Visibility is judged relative to the page, not by whether
// the window is on screen.
QString shownLabel(const QWidget& page, const QString& name) {
  const auto* label = page.findChild<ElidedLabel*>(name);
  return label != nullptr && label->isVisibleTo(&page) ? label->text() : QString();
}

// A package source the test answers by hand.
class HeldPackageInfo final : public PackageInfoSource {
 public:
  // Stays pending until a test or the fixture's destructor completes the answer, so the page can
  // be examined while its package name is still unknown.
  QCoro::Task<PackageInfo> read() override { return answer.task(); }
  testing::Completer<PackageInfo> answer;
};

// The by-value parameters and the local service live in the coroutine frame, so they last until
// the awaited check ends, although the lambda that starts it has long returned.
QCoro::Task<AppUpdateCheckResult> checkAt(QString origin, QSslConfiguration tls) {
  AppUpdateCheckService service(origin, tls, kRelease);
  AppUpdateCheckResult result = co_await service.checkForUpdate();
  co_return result;
}

class AboutPageTest : public ::testing::Test {
 protected:
  explicit AboutPageTest(testing::ScreenHarness::Options options = {}) : screen(options) {}
  // Ends a package read that is still waiting and runs its continuation while screen, backend and
  // package all exist; they are destroyed only after this body. A test that has already answered
  // completes a second time here, so the completer has to accept that.
  ~AboutPageTest() override {
    package.answer.complete(PackageInfo{});
    screen.settle();
  }

  AboutPage* open() {
    screen.start();
    auto* page = new AboutPage(screen.container(), package);
    screen.push(page);
    return page;
  }
  // Copies the origin and TLS configuration into the lambda now, so a check started by a later
  // click needs nothing from this call.
  void useSimulator() {
    screen.container().overrideWithValue(
        aboutUpdateCheckProvider,
        AboutUpdateCheck(
            [origin = backend.sim.origin(), tls = backend.sim.clientConfiguration()] { return checkAt(origin, tls); }));
  }
  // The wait is meaningful only because the click has already made isChecking() true; otherwise
  // the condition would hold before the check began. The simulator answers over a connection, so
  // the end is awaited by condition, not by settle() alone.
  void check(AboutPage* page) {
    testing::scrollAndClick(findByKey<VariantButton>(*page, u"about.checkUpdate"));
    ASSERT_TRUE(screen.settleUntil([page] { return !page->isChecking(); }, u"the update check to end"_s));
  }
  bool updateButtonShown(AboutPage* page) {
    return findByKey<VariantButton>(*page, u"about.openUpdate")->isVisibleTo(page);
  }

  testing::ScreenHarness screen;
  testing::SupportBackend backend;
  HeldPackageInfo package;
};

// With nothing scripted, the simulator reports the build as current.
TEST_F(AboutPageTest, UpToDate) {
  useSimulator();
  AboutPage* page = open();
  check(page);
  EXPECT_EQ(shownLabel(*page, u"about.updateHeadline"_s), u"当前已是最新版本"_s);
  EXPECT_FALSE(updateButtonShown(page));
}

TEST_F(AboutPageTest, ANewerVersionOffersItsDownloadPage) {
  // The scripted build 2026070101 is higher than the 2026062601 in kRelease. The label below joins
  // both scripted values as version (build).
  backend.support->scriptNewerVersion(u"windows-poc-full-20260701"_s, 2026070101);
  useSimulator();
  AboutPage* page = open();
  check(page);
  EXPECT_EQ(shownLabel(*page, u"about.updateHeadline"_s), u"发现新版本"_s);
  EXPECT_EQ(shownLabel(*page, u"about.latestVersion"_s), u"最新版本：windows-poc-full-20260701 (2026070101)"_s);
  EXPECT_EQ(shownLabel(*page, u"about.releaseNotes"_s), u"稳定性改进。"_s);
  ASSERT_TRUE(updateButtonShown(page));
  testing::scrollAndClick(findByKey<VariantButton>(*page, u"about.openUpdate"));
  screen.settle();
  EXPECT_EQ(screen.links().opened(), QList<QUrl>{QUrl(u"https://downloads.tarnwick.example/windows/latest"_s)});
}

TEST_F(AboutPageTest, AnExpiredBuildShowsTheServersMessageAndTheExpiry) {
  // 03:00 UTC falls on 2 January at offsets from -3 to +14 hours, so the expected date is the same
  // across those time zones.
  backend.support->scriptExpired(QDateTime(QDate(2026, 1, 2), QTime(3, 0), Qt::UTC));
  useSimulator();
  AboutPage* page = open();
  check(page);
  EXPECT_EQ(shownLabel(*page, u"about.updateHeadline"_s), u"当前测试版本已过期，请安装新版后继续使用"_s);
  EXPECT_TRUE(shownLabel(*page, u"about.updateMessage"_s).startsWith(u"测试版本已于"_s));
  EXPECT_EQ(shownLabel(*page, u"about.expiry"_s), u"过期时间：2026年1月2日"_s);
  EXPECT_TRUE(updateButtonShown(page));
}

TEST_F(AboutPageTest, AFailingCheckSaysSo) {
  // Queued before the click, so the check's request is the one that receives the 503. The page
  // then shows the same headline as for an unavailable result.
  backend.sim.failNext(devstack::SupportArea::kUpdateCheck, devstack::serverError(503));
  useSimulator();
  AboutPage* page = open();
  check(page);
  EXPECT_EQ(shownLabel(*page, u"about.updateHeadline"_s), u"暂时无法检查更新，请稍后重试"_s);
  EXPECT_FALSE(updateButtonShown(page));
}

// Every started check appends a completer, so checks[0] answers the first one and the list's size
// counts how many were started.
class HeldCheckTest : public AboutPageTest {
 protected:
  HeldCheckTest() {
    screen.container().overrideWithValue(aboutUpdateCheckProvider,
                                         AboutUpdateCheck([this] { return checks.emplace_back().task(); }));
  }
  // Runs before checks is destroyed and before the base destructor, so a pending check resumes
  // while the list and the harness still exist. Entries the test has answered are completed again
  // here.
  ~HeldCheckTest() override {
    for (testing::Completer<AppUpdateCheckResult>& check : checks)
      check.complete(AppUpdateCheckResult::unavailableResult());
    screen.settle();
  }
  QList<testing::Completer<AppUpdateCheckResult>> checks;
};

// Two checks are started: the first ends as up to date, the second is left pending while the
// button and the headline are examined, then ends as unavailable.
TEST_F(HeldCheckTest, WhileCheckingTheButtonWaitsAndTheOldResultIsGone) {
  AboutPage* page = open();
  auto* button = findByKey<VariantButton>(*page, u"about.checkUpdate");
  testing::scrollAndClick(button);
  checks[0].complete(AppUpdateCheckResult::fromJson(platform::parseJson(R"({"status":"up_to_date"})")));
  screen.settle();
  testing::scrollAndClick(button);
  screen.settle();
  EXPECT_EQ(button->text(), u"检查中…"_s);
  EXPECT_FALSE(button->isEnabled());
  // The first answer had put a headline here, so an empty string shows that starting a new check
  // removes the old result.
  EXPECT_EQ(shownLabel(*page, u"about.updateHeadline"_s), QString());
  // Clicking the disabled button must not start another check, so the count stays at 2.
  testing::scrollAndClick(button);
  EXPECT_EQ(checks.size(), 2);
  checks[1].complete(AppUpdateCheckResult::unavailableResult());
  screen.settle();
  EXPECT_EQ(button->text(), u"检查更新"_s);
  EXPECT_TRUE(button->isEnabled());
  EXPECT_EQ(shownLabel(*page, u"about.updateHeadline"_s), u"暂时无法检查更新，请稍后重试"_s);
}

// The page is popped while checks[0] is pending, so the late answer resumes a check whose screen
// has closed. The depth must stay at 1, the level below the pushed page.
TEST_F(HeldCheckTest, ACheckThatEndsAfterTheScreenClosedChangesNothing) {
  AboutPage* page = open();
  testing::scrollAndClick(findByKey<VariantButton>(*page, u"about.checkUpdate"));
  screen.navigator().pop();
  screen.settle();
  checks[0].complete(AppUpdateCheckResult::unavailableResult());
  screen.settle();
  EXPECT_EQ(screen.navigator().depth(), 1);
}

// One link row: the object name to click, the address the opener must receive and the snack bar
// text for a refused opening.
struct LinkCase {
  const char16_t* key;
  QString url;
  const char16_t* failure;
};

class AboutLinksTest : public AboutPageTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(AboutLinksTest, OpensItsAddressOrSaysWhyNot) {
  const LinkCase& c = GetParam();
  AboutPage* page = open();
  testing::scrollAndClick(findByKey<QWidget>(*page, c.key));
  screen.settle();
  // Compared before the second click, so the list can hold only the first attempt.
  EXPECT_EQ(screen.links().opened(), QList<QUrl>{QUrl(c.url)});
  screen.links().answer(testing::FakeLinkOpener::Answer::refused);
  testing::scrollAndClick(findByKey<QWidget>(*page, c.key));
  screen.settle();
  EXPECT_EQ(screen.overlays().currentSnackBarText(), QString::fromUtf16(c.failure));
}

// Read from the build settings, so the expected mailto: address follows the configured one.
const QString kMail = BuildSettings::text(BuildSettings::supportMail);

INSTANTIATE_TEST_SUITE_P(
    Rows, AboutLinksTest,
    ::testing::Values(
        LinkCase{u"about.privacy", LegalComplianceEntries::legalAddress(u"/privacy"_s), u"无法打开隐私政策页面"},
        LinkCase{u"about.terms", LegalComplianceEntries::legalAddress(u"/terms"_s), u"无法打开服务条款页面"},
        LinkCase{u"about.support", LegalComplianceEntries::legalAddress(u"/support"_s), u"无法打开帮助与支持页面"},
        LinkCase{u"about.website", LegalComplianceEntries::legalAddress(QString()), u"无法打开官方网站"},
        LinkCase{u"about.mail", u"mailto:"_s + kMail, u"无法打开邮件应用"}));

TEST_F(AboutPageTest, CopiesTheFactsWithTheIdentifierUntilThePackageAnswers) {
  AboutPage* page = open();
  testing::scrollAndClick(findByKey<QWidget>(*page, u"about.copyInfo"));
  screen.settle();
  const QStringList lines = QGuiApplication::clipboard()->text().split(u'\n');
  // Stops the test before lines[4] and lines[6] are read from a list that may be too short.
  ASSERT_EQ(lines.size(), 7);
  // The package source has not answered yet, so the name from the build settings is copied.
  EXPECT_EQ(lines[4], u"packageName: "_s + BuildSettings::text(BuildSettings::packageName));
  // The expected time is a constant, so the page has to take it from the harness's clock and not
  // from the system's.
  EXPECT_EQ(lines[6], u"capturedAt: 2026-06-26T08:00:00.000Z"_s);
  EXPECT_EQ(screen.overlays().currentSnackBarText(), u"应用信息已复制"_s);

  package.answer.complete(PackageInfo{u"com.example.installed"_s, u"v"_s, u"1"_s});
  screen.settle();
  EXPECT_EQ(page->packageName(), u"com.example.installed"_s);
  screen.overlays().clearSnackBars();  // it covers the row
  testing::scrollAndClick(findByKey<QWidget>(*page, u"about.copyInfo"));
  screen.settle();
  // The newlines on both sides make this match a whole line, so the installed name must have
  // replaced the configured one.
  EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(u"\npackageName: com.example.installed\n"_s));
}

TEST_F(AboutPageTest, TheDeletionRowHasTheWarningOrangeIcon) {
  AboutPage* page = open();
  EXPECT_EQ(findByKey<CompactActionRow>(*page, u"about.accountDeletion")->leadingIcon().colour(),
            QColor::fromRgba(0xFFFFB347));
}

TEST_F(AboutPageTest, DiagnosticsOpensTheHelpDiagnosticsScreen) {
  AboutPage* page = open();
  testing::scrollAndClick(findByKey<QWidget>(*page, u"about.diagnostics"));
  screen.settle();
  EXPECT_EQ(screen.navigator().top()->objectName(), u"helpDiagnosticsPage"_s);
}

// Since this is a coroutine, the throw for kind 2 ends up in the returned task and not in the
// caller. Kind 3 waits for the completer; kinds 0 and 1 finish at once with false and true.
QCoro::Task<bool> signInAnswer(int kind, testing::Completer<bool> pending) {
  if (kind == 2) throw std::runtime_error("unreadable");
  if (kind == 3) {
    const bool value = co_await pending.task();
    co_return value;
  }
  co_return kind == 1;
}

class AccountDeletionTest : public AboutPageTest, public ::testing::WithParamInterface<int> {
 protected:
  // The provider holds a copy of signInPending, so completing the original here relies on copies
  // sharing one answer. It ends the sign-in state left loading by kind 3.
  ~AccountDeletionTest() override {
    signInPending.complete(false);
    screen.settle();
  }
  testing::Completer<bool> signInPending;  // the answer of "still loading"
};

// Only a known "signed in" opens the deletion page. A failed or still loading state is treated
// like signed out: the page stays on top and the snack bar asks for sign-in.
TEST_P(AccountDeletionTest, OnlyASignedInUserReachesIt) {
  const int kind = GetParam();  // 0 signed out, 1 signed in, 2 failed, 3 still loading
  screen.container().overrideWith(
      isLoggedInProvider, [kind, pending = signInPending](platform::Ref&) { return signInAnswer(kind, pending); });
  AboutPage* page = open();
  testing::scrollAndClick(findByKey<QWidget>(*page, u"about.accountDeletion"));
  screen.settle();
  if (kind == 1) {
    EXPECT_EQ(screen.navigator().top()->objectName(), u"accountDeletionPage"_s);
  } else {
    EXPECT_EQ(screen.navigator().top(), page);
    EXPECT_EQ(screen.overlays().currentSnackBarText(), u"请先登录后再申请删除账号"_s);
  }
}

INSTANTIATE_TEST_SUITE_P(SignInStates, AccountDeletionTest, ::testing::Values(0, 1, 2, 3));

class AboutPageEnglishTest : public AboutPageTest {
 protected:
  AboutPageEnglishTest() : AboutPageTest({.platformLocale = AppLocale(u"en"_s)}) {}
};

TEST_F(AboutPageEnglishTest, TheBilingualPartsFollowTheLanguage) {
  screen.container().overrideWithValue(
      aboutUpdateCheckProvider, AboutUpdateCheck([]() -> QCoro::Task<AppUpdateCheckResult> {
        co_return AppUpdateCheckResult::fromJson(platform::parseJson(
            R"({"status":"force_update","update_url":"https://downloads.tarnwick.example/windows/latest"})"));
      }));
  // Kind 0 returns before the completer is used, so an empty one is enough.
  screen.container().overrideWith(isLoggedInProvider, [](platform::Ref&) { return signInAnswer(0, {}); });
  AboutPage* page = open();
  testing::scrollAndClick(findByKey<VariantButton>(*page, u"about.checkUpdate"));
  screen.settle();
  EXPECT_EQ(shownLabel(*page, u"about.updateHeadline"_s), u"This version is too old. Update to continue."_s);
  screen.links().answer(testing::FakeLinkOpener::Answer::fails);
  testing::scrollAndClick(findByKey<VariantButton>(*page, u"about.openUpdate"));
  screen.settle();
  EXPECT_EQ(screen.overlays().currentSnackBarText(), u"Could not open update page. Try again later."_s);
  // Clearing between the steps also ensures that the next text compared comes from the click just
  // before it.
  screen.overlays().clearSnackBars();
  testing::scrollAndClick(findByKey<QWidget>(*page, u"about.copyInfo"));
  screen.settle();
  EXPECT_EQ(screen.overlays().currentSnackBarText(), u"App info copied"_s);
  screen.overlays().clearSnackBars();
  testing::scrollAndClick(findByKey<QWidget>(*page, u"about.accountDeletion"));
  screen.settle();
  EXPECT_EQ(screen.overlays().currentSnackBarText(), u"Sign in before requesting account deletion"_s);
  // No second check is started: the headline of the result already shown has to change with the
  // language.
  screen.chooseLanguage(u"zh"_s);
  EXPECT_EQ(shownLabel(*page, u"about.updateHeadline"_s), u"当前版本过旧，请更新后继续使用"_s);
}

}  // namespace
}  // namespace brisvale
