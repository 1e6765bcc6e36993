// The submit-ticket screen: a prefilled ticket sent to the backend simulator over HTTPS (its
// keys and texts) and replaced by its detail, the prefill built when none is given, the
// busy state, failures that keep the typed texts, the sign-in gate and closing while sending.

#include <gtest/gtest.h>

#include <QComboBox>

#include "pages/login_required_hint.h"
#include "pages/support/sign_in_gate.h"
#include "pages/support/submit_ticket_page.h"
#include "pages/support/ticket_detail_page.h"
#include "providers/account_providers.h"
#include "support_test_support.h"
#include "widget_finder.h"
#include "widgets/elided_label.h"
#include "widgets/form_text_field.h"
#include "widgets/limited_text_area.h"
#include "widgets/load_state_body.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"
#include "widgets/primary_action_button.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;
using platform::Json;
using testing::findByKey;

// Builds one prefill for a failed connection and runs the form with it on two fixtures. The
// simulator fixture sends real requests, so it shows what arrives at the backend and which page
// follows; the other replaces the calls with fakes whose results a test completes or fails by
// hand, which lets it look at the form while a submission is still running. In both, `open()` sets
// up the backend and the sign-in state before the screen starts. A held package source does the
// same for the prefill the page builds itself.
SubmitTicketPrefill connectFailure() {
  NodeInfo node;
  node.id = u"hk-01"_s;
  // The line comes from the node's raw JSON under `line_id`, and has to reach the request as
  // `line_id` again.
  node.raw = Json{{"line_id", "hk-line"}};
  // The error is padded with spaces on purpose of the check: " timeout " must appear as "timeout"
  // in title, description, context and request.
  return SubmitTicketPrefill::from(u" timeout "_s, node, u"windows-poc-full-20260626"_s, u"pc-7"_s);
}

// Reading the version stays pending until a test completes `answer`, so the time in which the
// prefill is being built can be examined.
class HeldPackage final : public PackageInfoSource {
 public:
  QCoro::Task<PackageInfo> read() override { return answer.task(); }
  testing::Completer<PackageInfo> answer;
};

// A hidden label counts as no error, even if it still holds a text.
QString shownError(const SubmitTicketPage& page) {
  const auto* label = page.findChild<ElidedLabel*>(u"submitTicket.error"_s);
  return label->isVisibleTo(&page) ? label->text() : QString();
}

class SubmitTicketSimulatorTest : public ::testing::Test {
 protected:
  // With a null prefill the page has to build its own from the container and `package`; the device
  // id set here is the one expected in it.
  SubmitTicketPage* open(const SubmitTicketPrefill* prefill) {
    backend.install(screen, true);
    screen.container().overrideWithValue(currentDeviceIdProvider, u"pc-7"_s);
    screen.start();
    auto* page = new SubmitTicketPage(screen.container(), prefill, package);
    screen.push(page);
    return page;
  }
  // A successful submission replaces the page, which may delete it. The `QPointer` turns null in
  // that case, so the wait ends without touching a dead page.
  void submit(SubmitTicketPage* page) {
    testing::scrollAndClick(findByKey<QWidget>(*page, u"submitTicket.submit"));
    ASSERT_TRUE(screen.settleUntil([page = QPointer<SubmitTicketPage>(page)] { return !page || !page->isSubmitting(); },
                                   u"the submission to end"_s));
  }

  testing::ScreenHarness screen;
  testing::SupportBackend backend;
  HeldPackage package;
};

TEST_F(SubmitTicketSimulatorTest, APrefilledTicketIsSentWithItsContextAndReplacedByItsDetail) {
  const SubmitTicketPrefill prefill = connectFailure();
  SubmitTicketPage* page = open(&prefill);
  EXPECT_EQ(page->titleField().text(), u"连接异常：timeout"_s);
  EXPECT_EQ(page->descriptionField().text(), u"最近连接错误：timeout"_s);
  EXPECT_EQ(page->categoryBox().currentText(), u"连接失败"_s);
  EXPECT_EQ(page->findChild<ElidedLabel*>(u"submitTicket.context"_s)->text(),
            u"节点：hk-01\n线路：hk-line\n最近错误：timeout\n版本：windows-poc-full-20260626 · windows"_s);
  // Index 1 is the category sent as "slow", which differs from the prefilled one and so proves
  // that the user's choice wins.
  page->categoryBox().setCurrentIndex(1);
  // The spaces around the text must be gone in the request, while the untouched title goes out as
  // prefilled.
  page->descriptionField().setText(u"  晚上连不上  "_s);
  submit(page);

  const Json expected{{"subject", "连接异常：timeout"},
                      {"category", "slow"},
                      {"body", "晚上连不上"},
                      {"app_version", "windows-poc-full-20260626"},
                      {"platform", "windows"},
                      {"device_id", "pc-7"},
                      {"node_id", "hk-01"},
                      {"line_id", "hk-line"},
                      {"last_connect_error", "timeout"}};
  ASSERT_TRUE(backend.support->lastCreateBody().has_value());
  // The whole JSON body is compared, so a missing, renamed or additional key fails.
  EXPECT_EQ(*backend.support->lastCreateBody(), expected);
  EXPECT_EQ(screen.overlays().currentSnackBarText(), u"工单已提交"_s);
  // Depth 2 is the home page plus the detail. Had the form stayed underneath, it would be 3, and
  // going back would return to a ticket already sent.
  ASSERT_EQ(screen.navigator().depth(), 2);
  auto* detail = qobject_cast<TicketDetailPage*>(screen.navigator().top());
  ASSERT_NE(detail, nullptr);
  // The simulator appends the created ticket, so the last one in its list is the one the detail
  // must show.
  EXPECT_EQ(detail->ticketId(), backend.support->tickets().last().id);
  // The detail loads on its own after the push; its subject can be checked only once that load has
  // ended.
  ASSERT_TRUE(screen.settleUntil([detail] { return detail->body().mode() == LoadBodyMode::content; },
                                 u"the new ticket's detail"_s));
  EXPECT_EQ(detail->findChild<ElidedLabel*>(u"ticketDetail.subject"_s)->text(), u"连接异常：timeout"_s);
  screen.navigator().pop();
  screen.settle();
  EXPECT_EQ(screen.navigator().depth(), 1);
}

// The same page must stay on top with both texts unchanged, so the user can remove the link and
// send again.
TEST_F(SubmitTicketSimulatorTest, ALinkInTheTextIsRefusedAndTheTextsStay) {
  const SubmitTicketPrefill prefill = connectFailure();
  SubmitTicketPage* page = open(&prefill);
  page->descriptionField().setText(u"见 https://example.com/x"_s);
  submit(page);
  EXPECT_EQ(shownError(*page), u"内容不能包含网址"_s);
  EXPECT_EQ(page->descriptionField().text(), u"见 https://example.com/x"_s);
  EXPECT_EQ(page->titleField().text(), u"连接异常：timeout"_s);
  EXPECT_EQ(screen.navigator().top(), page);
}

TEST_F(SubmitTicketSimulatorTest, WithoutAPrefillItIsBuiltAndWhatWasTypedMeanwhileStays) {
  SubmitTicketPage* page = open(nullptr);
  EXPECT_EQ(page->body().mode(), LoadBodyMode::progress);
  // Typed while the version is still awaited. The prefill arriving later may fill the empty title
  // but must leave this text alone.
  page->descriptionField().setText(u"我先写的"_s);
  package.answer.complete(PackageInfo{u"brisvale"_s, u"windows-poc-full-20260626"_s, u"2026062601"_s});
  screen.settle();
  EXPECT_EQ(page->body().mode(), LoadBodyMode::content);
  ASSERT_TRUE(page->prefill().has_value());
  EXPECT_EQ(page->prefill()->deviceId, u"pc-7"_s);
  EXPECT_EQ(page->titleField().text(), u"连接异常反馈"_s);
  EXPECT_EQ(page->descriptionField().text(), u"我先写的"_s);
  // The box's data holds the category code that is sent, not the translated text.
  EXPECT_EQ(page->categoryBox().currentData().toString(), u"connect_failed"_s);
  // Without a node or an error there is no context to show, although the version and the device
  // are known.
  EXPECT_FALSE(page->findChild<ElidedLabel*>(u"submitTicket.context"_s)->isVisibleTo(page));
}

// Here a creation ends only when a test completes or fails its entry in `helpCenter.creations`.
class SubmitTicketPageTest : public ::testing::Test {
 protected:
  SubmitTicketPage* open(bool signedIn = true) {
    helpCenter.install(screen);
    screen.container().overrideWith(isLoggedInProvider,
                                    [signedIn](platform::Ref&) -> QCoro::Task<bool> { co_return signedIn; });
    screen.start();
    auto* page = new SubmitTicketPage(screen.container(), &prefill);
    screen.push(page);
    return page;
  }

  testing::ScreenHarness screen;
  testing::FakeHelpCenterSeams helpCenter;
  // A member rather than a local of `open()`, because the page is given its address.
  SubmitTicketPrefill prefill = connectFailure();
};

TEST_F(SubmitTicketPageTest, WhileSendingTheFormWaits) {
  SubmitTicketPage* page = open();
  auto* button = findByKey<PrimaryActionButton>(*page, u"submitTicket.submit");
  testing::scrollAndClick(button);
  screen.settle();
  EXPECT_EQ(button->label(), u"提交中…"_s);
  EXPECT_FALSE(button->hasAction());
  EXPECT_FALSE(page->categoryBox().isEnabled());
  EXPECT_FALSE(page->titleField().isEnabled());
  EXPECT_FALSE(page->descriptionField().isEnabled());
  // The second click on the waiting button must not start another creation; the single entry in
  // `createCalls` confirms it.
  testing::scrollAndClick(button);
  screen.settle();
  EXPECT_EQ(helpCenter.createCalls.size(), 1);
  // After the failure the label returns and the fields can be edited again, so the form is ready
  // for another attempt.
  helpCenter.creations[0].fail(std::runtime_error("reset"));
  screen.settle();
  EXPECT_EQ(shownError(*page), u"提交失败，请稍后重试"_s);
  EXPECT_EQ(button->label(), u"提交工单"_s);
  EXPECT_TRUE(page->titleField().isEnabled());
}

TEST_F(SubmitTicketPageTest, ARateLimitSaysHowLongToWait) {
  SubmitTicketPage* page = open();
  testing::scrollAndClick(findByKey<QWidget>(*page, u"submitTicket.submit"));
  // There is no settling between the click and this line, so the creation has to be started within
  // the click itself. The 30 in the exception is the number of seconds in the expected text.
  helpCenter.creations[0].fail(
      HelpCenterApiException(u"too many"_s, u"err_support_ticket_rate_limited"_s, 429, qint64{30}));
  screen.settle();
  EXPECT_EQ(shownError(*page), u"提交过于频繁，请 30 秒后再试"_s);
}

TEST_F(SubmitTicketPageTest, ClosedWhileSendingNothingHappens) {
  SubmitTicketPage* page = open();
  testing::scrollAndClick(findByKey<QWidget>(*page, u"submitTicket.submit"));
  // The page is closed first and the creation succeeds afterwards; the late result must neither
  // open a detail nor announce a submitted ticket.
  screen.navigator().pop();
  screen.settle();
  helpCenter.creations[0].complete(SupportTicketSummary{.id = 9});
  screen.settle();
  EXPECT_EQ(screen.navigator().depth(), 1);
  EXPECT_EQ(screen.overlays().currentSnackBarText(), QString());
}

// The gate shows its hint in place of the form, so the title field is hidden even though a prefill
// was given.
TEST_F(SubmitTicketPageTest, SignedOutItAsksToSignIn) {
  SubmitTicketPage* page = open(false);
  EXPECT_EQ(page->gate().state(), SignInState::signedOut);
  EXPECT_EQ(page->gate().hint().message(), u"登录后可向客服提交问题，我们会通过工单回复您。"_s);
  EXPECT_FALSE(page->titleField().isVisibleTo(page));
}

}  // namespace
}  // namespace brisvale
