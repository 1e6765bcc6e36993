// The announcements screen against the backend simulator over HTTPS (cards, empty, error and
// retry) and with held answers (markup, superseded loads, closing while loading).

#include <gtest/gtest.h>

#include "pages/support/announcement_list_page.h"
#include "support_test_support.h"
#include "tools/devstack/backend/backend_faults.h"
#include "widget_finder.h"
#include "widgets/elided_label.h"
#include "widgets/load_state_body.h"
#include "widgets/navigator.h"
#include "widgets/progress_indicator.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/variant_button.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::findByKey;

// Tests AnnouncementListPage with two fixtures. One sends its loads to the backend simulator and
// waits until the body leaves progress mode; the other keeps the answers in a list, so a test can
// finish loads late, out of order or with a failure. Opening the page starts the first load, so
// answers, faults and seams are set up before that. Results are read from the body's mode, its
// error text and the cards.
QStringList titles(const AnnouncementListPage& page) {
  QStringList texts;
  for (const QWidget* card : page.cards()) {
    texts.append(card->findChild<ElidedLabel*>(u"announcement.title"_s)->text());
  }
  return texts;
}

// Compares whole texts, so a label that merely contains the word does not count.
bool pillShown(const QWidget& card, const QString& label) { return testing::visibleTexts(card).contains(label); }

class AnnouncementListPageSimulatorTest : public ::testing::Test {
 protected:
  AnnouncementListPage* open() {
    backend.install(screen, false);
    screen.start();
    auto* page = new AnnouncementListPage(screen.container());
    screen.push(page);
    return page;
  }
  ::testing::AssertionResult loaded(AnnouncementListPage* page) {
    // Progress is the mode while a load runs; content, empty and error all end the wait, so the
    // caller still has to check which one was reached.
    return screen.settleUntil([page] { return page->body().mode() != LoadBodyMode::progress; }, u"the load to end"_s);
  }

  testing::ScreenHarness screen;
  testing::SupportBackend backend;
};

TEST_F(AnnouncementListPageSimulatorTest, ShowsTheCardsInTheOrderReceived) {
  AnnouncementListPage* page = open();
  // Read before the event loop is given time to deliver an answer, so the load must have begun
  // when the page was opened.
  EXPECT_EQ(page->body().mode(), LoadBodyMode::progress);
  ASSERT_TRUE(loaded(page));
  EXPECT_EQ(page->body().mode(), LoadBodyMode::content);
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(titles(*page), (QStringList{u"服务维护通知"_s, u"新线路上线"_s}));
  EXPECT_TRUE(pillShown(*page->cards()[0], u"置顶"_s));
  EXPECT_TRUE(pillShown(*page->cards()[0], u"提醒"_s));
  EXPECT_FALSE(pillShown(*page->cards()[1], u"置顶"_s));
  EXPECT_TRUE(pillShown(*page->cards()[1], u"通知"_s));
  EXPECT_EQ(testing::labelsNotInPlainText(screen.window()), QStringList());
}

TEST_F(AnnouncementListPageSimulatorTest, NoAnnouncementsShowTheEmptyCard) {
  backend.support->setAnnouncements({});
  AnnouncementListPage* page = open();
  ASSERT_TRUE(loaded(page));
  EXPECT_EQ(page->body().mode(), LoadBodyMode::empty);
  EXPECT_TRUE(testing::visibleTexts(page->body()).contains(u"暂无公告"_s));
  EXPECT_TRUE(testing::visibleTexts(page->body()).contains(u"当前没有可显示的服务公告。"_s));
}

TEST_F(AnnouncementListPageSimulatorTest, AFailureShowsItsTextAndRetryLoadsAgain) {
  // The fault covers one request only. The first load gets the 503 and its text, while the retry
  // gets the simulator's usual two announcements.
  backend.sim.failNext(
      devstack::SupportArea::kAnnouncements,
      platform::testing::TestResponse::json(503, platform::Json{{"error", "服务暂不可用"}, {"code", "err_busy"}}));
  AnnouncementListPage* page = open();
  ASSERT_TRUE(loaded(page));
  EXPECT_EQ(page->body().mode(), LoadBodyMode::error);
  EXPECT_EQ(page->body().errorText(), u"服务暂不可用"_s);
  testing::click(findByKey<VariantButton>(*page, u"retryCard.retry"));
  // Checked right after the click: the error card must give way to progress before the new answer
  // arrives.
  EXPECT_EQ(page->body().mode(), LoadBodyMode::progress);
  ASSERT_TRUE(loaded(page));
  EXPECT_EQ(page->cards().size(), 2);
}

TEST_F(AnnouncementListPageSimulatorTest, AnAnswerOfTheWrongShapeShowsTheScreensOwnText) {
  // The status is 200 but the body cannot be read as announcements, so there is no server error
  // text and the screen falls back to its own.
  backend.sim.failNext(devstack::SupportArea::kAnnouncements,
                       platform::testing::TestResponse::json(200, platform::Json{{"announcements", {{"id", 1}}}}));
  AnnouncementListPage* page = open();
  ASSERT_TRUE(loaded(page));
  EXPECT_EQ(page->body().errorText(), u"加载公告失败，请稍后重试"_s);
}

// Each load adds an entry to helpCenter.announcements: index 0 is the load made on opening, index
// 1 the first refresh, pull or retry.
class AnnouncementListPageTest : public ::testing::Test {
 protected:
  AnnouncementListPage* open() {
    helpCenter.install(screen);
    screen.start();
    auto* page = new AnnouncementListPage(screen.container());
    screen.push(page);
    return page;
  }
  static AnnouncementsPage pageOf(QList<AnnouncementItem> items) { return AnnouncementsPage{std::move(items)}; }

  testing::ScreenHarness screen;
  testing::FakeHelpCenterSeams helpCenter;
};

// A QLabel left on its default AutoText would render these tags, so both the title and the body
// must be set to plain text.
TEST_F(AnnouncementListPageTest, MarkupInTheTextsIsShownAsWritten) {
  AnnouncementListPage* page = open();
  helpCenter.announcements[0].complete(pageOf({AnnouncementItem{u"<b>维护</b>"_s, u"<a href='x'>详情</a>"_s}}));
  screen.settle();
  EXPECT_EQ(titles(*page), QStringList{u"<b>维护</b>"_s});
  EXPECT_TRUE(testing::visibleTexts(*page).contains(u"<a href='x'>详情</a>"_s));
  EXPECT_EQ(testing::labelsNotInPlainText(screen.window()), QStringList());
}

// The reload fails with a plain runtime_error, which carries no server text, so the screen's own
// wording appears. The card from the first load still exists but is hidden.
TEST_F(AnnouncementListPageTest, AFailedReloadHidesTheCardsBehindTheErrorCard) {
  AnnouncementListPage* page = open();
  helpCenter.announcements[0].complete(pageOf({AnnouncementItem{u"一"_s}}));
  screen.settle();
  testing::click(findByKey<QWidget>(*page, u"announcements.refresh"));
  helpCenter.announcements[1].fail(std::runtime_error("broken"));
  screen.settle();
  EXPECT_EQ(page->body().mode(), LoadBodyMode::error);
  EXPECT_EQ(page->body().errorText(), u"加载公告失败，请稍后重试"_s);
  EXPECT_FALSE(page->cards()[0]->isVisibleTo(page));
}

// Load 1 starts while load 0 is still pending and finishes first. The later failure of load 0 must
// change neither the mode nor the cards; if it were accepted, its error text would replace the
// newer content.
TEST_F(AnnouncementListPageTest, AnOlderLoadThatEndsLastIsDropped) {
  AnnouncementListPage* page = open();
  testing::click(findByKey<QWidget>(*page, u"announcements.refresh"));
  helpCenter.announcements[1].complete(pageOf({AnnouncementItem{u"新"_s}}));
  screen.settle();
  helpCenter.announcements[0].fail(HelpCenterApiException(u"旧的失败"_s));
  screen.settle();
  EXPECT_EQ(page->body().mode(), LoadBodyMode::content);
  EXPECT_EQ(titles(*page), QStringList{u"新"_s});
}

// The trigger must start the second load at once, which the count of 2 shows before anything
// settles. The indicator stays visible until that load is completed.
TEST_F(AnnouncementListPageTest, APullLoadsAgainAndItsIndicatorTurnsUntilTheLoadEnds) {
  AnnouncementListPage* page = open();
  helpCenter.announcements[0].complete(pageOf({AnnouncementItem{u"一"_s}}));
  screen.settle();
  page->pull().trigger();
  EXPECT_EQ(helpCenter.announcements.size(), 2);
  EXPECT_TRUE(page->pull().indicator().isVisible());
  helpCenter.announcements[1].complete(pageOf({AnnouncementItem{u"一"_s}, AnnouncementItem{u"二"_s}}));
  screen.settle();
  EXPECT_FALSE(page->pull().indicator().isVisible());
  EXPECT_EQ(titles(*page), (QStringList{u"一"_s, u"二"_s}));
}

// The answer arrives after the page was popped. The resumed load must not touch the closed screen,
// and the depth stays at 1.
TEST_F(AnnouncementListPageTest, ClosingWhileLoadingChangesNothing) {
  AnnouncementListPage* page = open();
  screen.navigator().pop();
  screen.settle();
  helpCenter.announcements[0].complete(pageOf({AnnouncementItem{u"迟到"_s}}));
  screen.settle();
  EXPECT_EQ(screen.navigator().depth(), 1);
  (void)page;
}

}  // namespace
}  // namespace brisvale
