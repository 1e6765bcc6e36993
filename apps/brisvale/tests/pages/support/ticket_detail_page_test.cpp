// The ticket detail against the backend simulator over HTTPS (a ticket with its conversation, a
// closed ticket, an unknown one) and with held answers (the load's error texts).

#include <gtest/gtest.h>

#include "pages/support/ticket_detail_page.h"
#include "support_test_support.h"
#include "tools/devstack/backend/backend_faults.h"
#include "widget_finder.h"
#include "widgets/elided_label.h"
#include "widgets/glass_card.h"
#include "widgets/limited_text_area.h"
#include "widgets/load_state_body.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"
#include "widgets/primary_action_button.h"
#include "widgets/status_pill.h"
#include "widgets/variant_button.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::findByKey;

// The page must hold a label with this object name, because the result of the lookup is used
// directly.
QString labelText(const QWidget& page, const QString& name) { return page.findChild<ElidedLabel*>(name)->text(); }
// Asks whether the label would show if the page did, so the answer depends on the label and its
// parents below the page, not on the window being on screen.
bool labelShown(const QWidget& page, const QString& name) {
  return page.findChild<ElidedLabel*>(name)->isVisibleTo(&page);
}

class TicketDetailPageSimulatorTest : public ::testing::Test {
 protected:
  // The overrides go into the container before the page is built from it, so the page's calls
  // reach the simulator with a saved credential.
  TicketDetailPage* open(qint64 id) {
    backend.install(screen, true);
    screen.start();
    auto* page = new TicketDetailPage(screen.container(), id);
    screen.push(page);
    return page;
  }
  ::testing::AssertionResult loaded(TicketDetailPage* page) {
    // Waits for the end of the load, whichever way it ends: an error satisfies it as well as
    // content. Tests therefore check the mode afterwards.
    return screen.settleUntil([page] { return page->body().mode() != LoadBodyMode::progress; }, u"the load to end"_s);
  }

  testing::ScreenHarness screen;
  testing::SupportBackend backend;
};

TEST_F(TicketDetailPageSimulatorTest, HeaderAndConversation) {
  TicketDetailPage* page = open(101);
  ASSERT_TRUE(loaded(page));
  ASSERT_EQ(page->body().mode(), LoadBodyMode::content);
  EXPECT_EQ(labelText(*page, u"ticketDetail.subject"_s), u"连接香港线路失败"_s);
  EXPECT_EQ(page->findChild<StatusPill*>()->label(), u"等待您回复"_s);
  EXPECT_EQ(labelText(*page, u"ticketDetail.number"_s), u"TK000101"_s);
  EXPECT_EQ(labelText(*page, u"ticketDetail.category"_s), u"连接失败"_s);
  EXPECT_EQ(labelText(*page, u"ticketDetail.lastError"_s), u"最近错误：连接超时"_s);
  ASSERT_EQ(page->replyCards().size(), 2);
  EXPECT_EQ(testing::visibleTexts(*page->replyCards()[0]), (QStringList{u"我"_s, u"点击连接后一直失败。"_s}));
  EXPECT_EQ(testing::visibleTexts(*page->replyCards()[1]), (QStringList{u"官方客服"_s, u"请换用东京线路再试一次。"_s}));
  EXPECT_EQ(page->replyCards()[0]->borderColour(), AppThemeTokens::hairline());
  // Support's cards stand out by a translucent accent border, while the user's own keep the
  // ordinary hairline.
  EXPECT_EQ(page->replyCards()[1]->borderColour(), AppThemeTokens::withOpacity(AppThemeTokens::accent(), 35));
  EXPECT_FALSE(labelShown(*page, u"ticketDetail.noReplies"_s));
  EXPECT_FALSE(labelShown(*page, u"ticketDetail.closedNote"_s));
  EXPECT_EQ(testing::labelsNotInPlainText(screen.window()), QStringList());
}

// The simulator's ticket is changed before the page opens, since the page reads it once on
// loading. The first ticket in the list has to be number 101, the one opened below.
TEST_F(TicketDetailPageSimulatorTest, AClosedTicketWithoutRepliesShowsTheClosingNote) {
  auto& ticket = backend.support->tickets()[0];
  ticket.status = u"closed"_s;
  ticket.replies.clear();
  // The new context names only the platform and carries no connection error, which is why the
  // last-error label must be hidden.
  ticket.context = platform::Json{{"platform", "windows"}};
  TicketDetailPage* page = open(101);
  ASSERT_TRUE(loaded(page));
  EXPECT_EQ(page->findChild<StatusPill*>()->colour(), AppThemeTokens::mutedText());
  EXPECT_TRUE(labelShown(*page, u"ticketDetail.noReplies"_s));
  EXPECT_TRUE(labelShown(*page, u"ticketDetail.closedNote"_s));
  EXPECT_FALSE(labelShown(*page, u"ticketDetail.lastError"_s));
}

TEST_F(TicketDetailPageSimulatorTest, AFailedLoadOffersRetry) {
  // The fault applies to the next detail request only, so the first load fails and the retry gets
  // a normal answer.
  backend.sim.failNext(devstack::SupportArea::kTicketDetail, devstack::serverError(503));
  TicketDetailPage* page = open(101);
  ASSERT_TRUE(loaded(page));
  EXPECT_EQ(page->body().mode(), LoadBodyMode::error);
  testing::click(findByKey<VariantButton>(*page, u"retryCard.retry"));
  // The wait would also accept a second error; it is the content check after it that proves the
  // retry worked.
  ASSERT_TRUE(loaded(page));
  EXPECT_EQ(page->body().mode(), LoadBodyMode::content);
}

TEST_F(TicketDetailPageSimulatorTest, AReplyIsSentClearedAndShownAfterTheReload) {
  TicketDetailPage* page = open(101);
  ASSERT_TRUE(loaded(page));
  // The blanks around the text must be gone from the card checked at the end.
  page->replyField().setText(u"  换了东京线路还是不行  "_s);
  testing::scrollAndClick(findByKey<QWidget>(*page, u"ticketDetail.send"));
  // The third card is expected as soon as `isReplying()` turns false, so the reply counts as
  // running until the reload has brought the new conversation.
  ASSERT_TRUE(screen.settleUntil([page] { return !page->isReplying(); }, u"the reply to end"_s));
  EXPECT_EQ(page->replyField().text(), QString());
  ASSERT_EQ(page->replyCards().size(), 3);
  EXPECT_EQ(testing::visibleTexts(*page->replyCards()[2]), (QStringList{u"我"_s, u"换了东京线路还是不行"_s}));
}

TEST_F(TicketDetailPageSimulatorTest, AReplyToATicketClosedMeanwhileKeepsTheText) {
  TicketDetailPage* page = open(101);
  ASSERT_TRUE(loaded(page));
  // Closed behind the page's back: the page still shows the ticket as open and offers the box, so
  // the refusal has to come from the server's answer.
  backend.support->ticket(101)->status = u"closed"_s;
  page->replyField().setText(u"还在吗"_s);
  testing::scrollAndClick(findByKey<QWidget>(*page, u"ticketDetail.send"));
  ASSERT_TRUE(screen.settleUntil([page] { return !page->isReplying(); }, u"the reply to end"_s));
  EXPECT_EQ(screen.overlays().currentSnackBarText(), u"工单已关闭，无法继续回复"_s);
  // A refused reply leaves the typed text in place and the conversation on screen, so the user
  // loses nothing.
  EXPECT_EQ(page->replyField().text(), u"还在吗"_s);
  EXPECT_EQ(page->body().mode(), LoadBodyMode::content);
}

// Drives the page with held answers, which lets a test look at the states between a request and
// its answer.
class TicketReplyTest : public ::testing::Test {
 protected:
  TicketDetailPage* open() {
    helpCenter.install(screen);
    screen.start();
    auto* page = new TicketDetailPage(screen.container(), 7);
    screen.push(page);
    // Pushing the page has already started the load, so entry 0 exists by now. Entry 1 appears
    // only if the page loads again, which the tests below use to detect a reload.
    helpCenter.details[0].complete(SupportTicketDetail{.subject = u"s"_s});
    screen.settle();
    return page;
  }
  // Settling lets the click's work run up to the call whose answer is held, so the recorded calls
  // can be read straight afterwards.
  void send(TicketDetailPage* page) {
    testing::scrollAndClick(findByKey<QWidget>(*page, u"ticketDetail.send"));
    screen.settle();
  }

  testing::ScreenHarness screen;
  testing::FakeHelpCenterSeams helpCenter;
};

// Spaces and a line break trim to nothing, so no call is made. The field keeps what was typed,
// since clearing belongs to a successful send.
TEST_F(TicketReplyTest, OnlyBlanksSendNothing) {
  TicketDetailPage* page = open();
  page->replyField().setText(u"  \n "_s);
  send(page);
  EXPECT_TRUE(helpCenter.replyCalls.isEmpty());
  EXPECT_EQ(page->replyField().text(), u"  \n "_s);
}

TEST_F(TicketReplyTest, WhileSendingTheBoxWaitsThenAFailedReloadShowsTheErrorCard) {
  TicketDetailPage* page = open();
  page->replyField().setText(u" 补充 "_s);
  send(page);
  ASSERT_EQ(helpCenter.replyCalls.size(), 1);
  // " 补充 " is sent trimmed, together with the id the page was opened with.
  EXPECT_EQ(helpCenter.replyCalls[0], (std::pair<QString, qint64>{u"补充"_s, 7}));
  auto* button = findByKey<PrimaryActionButton>(*page, u"ticketDetail.send");
  EXPECT_EQ(button->label(), u"发送中…"_s);
  // Without an action a second press cannot send the same reply twice while the first is under
  // way.
  EXPECT_FALSE(button->hasAction());
  EXPECT_FALSE(page->replyField().isEnabled());
  // Accepting the reply clears the field and starts a second load, whose answer is still held: the
  // body is back in progress at this point.
  helpCenter.replies[0].complete(SupportTicketReply{u"user"_s, u"补充"_s});
  screen.settle();
  EXPECT_EQ(page->replyField().text(), QString());
  EXPECT_EQ(page->body().mode(), LoadBodyMode::progress);
  // The reply itself was accepted, so a failing reload is reported as a load error by the card,
  // and the field stays empty.
  helpCenter.details[1].fail(std::runtime_error("down"));
  screen.settle();
  EXPECT_EQ(page->body().mode(), LoadBodyMode::error);
  EXPECT_EQ(page->body().errorText(), u"加载工单失败"_s);
  EXPECT_FALSE(page->isReplying());
}

TEST_F(TicketReplyTest, AFailureSaysWhyInASnackBar) {
  TicketDetailPage* page = open();
  page->replyField().setText(u"一"_s);
  send(page);
  // The error code together with the 45 seconds passed as the last argument yields the text with
  // the waiting time.
  helpCenter.replies[0].fail(
      HelpCenterApiException(u"slow down"_s, u"err_support_ticket_rate_limited"_s, 429, qint64{45}));
  screen.settle();
  EXPECT_EQ(screen.overlays().currentSnackBarText(), u"提交过于频繁，请 45 秒后再试"_s);
  // Removes the first message, so the next check cannot be met by a bar left over from it.
  screen.overlays().clearSnackBars();
  // Nothing is typed again: the failed reply kept its text and freed the box, so this press makes
  // a second call, answered through entry 1.
  send(page);
  helpCenter.replies[1].fail(std::runtime_error("reset"));
  screen.settle();
  EXPECT_EQ(screen.overlays().currentSnackBarText(), u"回复失败，请稍后重试"_s);
  EXPECT_EQ(page->replyField().text(), u"一"_s);
}

TEST_F(TicketReplyTest, ClosedWhileTheReplyIsSentNothingIsTouched) {
  TicketDetailPage* page = open();
  page->replyField().setText(u"一"_s);
  send(page);
  // The page leaves while its reply is still unanswered. The answer then arrives with no page to
  // update, and must neither start a second load nor change the navigation.
  screen.navigator().pop();
  screen.settle();
  helpCenter.replies[0].complete(SupportTicketReply{});
  screen.settle();
  EXPECT_EQ(helpCenter.details.size(), 1);
  EXPECT_EQ(screen.navigator().depth(), 1);
}

// One way for the load to fail. `fail` receives the held answer and ends it with the exception of
// its choice.
struct LoadErrorCase {
  const char* name;
  std::function<void(testing::Completer<SupportTicketDetail>&)> fail;
  QString expected;
};

class TicketDetailLoadErrorTest : public ::testing::TestWithParam<LoadErrorCase> {};

TEST_P(TicketDetailLoadErrorTest, ShowsTheTextOfTheFailure) {
  testing::ScreenHarness screen;
  testing::FakeHelpCenterSeams helpCenter;
  helpCenter.install(screen);
  screen.start();
  auto* page = new TicketDetailPage(screen.container(), 7);
  screen.push(page);
  // Pushing the page asks exactly once, for id 7; the held answer used on the next line comes from
  // that call.
  EXPECT_EQ(helpCenter.detailIds, QList<qint64>{7});
  GetParam().fail(helpCenter.details[0]);
  screen.settle();
  EXPECT_EQ(page->body().mode(), LoadBodyMode::error);
  EXPECT_EQ(page->body().errorText(), GetParam().expected);
}

// The rows cover three sources of the text: a missing credential gives the sign-in prompt, a
// server message is shown as it came, and an exception of another type gives the general text
// without leaking "bad shape".
INSTANTIATE_TEST_SUITE_P(
    Failures, TicketDetailLoadErrorTest,
    ::testing::Values(
        LoadErrorCase{"SignIn", [](auto& c) { c.fail(HelpCenterApiException::missingCredential()); }, u"请先登录"_s},
        LoadErrorCase{"ServerText", [](auto& c) { c.fail(HelpCenterApiException(u"工单不存在"_s, u"err_x"_s)); },
                      u"工单不存在"_s},
        LoadErrorCase{"Other", [](auto& c) { c.fail(std::runtime_error("bad shape")); }, u"加载工单失败"_s}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brisvale
