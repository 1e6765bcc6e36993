// The deletion flows with held fakes: the status load and its notices, the checks before the
// last question, the question's answers, the acknowledgement flag sent, success and failures,
// and nothing after the screen has gone.

#include "pages/account/account_deletion_actions.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <stdexcept>

#include "completer.h"
#include "platform/async/spawn.h"
#include "qt_printers.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::Completer;

// Several passes, because a resumed coroutine may queue the event that resumes the next one. It
// does not wait for anything still held.
void drain() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Password confirmation is offered by default, so that a submit can get as far as the question.
AccountDeletionStatus status(bool subscription = false) {
  AccountDeletionStatus s;
  s.confirmationMethods = {u"password"_s};
  s.hasActiveSubscriptionHint = subscription;
  return s;
}

// Drives the real actions through fakes that count calls and hold each answer until the test gives
// it. The seams refer to members declared after `actions`, so none of them may be called while the
// fixture is still being constructed.
class AccountDeletionActionsTest : public ::testing::Test {
 protected:
  // watchShown hands out a guard that reads `shown` at each call, so a test can take the screen
  // away while a call is held.
  AccountDeletionActions actions{AccountDeletionActions::Seams{
      .fetchStatus = [this] { return fetched.task(); },
      .deleteAccount =
          [this](bool ack, QString password) {
            deletions.append({ack, password});
            return deleted.task();
          },
      .confirmDeletion =
          [this] {
            ++questions;
            return answer.task();
          },
      .showSnackBar = [this](QString text) { snacks.append(text); },
      .showSignIn = [this] { ++signIns; },
      .watchShown = [this] { return [this] { return shown; }; },
      .show = {},
  }};
  // Returns once the task has stopped at its first held answer, which is not necessarily its end.
  void run(QCoro::Task<void> task) {
    platform::spawn(std::move(task), u"test"_s);
    drain();
  }
  // The load has to be started before its answer is given, as a real reply would arrive.
  void load(AccountDeletionStatus s) {
    run(actions.loadStatus());
    fetched.complete(std::move(s));
    drain();
  }

  Completer<AccountDeletionStatus> fetched;
  Completer<std::optional<bool>> answer;
  // The deletion, held until the test completes or fails `inner`.
  struct Deleted {
    Completer<int> inner;
    QCoro::Task<void> task() { return wait(inner); }
    // Static and by value: the coroutine frame keeps its own handle on the completer, even after
    // the test assigns a new `deleted`.
    static QCoro::Task<void> wait(Completer<int> c) { (void)co_await c.task(); }
  } deleted;
  QList<std::pair<bool, QString>> deletions;
  QStringList snacks;
  int questions = 0;
  int signIns = 0;
  bool shown = true;
};

TEST_F(AccountDeletionActionsTest, LoadShowsTheStatusOrItsNotice) {
  EXPECT_TRUE(actions.state().loading);
  // The method list alone would allow a submit; the binding requirement overrides it.
  AccountDeletionStatus blocked = status();
  blocked.emailBindRequired = true;
  load(blocked);
  EXPECT_FALSE(actions.state().loading);
  EXPECT_EQ(actions.state().message, u"删除账号前需先完成邮箱验证，请联系客服协助。"_s);
  // Blocked: a submit does nothing.
  run(actions.submit(u"pw"_s));
  EXPECT_EQ(questions, 0);

  // A 404 means the feature is not open, whatever its code; an exception that is not from the API
  // reads as a network problem.
  const std::pair<std::function<void(Completer<AccountDeletionStatus>&)>, const char16_t*> failures[] = {
      {[](auto& c) { c.fail(MembershipApiException(u"x"_s, u"err_x"_s, 404)); }, u"账号删除功能暂未开放，请联系客服。"},
      {[](auto& c) { c.fail(std::runtime_error("offline")); }, u"加载失败，请检查网络后重试。"}};
  for (const auto& [fail, text] : failures) {
    // A completer answers once, so each retry gets a fresh one. The retry drops the previous
    // notice while it is loading.
    fetched = {};
    run(actions.loadStatus());
    EXPECT_TRUE(actions.state().loading);
    EXPECT_EQ(actions.state().message, std::nullopt);
    fail(fetched);
    drain();
    EXPECT_EQ(actions.state().message, QString::fromUtf16(text));
  }
}

TEST_F(AccountDeletionActionsTest, ChecksComeBeforeTheQuestion) {
  load(status(true));
  // Each of these two submits lacks one thing, first the acknowledgement and then the password,
  // and stops before the question.
  run(actions.submit(u"pw"_s));
  EXPECT_EQ(actions.state().message, u"请先确认已在应用商店管理订阅后再继续。"_s);
  actions.setAcknowledged(true);
  run(actions.submit(QString()));
  EXPECT_EQ(actions.state().message, u"请输入当前密码以确认删除。"_s);
  EXPECT_EQ(questions, 0);

  // Cancel and dismissal leave everything as it was.
  for (const std::optional<bool> reply : {std::optional<bool>(false), std::optional<bool>()}) {
    answer = {};
    // Taken while the password notice is still set, so a declined question must leave that notice
    // in place as well. A password of three spaces is not empty and does reach the question.
    const AccountDeletionState before = actions.state();
    run(actions.submit(u"   "_s));
    answer.complete(reply);
    drain();
    EXPECT_EQ(actions.state(), before);
  }
  EXPECT_EQ(questions, 2);
  EXPECT_TRUE(deletions.isEmpty());
}

TEST_F(AccountDeletionActionsTest, ADeletionSendsTheHintAsAcknowledgementAndShowsTheSignIn) {
  for (const bool subscription : {false, true}) {
    SCOPED_TRACE(subscription);
    fetched = {};
    answer = {};
    deleted = {};
    load(status(subscription));
    actions.setAcknowledged(subscription);
    // The password goes out exactly as typed, with its outer spaces.
    run(actions.submit(u"  pass  "_s));
    answer.complete(true);
    drain();
    // Still submitting here, because the deletion has been sent but not answered.
    EXPECT_TRUE(actions.state().submitting);
    deleted.inner.complete(1);
    drain();
    EXPECT_EQ(deletions.back(), (std::pair<bool, QString>{subscription, u"  pass  "_s}));
  }
  EXPECT_EQ(snacks, (QStringList{u"账号已删除"_s, u"账号已删除"_s}));
  EXPECT_EQ(signIns, 2);
}

TEST_F(AccountDeletionActionsTest, FailuresLandInTheNoticeAndTheButtonComesBack) {
  const std::pair<std::function<void(Completer<int>&)>, const char16_t*> cases[] = {
      {[](auto& c) { c.fail(MembershipApiException(u"x"_s, u"err_deletion_confirm_invalid"_s, 403)); },
       u"密码不正确，请重试。"},
      {[](auto& c) { c.fail(std::runtime_error("offline")); }, u"操作失败，请检查网络后重试。"}};
  // Loaded once for both cases: the second submit starts from the first failure's notice, which
  // shows that a failure does not block another try.
  load(status());
  for (const auto& [fail, text] : cases) {
    answer = {};
    deleted = {};
    run(actions.submit(u"pw"_s));
    answer.complete(true);
    drain();
    fail(deleted.inner);
    drain();
    EXPECT_EQ(actions.state().message, QString::fromUtf16(text));
    EXPECT_FALSE(actions.state().submitting);
  }
  EXPECT_EQ(signIns, 0);
  EXPECT_TRUE(snacks.isEmpty());
}

TEST_F(AccountDeletionActionsTest, NothingAfterTheScreenHasGone) {
  load(status());
  run(actions.submit(u"pw"_s));
  answer.complete(true);
  drain();
  // The screen goes after the deletion was sent, so the check has to happen when the answer
  // arrives and not only at the start.
  shown = false;
  deleted.inner.complete(1);
  drain();
  EXPECT_TRUE(snacks.isEmpty());
  EXPECT_EQ(signIns, 0);
  EXPECT_TRUE(actions.state().submitting);  // untouched
}

}  // namespace
}  // namespace brisvale
