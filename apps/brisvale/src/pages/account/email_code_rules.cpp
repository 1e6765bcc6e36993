/*
 * Checks and normalises what is typed into the account forms, turns failed requests into the
 * Chinese messages shown for them, and works out the resend cool-down and its label. Errors arrive
 * as exception pointers: the text functions take the service's error code out of them, compare it
 * with the codes they know and end in a general message for the rest. The functions keep no state
 * between calls, so they can be called in any order.
 */
#include "pages/account/email_code_rules.h"

#include <QRegularExpression>

#include "platform/async/handle_error.h"

namespace brisvale {

namespace {

// The code of an account client error, none for every other error.
std::optional<QString> codeOf(std::exception_ptr error) {
  // A null pointer holds no exception to examine. An account error without a code gives an empty
  // string, which equals none of the codes compared below and so leads to the general message, as
  // none does.
  if (!error) return std::nullopt;
  return platform::handleError(
      error, [](const MembershipApiException& failure) { return std::optional(failure.code().value_or(QString())); },
      [] { return std::nullopt; });
}

const QString kSendFailed = QStringLiteral("发送失败，请稍后再试");

}  // namespace

// Field check and request both use this form, so capitals or outer spaces are no reason to refuse
// an address.
QString normalizedEmail(const QString& text) { return text.trimmed().toLower(); }

bool isValidEmailFormat(const QString& text) {
  // Static, so the pattern is built once. It lists lower-case letters only, which works because
  // the text is normalised before the match; the anchoring stops a longer text from passing on a
  // fitting part.
  static const QRegularExpression pattern(
      QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9._%+\\-]+@[a-z0-9.\\-]+\\.[a-z]{2,}")));
  const QString email = normalizedEmail(text);
  // The pattern sets no upper limit, so it is set here: 254 characters pass, 255 do not.
  if (email.size() < 3 || email.size() > 254) return false;
  return pattern.match(email).hasMatch();
}

std::optional<QString> validateEmailField(const QString& text) {
  if (isValidEmailFormat(text)) return std::nullopt;
  return QStringLiteral("请输入正确邮箱");
}

std::optional<QString> validateCodeField(const QString& text) {
  if (text.trimmed().size() == 6) return std::nullopt;
  return QStringLiteral("请输入 6 位验证码");
}

std::optional<QString> validatePasswordField(const QString& text) {
  // Counted as typed, without trimming: 8 characters pass, 7 do not.
  if (text.size() >= 8) return std::nullopt;
  return QStringLiteral("密码至少 8 位");
}

std::optional<QString> validateConfirmation(const QString& text, const QString& password) {
  // Two empty texts are equal and pass; an empty password is refused by validatePasswordField.
  if (text == password) return std::nullopt;
  return QStringLiteral("两次输入的密码不一致");
}

int resendCooldownSeconds(std::optional<qint64> retryAfter) {
  // 90 stays 90, 100000 becomes 86400 (one day), and 0, a negative number or none gives 60. The
  // limit is applied before the cast, so the value fits an int.
  if (retryAfter && *retryAfter >= 1) return static_cast<int>(std::min<qint64>(*retryAfter, 24 * 3600));
  return 60;
}

QString registerSendCodeErrorText(std::exception_ptr error) {
  // None compares unequal to each code, so an error of another kind falls through to the last
  // line.
  const std::optional<QString> code = codeOf(error);
  if (code == u"err_invalid_email") return QStringLiteral("请输入正确邮箱");
  if (code == u"err_email_exists") return QStringLiteral("该邮箱已注册，请直接登录");
  if (code == u"err_email_rate_limited") return QStringLiteral("发送太频繁，请稍后再试");
  if (code == u"err_email_temporarily_unavailable") return QStringLiteral("验证码发送失败，请稍后再试");
  return kSendFailed;
}

QString registerVerifyErrorMessage(const MembershipApiException& error) {
  const QString code = error.code().value_or(QString());
  if (code == u"err_invalid_code") return QStringLiteral("验证码错误");
  if (code == u"err_code_expired") return QStringLiteral("验证码已过期，请重新获取");
  if (code == u"err_code_locked") return QStringLiteral("错误次数过多，请重新获取验证码");
  if (code == u"err_weak_password") return QStringLiteral("密码至少 8 位");
  if (code == u"err_email_exists") return QStringLiteral("该邮箱已注册，请直接登录");
  return QStringLiteral("注册失败，请稍后再试");
}

// A null pointer and an error of another kind get the same text as an unknown code.
QString registerVerifyErrorText(std::exception_ptr error) {
  const auto generic = [] { return QStringLiteral("注册失败，请稍后再试"); };
  if (!error) return generic();
  return platform::handleError(
      error, [](const MembershipApiException& failure) { return registerVerifyErrorMessage(failure); }, generic);
}

QString resetSendCodeErrorText(std::exception_ptr error) {
  const std::optional<QString> code = codeOf(error);
  if (code == u"err_invalid_email") return QStringLiteral("请输入正确邮箱");
  if (code == u"err_email_rate_limited") return QStringLiteral("发送太频繁，请稍后再试");
  return kSendFailed;
}

QString resetConfirmErrorText(std::exception_ptr error) {
  const std::optional<QString> code = codeOf(error);
  if (code == u"err_invalid_code") return QStringLiteral("验证码错误");
  if (code == u"err_code_expired") return QStringLiteral("验证码已过期，请重新获取");
  if (code == u"err_code_locked") return QStringLiteral("错误次数过多，请重新获取验证码");
  if (code == u"err_weak_password") return QStringLiteral("密码至少 8 位");
  return QStringLiteral("重置失败，请稍后再试");
}

std::optional<int> refusedResendCooldown(std::exception_ptr error) {
  if (!error) return std::nullopt;
  return platform::handleError(
      error,
      [](const MembershipApiException& failure) -> std::optional<int> {
        // Zero and negative values are sorted out first, since resendCooldownSeconds would turn
        // them into 60. Larger ones get its one-day limit.
        if (failure.retryAfter() && *failure.retryAfter() > 0) return resendCooldownSeconds(failure.retryAfter());
        return std::nullopt;
      },
      [] { return std::nullopt; });
}

QString resendLabel(int remainingSeconds) {
  // 0 gives the plain label, 42 gives "重新发送 (42s)".
  if (remainingSeconds < 1) return QStringLiteral("重新发送验证码");
  return QStringLiteral("重新发送 (%1s)").arg(remainingSeconds);
}

}  // namespace brisvale
