// The ticket list against the backend simulator over HTTPS: the sign-in gate, the cards, the
// empty card, a failure with retry, the signed-out load and opening a ticket.

#include <gtest/gtest.h>

#include <algorithm>

#include <QTimeZone>

#include "pages/login_required_hint.h"
#include "pages/support/my_tickets_page.h"
#include "pages/support/sign_in_gate.h"
#include "pages/support/ticket_detail_page.h"
#include "support_test_support.h"
#include "tools/devstack/backend/backend_faults.h"
#include "widget_finder.h"
#include "widgets/elided_label.h"
#include "widgets/load_state_body.h"
#include "widgets/navigator.h"
#include "widgets/status_pill.h"
#include "widgets/variant_button.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::findByKey;

// Drives the ticket list through a real load against the simulator, with the sign-in state held in
// an optional flag that the provider reads by pointer; an empty flag makes the read throw. A test
// prepares the simulator's tickets or faults and the flag before `open()`, because the page starts
// loading when it opens. `loaded()` then waits for the body to leave its progress mode, whatever
// the outcome. Later changes to the flag need an invalidation of the provider. The last test uses
// the gate alone, without the simulator.
QCoro::Task<bool> readFlag(const std::optional<bool>* flag) {
  if (!*flag) throw std::runtime_error("unknown");
  co_return **flag;
}

class MyTicketsPageTest : public ::testing::Test {
 protected:
  // The loads a test leaves running (the list, an opened ticket) end while the screen is there.
  ~MyTicketsPageTest() override {
    // The whole window is searched, not just the list page, because an opened ticket brings a load
    // body of its own. With no body at all `none_of` is true and the wait ends at once.
    EXPECT_TRUE(screen.settleUntil(
        [this] {
          const QList<LoadStateBody*> bodies = screen.window().findChildren<LoadStateBody*>();
          return std::none_of(bodies.begin(), bodies.end(),
                              [](const LoadStateBody* body) { return body->mode() == LoadBodyMode::progress; });
        },
        u"the loads left running to end"_s));
  }

  // `loggedIn` none: the sign-in state fails.
  MyTicketsPage* open() {
    // An unknown state counts as signed out for the backend, while the provider override below
    // still fails with an exception.
    backend.install(screen, signedIn.value_or(false));
    screen.container().overrideWith(isLoggedInProvider, [flag = &signedIn](platform::Ref&) { return readFlag(flag); });
    screen.start();
    auto* page = new MyTicketsPage(screen.container());
    screen.push(page);
    return page;
  }
  ::testing::AssertionResult loaded(MyTicketsPage* page) {
    // Content, empty and error all count as loaded, so each test has to check which one it got.
    return screen.settleUntil([page] { return page->body().mode() != LoadBodyMode::progress; }, u"the load to end"_s);
  }

  testing::ScreenHarness screen;
  testing::SupportBackend backend;
  // Three values: true, false, and none for a state that cannot be read.
  std::optional<bool> signedIn = true;
};

TEST_F(MyTicketsPageTest, ShowsTheTicketsOfTheSignedInUser) {
  // 01:05 UTC is expected on the card as 3/3 09:05, so the shown time is eight hours ahead of the
  // stored one.
  backend.support->tickets()[0].updatedAt = QDateTime(QDate(2026, 3, 3), QTime(1, 5), Qt::UTC);
  backend.support->tickets().append(backend.support->tickets()[0]);
  // The reference is taken after the append, since appending may move the list's storage. The
  // second ticket starts as a copy of the first and differs in just the fields set here.
  auto& second = backend.support->tickets().last();
  second.id = 202;
  // Markup in a subject must appear letter by letter; the tags are looked for again in the second
  // card's texts below.
  second.subject = u"<i>已关闭的</i>"_s;
  second.status = u"closed"_s;
  second.category = u"billing"_s;
  MyTicketsPage* page = open();
  ASSERT_TRUE(loaded(page));
  ASSERT_EQ(page->cards().size(), 2);
  const QStringList first = testing::visibleTexts(*page->cards()[0]);
  EXPECT_TRUE(first.contains(u"连接香港线路失败"_s));
  EXPECT_TRUE(first.contains(u"TK000101"_s));
  EXPECT_TRUE(first.contains(u"连接失败 · 3/3 09:05"_s));
  EXPECT_TRUE(first.contains(u"等待您回复"_s));
  const auto* closedPill = page->cards()[1]->findChild<StatusPill*>();
  EXPECT_EQ(closedPill->label(), u"已关闭"_s);
  EXPECT_EQ(closedPill->colour(), AppThemeTokens::mutedText());
  EXPECT_TRUE(testing::visibleTexts(*page->cards()[1]).contains(u"<i>已关闭的</i>"_s));
  // An empty list means that no label in the window would interpret its text as markup.
  EXPECT_EQ(testing::labelsNotInPlainText(screen.window()), QStringList());
}

TEST_F(MyTicketsPageTest, TappingATicketOpensItsDetail) {
  MyTicketsPage* page = open();
  ASSERT_TRUE(loaded(page));
  // The card's key ends in the ticket's id; 101 is the ticket the simulator starts with.
  testing::click(findByKey<QWidget>(*page, u"ticketCard.101"));
  screen.settle();
  auto* detail = qobject_cast<TicketDetailPage*>(screen.navigator().top());
  // The cast gives null when another kind of page is on top, so the test stops here before using
  // it.
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->ticketId(), 101);
}

TEST_F(MyTicketsPageTest, NoTicketsShowTheEmptyCard) {
  // Cleared before the page opens, as the load would otherwise find the simulator's own ticket.
  backend.support->tickets().clear();
  MyTicketsPage* page = open();
  ASSERT_TRUE(loaded(page));
  EXPECT_EQ(page->body().mode(), LoadBodyMode::empty);
  EXPECT_TRUE(testing::visibleTexts(*page).contains(u"暂无工单"_s));
}

TEST_F(MyTicketsPageTest, AFailureShowsItsTextAndRetryShowsTheTickets) {
  // The fault hits the next ticket request only, which is the page's first load; the retry is then
  // answered normally.
  backend.sim.failNext(devstack::SupportArea::kTickets, devstack::serverError(503));
  MyTicketsPage* page = open();
  ASSERT_TRUE(loaded(page));
  EXPECT_EQ(page->body().mode(), LoadBodyMode::error);
  EXPECT_FALSE(page->body().errorText().isEmpty());
  testing::click(findByKey<VariantButton>(*page, u"retryCard.retry"));
  ASSERT_TRUE(loaded(page));
  // One card, the simulator's own ticket, shows that the retry fetched the list again and did not
  // just hide the error.
  EXPECT_EQ(page->cards().size(), 1);
}

TEST_F(MyTicketsPageTest, OpenedSignedOutTheLoadFailsUntilTheUserReloads) {
  signedIn = false;
  MyTicketsPage* page = open();
  // The list is requested even while the gate hides it, so there is a load whose end can be
  // awaited.
  ASSERT_TRUE(loaded(page));
  EXPECT_EQ(page->gate().state(), SignInState::signedOut);
  EXPECT_EQ(page->gate().hint().message(), u"登录后可查看您提交的客服工单。"_s);
  EXPECT_FALSE(page->body().isVisibleTo(page));

  signedIn = true;
  // The backend session comes before the invalidation, so the reload further down is sent by a
  // signed-in user.
  backend.signIn(screen);
  screen.container().invalidate(isLoggedInProvider);
  screen.settle();
  EXPECT_EQ(page->gate().state(), SignInState::signedIn);
  // Opening the gate does not repeat the load: the body still holds the error from the signed-out
  // request until refresh is clicked.
  EXPECT_EQ(page->body().mode(), LoadBodyMode::error);
  EXPECT_EQ(page->body().errorText(), u"请先登录"_s);
  testing::click(findByKey<QWidget>(*page, u"myTickets.refresh"));
  ASSERT_TRUE(loaded(page));
  EXPECT_EQ(page->cards().size(), 1);
}

// With the flag empty `readFlag` throws, and the gate must treat that as a state of its own, with
// a text other than the signed-out one.
TEST_F(MyTicketsPageTest, AnUnknownSignInStateAsksToSignInAgain) {
  signedIn.reset();
  MyTicketsPage* page = open();
  EXPECT_EQ(page->gate().state(), SignInState::error);
  EXPECT_EQ(page->gate().hint().message(), u"无法确认登录状态，请重新登录后再试。"_s);
}

TEST(SignInGateTest, ProgressWhileTheStateLoads) {
  testing::ScreenHarness screen;
  testing::Completer<bool> pending;
  screen.container().overrideWith(isLoggedInProvider, [pending](platform::Ref&) { return pending.task(); });
  screen.start();
  auto* content = new QWidget;
  auto* gate = new SignInGate(screen.container(), {u"错误"_s, u"未登录"_s}, content);
  screen.push(gate);
  // Neither hint nor content may show before the answer is known; otherwise a signed-in user would
  // briefly be asked to sign in.
  EXPECT_EQ(gate->state(), SignInState::loading);
  EXPECT_FALSE(gate->hint().isVisibleTo(gate));
  EXPECT_FALSE(content->isVisibleTo(gate));
  // Ends the wait while the gate and the screen still exist.
  pending.complete(false);
  screen.settle();
}

}  // namespace
}  // namespace brisvale
