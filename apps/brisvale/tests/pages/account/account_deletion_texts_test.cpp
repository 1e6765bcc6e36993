// The deletion screen's texts and what it shows for a loaded, blocked, failed or busy state.

#include "pages/account/account_deletion_texts.h"

#include <gtest/gtest.h>

#include "qt_printers.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;

// The server's own words are the same in every error and appear in no expected text, so what the
// user reads must come from the code and the status.
MembershipApiException apiError(std::optional<QString> code, std::optional<int> status = 400) {
  return MembershipApiException(u"server words"_s, std::move(code), status);
}

TEST(AccountDeletionTextsTest, LoadErrors) {
  // While loading, a 404 or the code err_not_found is enough on its own to mean that the feature
  // is not open.
  EXPECT_EQ(accountDeletionLoadErrorMessage(apiError(u"err_anything"_s, 404)), u"账号删除功能暂未开放，请联系客服。"_s);
  EXPECT_EQ(accountDeletionLoadErrorMessage(apiError(u"err_not_found"_s, 400)),
            u"账号删除功能暂未开放，请联系客服。"_s);
  // Disabled wins over a binding code.
  EXPECT_EQ(accountDeletionLoadErrorMessage(apiError(u"err_email_bind_required"_s, 404)),
            u"账号删除功能暂未开放，请联系客服。"_s);
  EXPECT_EQ(accountDeletionLoadErrorMessage(apiError(u"err_deletion_reauth_required"_s)),
            u"删除账号前需先完成邮箱验证，请联系客服协助。"_s);
  // With neither a code nor a status there is nothing to go by, so the network text is used.
  EXPECT_EQ(accountDeletionLoadErrorMessage(apiError(std::nullopt, std::nullopt)), u"加载失败，请检查网络后重试。"_s);
}

TEST(AccountDeletionTextsTest, SubmitErrorsByCode) {
  // Some codes share a text: both binding codes ask for email verification, and err_not_found
  // reads like err_deletion_not_allowed. A code outside the table's known ones falls back to the
  // network text.
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"err_not_found", u"账号删除功能暂未开放，请联系客服。"},
      {u"err_email_bind_required", u"删除账号前需先完成邮箱验证，请联系客服协助。"},
      {u"err_deletion_reauth_required", u"删除账号前需先完成邮箱验证，请联系客服协助。"},
      {u"err_deletion_confirm_invalid", u"密码不正确，请重试。"},
      {u"err_subscription_ack_required", u"请先确认已在应用商店管理订阅后再继续。"},
      {u"err_deletion_not_pending", u"操作失败，请稍后重试。"},
      {u"err_deletion_rate_limited", u"操作过于频繁，请稍后再试。"},
      {u"err_deletion_not_allowed", u"账号删除功能暂未开放，请联系客服。"},
      {u"err_unknown", u"操作失败，请检查网络后重试。"},
  };
  for (const auto& [code, text] : cases) {
    EXPECT_EQ(accountDeletionSubmitErrorMessage(apiError(QString::fromUtf16(code))), QString::fromUtf16(text))
        << QString::fromUtf16(code).toStdString();
  }
  // Unlike a load, a submit does not read the status: a 404 without a code gets the general
  // failure text.
  EXPECT_EQ(accountDeletionSubmitErrorMessage(apiError(std::nullopt, 404)), u"操作失败，请检查网络后重试。"_s);
}

// The hint is matched as a store name regardless of case, and android counts as Google. Anything
// else, a web address included, gives the general wording and is not shown to the user.
TEST(AccountDeletionTextsTest, SubscriptionHintsInAnyCase) {
  const QString general = accountDeletionSubscriptionHint(u"none"_s);
  EXPECT_TRUE(general.startsWith(u"如有自动续费订阅，请先在对应应用商店（App Store 或 Google Play）"_s));
  EXPECT_TRUE(accountDeletionSubscriptionHint(u"APPLE"_s).startsWith(u"检测到您可能有 App Store"_s));
  EXPECT_TRUE(accountDeletionSubscriptionHint(u"Google"_s).startsWith(u"检测到您可能有 Google Play"_s));
  EXPECT_TRUE(accountDeletionSubscriptionHint(u"android"_s).startsWith(u"检测到您可能有 Google Play"_s));
  EXPECT_EQ(accountDeletionSubscriptionHint(u"https://billing.example/manage"_s), general);
}

// The defaults describe an account with no request, no subscription and no need to sign in again,
// so each row below names only what differs.
AccountDeletionStatus status(QStringList methods, bool subscription = false, bool reauth = false,
                             QString state = u"none"_s) {
  AccountDeletionStatus s;
  s.status = std::move(state);
  s.confirmationMethods = std::move(methods);
  s.hasActiveSubscriptionHint = subscription;
  s.reauthRequired = reauth;
  return s;
}

TEST(AccountDeletionTextsTest, ViewOfEachState) {
  // The five flags are positional. The pending row, for example, reads: not loading, no
  // acknowledgement, confirmation shown, pending notice shown, submit enabled.
  struct Case {
    const char* name;
    AccountDeletionState state;
    bool loading, acknowledge, confirmation, pending, submitEnabled;
  };
  // submitEnabled is false only while submitting. It stays true where the confirmation part is
  // hidden, so the page must go by confirmationShown as well. Re-authentication hides that part
  // even though a password method is offered.
  const Case cases[] = {
      {"loading", {}, true, false, false, false, true},
      {"failed", {.loading = false, .message = u"加载失败，请检查网络后重试。"_s}, false, false, false, false, true},
      {"ready", {.loading = false, .status = status({u"password"_s})}, false, false, true, false, true},
      {"no password method", {.loading = false, .status = status({u"email_code"_s})}, false, false, false, false, true},
      {"re-authentication",
       {.loading = false, .status = status({u"password"_s}, false, true)},
       false,
       false,
       false,
       false,
       true},
      {"subscription", {.loading = false, .status = status({u"password"_s}, true)}, false, true, true, false, true},
      {"pending",
       {.loading = false, .status = status({u"password"_s}, false, false, u"pending"_s)},
       false,
       false,
       true,
       true,
       true},
      {"submitting",
       {.loading = false, .submitting = true, .status = status({u"password"_s})},
       false,
       false,
       true,
       false,
       false},
  };
  for (const Case& c : cases) {
    const AccountDeletionView view = accountDeletionView(c.state);
    EXPECT_EQ(view.loading, c.loading) << c.name;
    EXPECT_EQ(view.acknowledgeShown, c.acknowledge) << c.name;
    EXPECT_EQ(view.confirmationShown, c.confirmation) << c.name;
    EXPECT_EQ(view.pendingNoticeShown, c.pending) << c.name;
    EXPECT_EQ(view.submitEnabled, c.submitEnabled) << c.name;
    // The notice passes through unchanged, whether it is absent or set.
    EXPECT_EQ(view.message, c.state.message) << c.name;
  }
  // With no status loaded there is no store hint to match, and the view uses a shorter text that
  // names no store, different from the general one above.
  EXPECT_EQ(accountDeletionView({.loading = false}).subscriptionHint,
            u"如有自动续费订阅，请先在对应应用商店管理并取消订阅，再申请删除账号。"_s);
}

}  // namespace
}  // namespace brisvale
