/*
 * Checks the sign-in rules without any widgets: the two field validators, the mapping from a
 * thrown error to the text shown, and the submission that joins them to the shared form flow. The
 * first two are tables of inputs and expected texts. The submission runs in virtual time against a
 * fake sign-in that the test answers by hand, so each step happens when runPending() is called. It
 * goes from the trimmed account, through the busy state, to either an error text or the close
 * callback.
 */
#include "pages/account/login_rules.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "completer.h"
#include "platform/async/spawn.h"
#include "platform/async/virtual_scheduler.h"
#include "qt_printers.h"
#include "services/membership_api_exception.h"

namespace brisvale {
namespace {

using testing::Completer;

TEST(LoginRulesTest, TheAccountMustHoldMoreThanBlanksAndThePasswordEightUnitsAsTyped) {
  struct Row {
    QString account;
    QString password;
    // nullopt means that the field is accepted.
    std::optional<QString> accountError;
    std::optional<QString> passwordError;
  };
  const QString needAccount = QStringLiteral("请输入账号");
  const QString needPassword = QStringLiteral("密码至少 8 位");
  // The rows cover both sides of each rule: blanks and tabs count as no account, while blanks do
  // count towards the password's length. Eight Chinese characters pass because the length is in
  // UTF-16 units, not bytes.
  const std::vector<Row> rows = {
      {QStringLiteral(" \t "), QStringLiteral("12345678"), needAccount, std::nullopt},
      {QString(), QStringLiteral("1234567"), needAccount, needPassword},
      {QStringLiteral(" bob "), QStringLiteral("        "), std::nullopt, std::nullopt},
      {QStringLiteral("13800000000"), QStringLiteral("密码密码密码密码"), std::nullopt, std::nullopt},
      // Seven units: an emoji is two of them, so three emoji and a letter are seven.
      {QStringLiteral("bob"), QStringLiteral("😀😀😀a"), std::nullopt, needPassword},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(validateLoginAccount(row.account), row.accountError) << row.account.toStdString();
    EXPECT_EQ(validateLoginPassword(row.password), row.passwordError) << row.password.toStdString();
  }
}

TEST(LoginRulesTest, ErrorTextsByServerCodeThenTheMessageThenTheGenericLine) {
  struct Row {
    std::exception_ptr error;
    QString text;
  };
  // The first two rows have a server code with a fixed text, which wins over the message. The
  // device-limit code has none, so its message is shown, as it is for an error without a code.
  // Anything that is not a MembershipApiException gets the generic line, even a thrown int, so
  // what() of a foreign error never reaches the user.
  const std::vector<Row> rows = {
      {std::make_exception_ptr(
           MembershipApiException(QStringLiteral("账号或密码不正确"), QStringLiteral("err_invalid_credentials"), 401)),
       QStringLiteral("账号或密码不正确。")},
      {std::make_exception_ptr(
           MembershipApiException(QStringLiteral("账户已被禁用"), QStringLiteral("err_user_disabled"), 403)),
       QStringLiteral("账户已被禁用，请联系支持。")},
      {std::make_exception_ptr(
           MembershipApiException(QStringLiteral("设备数量已达上限"), QStringLiteral("err_device_limit_reached"), 403)),
       QStringLiteral("设备数量已达上限")},
      {std::make_exception_ptr(MembershipApiException(QStringLiteral("网络请求失败"), std::nullopt, 502)),
       QStringLiteral("网络请求失败")},
      {std::make_exception_ptr(MembershipApiException::missingToken()), QStringLiteral("登录响应缺少凭据")},
      {std::make_exception_ptr(std::runtime_error("keychain locked")), QStringLiteral("登录失败，请检查网络后重试。")},
      {std::make_exception_ptr(42), QStringLiteral("登录失败，请检查网络后重试。")},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(loginErrorText(row.error), row.text);
  }
}

// A sign-in the test answers, recording what it was given.
struct SignInFake {
  struct Call {
    QString account;
    QString password;
  };
  std::vector<Call> calls;
  // The int is just a signal; its value is dropped.
  Completer<int> answer;
  LoginSignIn signIn() {
    // The lambda records the call and then hands on the task of wait(), so calls is filled as soon
    // as the sign-in is invoked. It captures this, so the fake must outlive the submission.
    return [this](QString account, QString password) {
      calls.push_back({account, password});
      return wait(answer);
    };
  }
  // The completer is taken by value so that the coroutine keeps its own copy while suspended.
  // Answering the member still resumes it, so the copies share one outcome.
  static QCoro::Task<void> wait(Completer<int> answer) { co_await answer.task(); }
};

// The sign-in flow on the shared account form flow.
TEST(LoginSubmissionTest, SignsInTrimmedWithThePasswordAsTypedAndClosesOnlyOnSuccess) {
  platform::VirtualScheduler scheduler;
  // Installed before anything is spawned, so that the flow's tasks run on the virtual scheduler
  // and move only in runPending().
  platform::ScopedScheduler useScheduler(scheduler);
  std::vector<AccountFormState> states;
  AccountFormFlow flow(AccountFormFlow::Seams{{}, {}, [&](const AccountFormState& s) { states.push_back(s); }});
  int closes = 0;

  SignInFake failing;
  platform::spawn(flow.submit(loginSubmission(failing.signIn(), QStringLiteral("  alice@example.com \n"),
                                              QStringLiteral(" pass word "), [&] { ++closes; })));
  scheduler.runPending();
  ASSERT_EQ(failing.calls.size(), 1u);
  EXPECT_EQ(failing.calls[0].account, QStringLiteral("alice@example.com"));
  EXPECT_EQ(failing.calls[0].password, QStringLiteral(" pass word "));
  failing.answer.fail(MembershipApiException(QStringLiteral("x"), QStringLiteral("err_invalid_credentials"), 401));
  scheduler.runPending();
  EXPECT_EQ(closes, 0);
  // A failure ends the busy state and leaves the error text for the page to show, without closing
  // it.
  EXPECT_EQ(flow.state(), (AccountFormState{false, QStringLiteral("账号或密码不正确。")}));

  SignInFake succeeding;
  platform::spawn(flow.submit(loginSubmission(succeeding.signIn(), QStringLiteral("alice@example.com"),
                                              QStringLiteral("alice-pass-1"), [&] { ++closes; })));
  scheduler.runPending();
  // The second submission uses the same flow, so this also proves that a new attempt clears the
  // earlier error as it turns busy.
  EXPECT_EQ(flow.state(), (AccountFormState{true, std::nullopt}));
  succeeding.answer.complete(1);
  scheduler.runPending();
  EXPECT_EQ(closes, 1);
}

}  // namespace
}  // namespace brisvale
