// The rules of the registration and password-reset forms: the e-mail check, the field
// validators, the cool-down, the labels and the error tables.

#include "pages/account/email_code_rules.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "qt_printers.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;

// These tests call the form rules directly with literal inputs and compare the results with the
// exact texts a user reads, so a change in wording fails here. Validators answer with an optional
// text, where an empty optional means the field is accepted. The cool-down and error-table rules
// take a std::exception_ptr, so failures are built as values without a throw in the test. The
// tables are walked row by row with EXPECT, and one bad row does not hide the others.
TEST(EmailCodeRulesTest, EmailFormat) {
  const QString local = QString(64, u'a');
  // The domain part fills what is left of 254 characters: 254 - 64 - 1 for the @ - 4 for ".com"
  // gives 185 letters. One more "b" makes 255, which must be refused, so the two rows pin both
  // sides of the limit.
  const QString longDomain = QString(254 - 64 - 1 - 4, u'b');
  const std::pair<QString, bool> cases[] = {
      {u"  Alice.Smith+vpn@Example.COM "_s, true},
      {u"a@b.co"_s, true},
      {u"a@b.c"_s, false},  // last label of one letter
      {u"ab"_s, false},
      {u"alice smith@example.com"_s, false},
      {u"alicé@example.com"_s, false},
      {u"alice@example.com\n"_s, true},  // trimmed first
      {u"alice@exa\nmple.com"_s, false},
      {local + u"@"_s + longDomain + u".com"_s, true},    // 254
      {local + u"@"_s + longDomain + u"b.com"_s, false},  // 255
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(isValidEmailFormat(text), valid) << text.toStdString();
  EXPECT_EQ(normalizedEmail(u"  Bob@Example.com "_s), u"bob@example.com"_s);
}

TEST(EmailCodeRulesTest, FieldValidators) {
  EXPECT_EQ(validateEmailField(u""_s), u"请输入正确邮箱"_s);
  EXPECT_EQ(validateEmailField(u"a@b.co"_s), std::nullopt);
  EXPECT_EQ(validateCodeField(u"12345"_s), u"请输入 6 位验证码"_s);
  EXPECT_EQ(validateCodeField(u"123456"_s), std::nullopt);
  EXPECT_EQ(validatePasswordField(u"1234567"_s), u"密码至少 8 位"_s);
  // Eight spaces pass: the password is measured as typed, without trimming, unlike the e-mail.
  EXPECT_EQ(validatePasswordField(u"        "_s), std::nullopt);
  // The trailing space alone makes the two differ, so the comparison is exact.
  EXPECT_EQ(validateConfirmation(u"password1 "_s, u"password1"_s), u"两次输入的密码不一致"_s);
  EXPECT_EQ(validateConfirmation(u"password1"_s, u"password1"_s), std::nullopt);
}

TEST(EmailCodeRulesTest, CooldownAndLabels) {
  // No value and zero both fall back to 60 seconds, while a positive value such as 90 is taken as
  // it is.
  EXPECT_EQ(resendCooldownSeconds(std::nullopt), 60);
  EXPECT_EQ(resendCooldownSeconds(0), 60);
  EXPECT_EQ(resendCooldownSeconds(90), 90);
  EXPECT_EQ(resendLabel(0), u"重新发送验证码"_s);
  EXPECT_EQ(resendLabel(30), u"重新发送 (30s)"_s);
  EXPECT_EQ(refusedResendCooldown(
                std::make_exception_ptr(MembershipApiException(u"x"_s, u"err_email_rate_limited"_s, 429, 30))),
            30);
  // Status 429 alone does not start a cool-down: with another code and zero seconds the result is
  // empty.
  EXPECT_EQ(refusedResendCooldown(std::make_exception_ptr(MembershipApiException(u"x"_s, u"err_x"_s, 429, 0))),
            std::nullopt);
  EXPECT_EQ(refusedResendCooldown(std::make_exception_ptr(std::runtime_error("x"))), std::nullopt);
}

// The message "server words" appears in none of the expected texts, which shows that these tables
// choose by code and do not pass the server's message on, even for err_other.
std::exception_ptr api(const char16_t* code) {
  return std::make_exception_ptr(MembershipApiException(u"server words"_s, QString::fromUtf16(code), 400));
}

TEST(EmailCodeRulesTest, ErrorTables) {
  const std::exception_ptr plain = std::make_exception_ptr(std::runtime_error("offline"));
  struct Case {
    const char16_t* code;
    const char16_t* registerSend;
    const char16_t* resetSend;
    const char16_t* verify;
    const char16_t* confirm;
  };
  const Case cases[] = {
      {u"err_invalid_email", u"请输入正确邮箱", u"请输入正确邮箱", u"注册失败，请稍后再试", u"重置失败，请稍后再试"},
      {u"err_email_exists", u"该邮箱已注册，请直接登录", u"发送失败，请稍后再试", u"该邮箱已注册，请直接登录",
       u"重置失败，请稍后再试"},
      {u"err_email_rate_limited", u"发送太频繁，请稍后再试", u"发送太频繁，请稍后再试", u"注册失败，请稍后再试",
       u"重置失败，请稍后再试"},
      {u"err_email_temporarily_unavailable", u"验证码发送失败，请稍后再试", u"发送失败，请稍后再试",
       u"注册失败，请稍后再试", u"重置失败，请稍后再试"},
      {u"err_invalid_code", u"发送失败，请稍后再试", u"发送失败，请稍后再试", u"验证码错误", u"验证码错误"},
      {u"err_code_expired", u"发送失败，请稍后再试", u"发送失败，请稍后再试", u"验证码已过期，请重新获取",
       u"验证码已过期，请重新获取"},
      {u"err_code_locked", u"发送失败，请稍后再试", u"发送失败，请稍后再试", u"错误次数过多，请重新获取验证码",
       u"错误次数过多，请重新获取验证码"},
      {u"err_weak_password", u"发送失败，请稍后再试", u"发送失败，请稍后再试", u"密码至少 8 位", u"密码至少 8 位"},
      {u"err_other", u"发送失败，请稍后再试", u"发送失败，请稍后再试", u"注册失败，请稍后再试",
       u"重置失败，请稍后再试"},
  };
  // The same code goes through all four tables because its meaning depends on the step:
  // err_email_exists has its own text when registering but the general one when resetting. The
  // streamed code names the failing row.
  for (const Case& c : cases) {
    EXPECT_EQ(registerSendCodeErrorText(api(c.code)), QString::fromUtf16(c.registerSend))
        << QString::fromUtf16(c.code).toStdString();
    EXPECT_EQ(resetSendCodeErrorText(api(c.code)), QString::fromUtf16(c.resetSend))
        << QString::fromUtf16(c.code).toStdString();
    EXPECT_EQ(registerVerifyErrorText(api(c.code)), QString::fromUtf16(c.verify))
        << QString::fromUtf16(c.code).toStdString();
    EXPECT_EQ(resetConfirmErrorText(api(c.code)), QString::fromUtf16(c.confirm))
        << QString::fromUtf16(c.code).toStdString();
  }
  // An exception that is not a MembershipApiException gets the same general text as an unknown
  // code.
  EXPECT_EQ(registerSendCodeErrorText(plain), u"发送失败，请稍后再试"_s);
  EXPECT_EQ(resetSendCodeErrorText(plain), u"发送失败，请稍后再试"_s);
  EXPECT_EQ(registerVerifyErrorText(plain), u"注册失败，请稍后再试"_s);
  EXPECT_EQ(resetConfirmErrorText(plain), u"重置失败，请稍后再试"_s);
}

}  // namespace
}  // namespace brisvale
