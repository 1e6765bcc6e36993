// The resend flow in virtual time with a held code request: the first cool-down (60 s for none
// or 0), the label's count, a sent code's new cool-down and snack bar, a refusal's text and its
// retry-after, and nothing after the screen has gone.

#include "pages/account/code_resend_actions.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "completer.h"
#include "pages/account/email_code_rules.h"
#include "platform/async/spawn.h"
#include "platform/async/virtual_scheduler.h"
#include "qt_printers.h"
#include "services/membership_api_exception.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using testing::Completer;

// Runs the resend flow on a virtual clock with a code request that the test answers by hand.
// resend() spawns the flow, which counts itself in requests and waits on answer; the test then
// completes or fails answer and runs the scheduler so that the flow goes on. Its effects are read
// back from snacks, error and the view. Once answer has been used, a new Completer must be put in
// place before the next request.
class CodeResendActionsTest : public ::testing::Test {
 protected:
  // retryAfter is the first cool-down in seconds. The changed callback is left empty, so the tests
  // read view() themselves after moving the clock.
  std::unique_ptr<CodeResendActions> make(int retryAfter) {
    return std::make_unique<CodeResendActions>(CodeResendActions::Seams{
                                                   .request =
                                                       [this] {
                                                         ++requests;
                                                         return answer.task();
                                                       },
                                                   .errorText = registerSendCodeErrorText,
                                                   .sentText = u"验证码已发送，请查收邮箱"_s,
                                                   .showSnackBar = [this](QString text) { snacks.append(text); },
                                                   .setError = [this](std::optional<QString> text) { error = text; },
                                                   .watchShown = [this] { return [this] { return shown; }; },
                                                   .changed = {},
                                               },
                                               retryAfter, scheduler);
  }
  void resend(CodeResendActions& actions) {
    platform::spawn(actions.resend(), u"test"_s);
    // Brings the flow as far as the held request, or to its refusal, before the test looks at
    // anything.
    scheduler.runPending();
  }

  platform::VirtualScheduler scheduler;
  Completer<std::optional<qint64>> answer;
  int requests = 0;
  QStringList snacks;
  // Starts with a text so that the test can see a new request clear it.
  std::optional<QString> error = u"an older failure"_s;
  bool shown = true;
};

TEST_F(CodeResendActionsTest, TheFirstCooldown) {
  for (const auto& [given, seconds] : {std::pair{0, 60}, std::pair{90, 90}}) {
    const auto actions = make(given);
    EXPECT_EQ(actions->view(), (CodeResendActions::View{u"重新发送 (%1s)"_s.arg(seconds), false, false}));
    resend(*actions);  // refused during the cool-down
    // With 90 given, 89 s pass and the label must still count 1 s; the button comes on with the
    // last second and not before.
    scheduler.advanceBy(std::chrono::seconds(seconds - 1));
    EXPECT_EQ(actions->view().label, u"重新发送 (1s)"_s);
    scheduler.advanceBy(1s);
    EXPECT_EQ(actions->view(), (CodeResendActions::View{u"重新发送验证码"_s, true, false}));
  }
  // Both attempts fell inside a cool-down, so neither reached the request.
  EXPECT_EQ(requests, 0);
}

TEST_F(CodeResendActionsTest, ASentCodeStartsAgainAndARefusalKeepsTheButtonOffAsLongAsAsked) {
  const auto actions = make(1);
  scheduler.advanceBy(1s);
  resend(*actions);
  // While the request is out, the label has no count, yet the button is off and the last flag
  // marks the resend as running.
  EXPECT_EQ(actions->view(), (CodeResendActions::View{u"重新发送验证码"_s, false, true}));
  EXPECT_EQ(error, std::nullopt);
  // An answer without a number of seconds falls back to the 60 s cool-down.
  answer.complete(std::nullopt);
  scheduler.runPending();
  EXPECT_EQ(actions->remaining(), 60);
  EXPECT_EQ(snacks, QStringList{u"验证码已发送，请查收邮箱"_s});

  scheduler.advanceBy(60s);
  answer = {};
  resend(*actions);
  // The refusal carries 30 s, and that replaces the usual 60: the button is still off after 29 s
  // and usable after 30.
  answer.fail(MembershipApiException(u"x"_s, u"err_email_rate_limited"_s, 429, 30));
  scheduler.runPending();
  EXPECT_EQ(error, u"发送太频繁，请稍后再试"_s);
  EXPECT_EQ(actions->remaining(), 30);
  EXPECT_FALSE(actions->isResending());
  scheduler.advanceBy(29s);
  EXPECT_FALSE(actions->view().enabled);
  scheduler.advanceBy(1s);
  EXPECT_TRUE(actions->view().enabled);

  // A failure without retry-after leaves the button usable.
  answer = {};
  resend(*actions);
  answer.fail(std::runtime_error("offline"));
  scheduler.runPending();
  EXPECT_EQ(error, u"发送失败，请稍后再试"_s);
  EXPECT_TRUE(actions->view().enabled);
  // One request was sent, one refused and one failed.
  EXPECT_EQ(requests, 3);
}

TEST_F(CodeResendActionsTest, NothingAfterTheScreenHasGone) {
  const auto actions = make(1);
  scheduler.advanceBy(1s);
  resend(*actions);
  shown = false;
  // With the screen still there, these 45 s would become the new cool-down; remaining() staying at
  // 0 shows that the late answer is dropped.
  answer.complete(45);
  scheduler.runPending();
  EXPECT_TRUE(snacks.isEmpty());
  EXPECT_EQ(actions->remaining(), 0);
}

}  // namespace
}  // namespace brisvale
