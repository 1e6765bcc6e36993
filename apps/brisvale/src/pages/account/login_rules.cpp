/*
 * Checks the typed credentials, turns a failed sign-in into one sentence for the user, and packs a
 * sign-in attempt into a submission whose callbacks own copies of what they need.
 */
#include "pages/account/login_rules.h"

#include "platform/async/handle_error.h"
#include "services/membership_api_exception.h"

namespace brisvale {

namespace {

// Taking the function by value gives the coroutine frame its own copy. An empty function is
// skipped, so a submission without a close action still succeeds.
QCoro::Task<void> closeNow(std::function<void()> close) {
  if (close) {
    close();
  }
  co_return;
}

}  // namespace

std::optional<QString> validateLoginAccount(const QString& text) {
  if (text.trimmed().isEmpty()) {
    return QStringLiteral("请输入账号");
  }
  return std::nullopt;
}

std::optional<QString> validateLoginPassword(const QString& text) {
  if (text.size() < 8) {
    return QStringLiteral("密码至少 8 位");
  }
  return std::nullopt;
}

QString loginErrorText(std::exception_ptr error) {
  const auto generic = [] { return QStringLiteral("登录失败，请检查网络后重试。"); };
  // A null pointer holds no exception to sort by type, so it gets the generic text before
  // handleError is involved.
  if (!error) {
    return generic();
  }
  return platform::handleError(
      error,
      [](const MembershipApiException& failure) {
        if (failure.code() == QStringLiteral("err_invalid_credentials")) {
          return QStringLiteral("账号或密码不正确。");
        }
        if (failure.code() == QStringLiteral("err_user_disabled")) {
          return QStringLiteral("账户已被禁用，请联系支持。");
        }
        return failure.message();
      },
      generic);
}

AccountFormSubmission loginSubmission(LoginSignIn signIn, const QString& account, const QString& password,
                                      std::function<void()> close) {
  AccountFormSubmission submission;
  // The strings are captured by value, so the request can run after the caller's texts have
  // changed or gone.
  submission.request = [signIn = std::move(signIn), account = account.trimmed(), password]() {
    return signIn(account, password);
  };
  submission.onSuccess = [close = std::move(close)]() { return closeNow(close); };
  submission.errorText = &loginErrorText;
  return submission;
}

}  // namespace brisvale
