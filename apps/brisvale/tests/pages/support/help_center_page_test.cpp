// The help centre: the sign-in state's lock icons and hint, the pages its rows open, the mail
// link, the English texts and the questions' expansion across a sign-in change.

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "config/build_settings.h"
#include "pages/login_required_hint.h"
#include "pages/support/help_center_page.h"
#include "platform/state/provider_container.h"
#include "providers/account_providers.h"
#include "support_test_support.h"
#include "widget_finder.h"
#include "widgets/app_icons.h"
#include "widgets/compact_action_group.h"
#include "widgets/compact_faq.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::findByKey;

// 0 signed out, 1 signed in, 2 failed, 3 still loading.
QCoro::Task<bool> signInAnswer(const int* kind, testing::Completer<bool> pending) {
  // The kind is read through the pointer on each call, so a later change of the test's number
  // shows as soon as the provider asks again. The exception is thrown inside the coroutine, so it
  // ends up in the task and reaches whoever awaits it, not the caller that starts it.
  if (*kind == 2) throw std::runtime_error("unreadable");
  if (*kind == 3) {
    // The task stays suspended here until the fixture's destructor completes the answer. The
    // completer is a by-value parameter, so the coroutine keeps its own copy while it waits.
    const bool value = co_await pending.task();
    co_return value;
  }
  co_return *kind == 1;
}

// A test sets `signIn` first and then calls `open()`. A change made after that needs an
// invalidation of the provider before the page sees it.
class HelpCenterPageTest : public ::testing::Test {
 protected:
  // The options go straight to the harness, so a derived fixture can choose the locale before the
  // screen is built.
  explicit HelpCenterPageTest(testing::ScreenHarness::Options options = {}) : screen(options) {}
  // The waits a test leaves open end while the screen is still there.
  ~HelpCenterPageTest() override {
    // Both kinds of waiting call are ended first, then the screen settles so that the resumed code
    // runs now. `signIn` and the completer are declared after `screen` and are therefore destroyed
    // before it.
    helpCenter.failPending();
    signInPending.complete(false);
    screen.settle();
  }

  // Both the sign-in answer and the fake calls are in place before the screen starts and the page
  // is built. The override captures the address of `signIn`, not its value.
  HelpCenterPage* open() {
    screen.container().overrideWith(isLoggedInProvider, [kind = &signIn, pending = signInPending](platform::Ref&) {
      return signInAnswer(kind, pending);
    });
    helpCenter.install(screen);
    screen.start();
    auto* page = new HelpCenterPage(screen.container());
    screen.push(page);
    return page;
  }
  char16_t trailing(HelpCenterPage* page, QStringView key) {
    return findByKey<CompactActionRow>(*page, key)->trailingIcon().glyph();
  }

  testing::ScreenHarness screen;
  testing::FakeHelpCenterSeams helpCenter;
  // Signed in unless a test says otherwise, with the numbers of `signInAnswer`.
  int signIn = 1;
  testing::Completer<bool> signInPending;  // the answer of "still loading"
};

// One `locked` value serves both the lock icons and the hint, because the two are expected to
// appear and vanish together.
struct SignInCase {
  int kind;
  bool locked;
};

class HelpCenterSignInTest : public HelpCenterPageTest, public ::testing::WithParamInterface<SignInCase> {};

TEST_P(HelpCenterSignInTest, LockAndHintOnlyWhenSignedOut) {
  signIn = GetParam().kind;
  HelpCenterPage* page = open();
  const char16_t expected = GetParam().locked ? AppIcons::lock : AppIcons::chevronRight;
  EXPECT_EQ(trailing(page, u"helpCenter.submitTicket"), expected);
  EXPECT_EQ(trailing(page, u"helpCenter.myTickets"), expected);
  // This row needs no account, so its chevron is the control: it must stay the same in all four
  // states.
  EXPECT_EQ(trailing(page, u"helpCenter.announcements"), AppIcons::chevronRight);
  // `isVisibleTo` asks whether the hint would show if the page did, so the result does not depend
  // on the window really being on screen.
  EXPECT_EQ(page->signInHint().isVisibleTo(page), GetParam().locked);
}

// Only a definite "signed out" locks the rows. A failed state (2) and one still loading (3) look
// like signed in (1): chevrons and no hint.
INSTANTIATE_TEST_SUITE_P(States, HelpCenterSignInTest,
                         ::testing::Values(SignInCase{0, true}, SignInCase{1, false}, SignInCase{2, false},
                                           SignInCase{3, false}));

// `key` finds the row to click and `page` is the object name expected on top of the navigator
// afterwards.
struct RowCase {
  const char16_t* key;
  const char16_t* page;
};

class HelpCenterRowsTest : public HelpCenterPageTest, public ::testing::WithParamInterface<RowCase> {};

// Signed out is the stricter state: the two ticket rows show a lock there, yet a click must still
// open their page.
TEST_P(HelpCenterRowsTest, EachRowOpensItsPageAlsoWhenSignedOut) {
  signIn = 0;
  HelpCenterPage* page = open();
  testing::scrollAndClick(findByKey<QWidget>(*page, GetParam().key));
  screen.settle();
  EXPECT_EQ(screen.navigator().top()->objectName(), QString::fromUtf16(GetParam().page));
}

// Two rows share a target: both `submitTicket` and `onlineSupport` lead to the submit-ticket page.
INSTANTIATE_TEST_SUITE_P(Rows, HelpCenterRowsTest,
                         ::testing::Values(RowCase{u"helpCenter.announcements", u"announcementListPage"},
                                           RowCase{u"helpCenter.submitTicket", u"submitTicketPage"},
                                           RowCase{u"helpCenter.onlineSupport", u"submitTicketPage"},
                                           RowCase{u"helpCenter.myTickets", u"myTicketsPage"},
                                           RowCase{u"helpCenter.diagnostics", u"helpDiagnosticsPage"},
                                           RowCase{u"helpCenter.about", u"aboutPage"}));

TEST_F(HelpCenterPageTest, MailSupportOpensAMailLinkOrSaysWhyNot) {
  HelpCenterPage* page = open();
  testing::scrollAndClick(findByKey<QWidget>(*page, u"helpCenter.emailSupport"));
  screen.settle();
  // The whole list is compared, so a second link opened by the same click would fail too.
  EXPECT_EQ(screen.links().opened(), QList<QUrl>{QUrl(u"mailto:"_s + BuildSettings::text(BuildSettings::supportMail))});
  // From here the opener refuses, and the same row must answer with a snack bar.
  screen.links().answer(testing::FakeLinkOpener::Answer::refused);
  testing::scrollAndClick(findByKey<QWidget>(*page, u"helpCenter.emailSupport"));
  screen.settle();
  EXPECT_EQ(screen.overlays().currentSnackBarText(), u"无法打开帮助与支持页面"_s);
}

TEST_F(HelpCenterPageTest, AnOpenQuestionStaysOpenWhenTheSignInStateChanges) {
  HelpCenterPage* page = open();
  // The second question is opened and the first left closed, which tells a kept state from one
  // where all tiles are open or all are closed.
  page->questions().tiles()[1]->setExpanded(true);
  signIn = 0;
  // Changing the number alone tells nobody; the invalidation makes the provider ask `signInAnswer`
  // again.
  screen.container().invalidate(isLoggedInProvider);
  screen.settle();
  // The visible hint proves that the change has reached the page; without it the two checks below
  // would say little.
  EXPECT_TRUE(page->signInHint().isVisibleTo(page));
  EXPECT_TRUE(page->questions().tiles()[1]->isExpanded());
  EXPECT_FALSE(page->questions().tiles()[0]->isExpanded());
}

class HelpCenterEnglishTest : public HelpCenterPageTest {
 protected:
  HelpCenterEnglishTest() : HelpCenterPageTest({.platformLocale = AppLocale(u"en"_s)}) {}
};

TEST_F(HelpCenterEnglishTest, EveryTextIsEnglish) {
  // Signed out, so that the hint's text is on the page and gets checked as well.
  signIn = 0;
  HelpCenterPage* page = open();
  // The answers have to be open to count among the visible texts.
  for (CompactFaqTile* tile : page->questions().tiles()) tile->setExpanded(true);
  screen.settle();
  // The first range covers CJK punctuation, kana and ideographs, the second the full-width forms,
  // such as the comma U+FF0C.
  const QRegularExpression cjk(u"[\\x{3000}-\\x{9fff}\\x{ff00}-\\x{ffef}]"_s);
  const QStringList texts = testing::visibleTexts(*page);
  // The two known texts keep the loop below from passing on an empty list.
  EXPECT_TRUE(texts.contains(u"Help & feedback"_s));
  EXPECT_TRUE(texts.contains(u"Sign in to submit tickets or view your tickets."_s));
  for (const QString& text : texts) EXPECT_FALSE(text.contains(cjk)) << text.toStdString();
  screen.links().answer(testing::FakeLinkOpener::Answer::fails);
  testing::scrollAndClick(findByKey<QWidget>(*page, u"helpCenter.emailSupport"));
  screen.settle();
  EXPECT_EQ(screen.overlays().currentSnackBarText(), u"Could not open help page"_s);
}

}  // namespace
}  // namespace brisvale
