// The deletion screen offscreen with the real navigator, dialog and snack bars (the account
// calls faked): what a status shows, and a deletion that leaves the home with the sign-in page
// above it, from which a sign-in returns to the home.

#include "pages/account/account_deletion_page.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QStyle>

#include <gtest/gtest.h>

#include "app/app_page_factories.h"
#include "completer.h"
#include "platform/state/provider_container.h"
#include "qt_printers.h"
#include "screen_harness.h"
#include "widget_finder.h"
#include "widgets/form_text_field.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::Completer;
using testing::ScreenHarness;

// Runs the page inside the real screen parts, with only the account calls and the sign-in page
// replaced. The deletion stays held until `deleted` is completed.
class AccountDeletionPageTest : public ::testing::Test {
 protected:
  void start(AccountDeletionStatus status) {
    PageFactories factories = appPageFactories();
    // A bare named widget stands for the sign-in page, so its object name is enough to recognise
    // it on top of the stack.
    factories.loginPage = [](platform::ProviderContainer&) -> QWidget* {
      auto* page = new QWidget;
      page->setObjectName(u"testLoginPage"_s);
      return page;
    };
    // Overridden before the screen starts, so that nothing can pick up the original factories
    // first.
    screen.container().overrideWithValue(pageFactoriesProvider, factories);
    screen.start();
    screen.push(new QWidget);  // the security screen below
    AccountDeletionActions::Seams seams;
    // The lambda is itself the coroutine, so `status` lives in the closure and not in the
    // coroutine frame. It is read without any suspension before it.
    seams.fetchStatus = [status]() -> QCoro::Task<AccountDeletionStatus> { co_return status; };
    seams.deleteAccount = [this](bool ack, QString password) {
      sent.append({ack, password});
      return wait(deleted);
    };
    page = new AccountDeletionPage(screen.container(), seams);
    screen.push(page);
    screen.settle();
  }
  static QCoro::Task<void> wait(Completer<int> c) { (void)co_await c.task(); }
  // isVisibleTo asks about the widget relative to the page, so the answer does not depend on the
  // window being on screen. The key must exist: a hidden part is expected to be present but not
  // visible.
  bool shown(QStringView key) { return testing::findByKey(*page, key)->isVisibleTo(page); }

  ScreenHarness screen;
  // A QPointer, because the flow may destroy the page and the test still has to ask about it
  // afterwards.
  QPointer<AccountDeletionPage> page;
  Completer<int> deleted;
  QList<std::pair<bool, QString>> sent;
};

AccountDeletionStatus passwordStatus(bool subscription) {
  AccountDeletionStatus status;
  status.confirmationMethods = {u"password"_s};
  status.hasActiveSubscriptionHint = subscription;
  status.subscriptionManageUrlHint = u"Apple"_s;
  status.status = u"pending"_s;
  return status;
}

TEST_F(AccountDeletionPageTest, AStatusWithoutPasswordConfirmationOffersNoButton) {
  AccountDeletionStatus status;
  // A method the page has no input for hides the button, the password and the checkbox, but the
  // explanation stays readable.
  status.confirmationMethods = {u"email_code"_s};
  start(status);
  EXPECT_FALSE(shown(u"deletion-submit-button"));
  EXPECT_FALSE(shown(u"deletion-password-input"));
  EXPECT_FALSE(shown(u"deletion-ack-checkbox"));
  EXPECT_TRUE(testing::visibleTexts(*page).contains(u"删除说明"_s));
  EXPECT_TRUE(testing::labelsNotInPlainText(*page).isEmpty());
}

TEST_F(AccountDeletionPageTest, ThePasswordIsTheKitsLabelledFieldObscuredWithDots) {
  start(passwordStatus(false));
  auto* input = testing::findByKey<QLineEdit>(*page, u"deletion-password-input");
  ASSERT_NE(input, nullptr);
  // The cast gives null unless the input sits directly inside the kit's field, so this also rules
  // out a bare line edit.
  auto* field = qobject_cast<FormTextField*>(input->parentWidget());
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->label(), u"当前密码"_s);
  EXPECT_EQ(input->placeholderText(), u"输入密码以确认删除"_s);
  EXPECT_EQ(input->echoMode(), QLineEdit::Password);
  // 0x2022 is the Unicode bullet, asked of the style because the style chooses the masking
  // character.
  EXPECT_EQ(input->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, input), 0x2022);
}

TEST_F(AccountDeletionPageTest, ADeletionLeavesTheHomeWithTheSignInPageAbove) {
  start(passwordStatus(true));
  EXPECT_TRUE(shown(u"deletion-ack-checkbox"));
  EXPECT_TRUE(testing::visibleTexts(*page).contains(u"您已提交删除申请，请输入密码完成确认。"_s));
  // The status hints at a subscription, so without this tick the submit would stop at a notice and
  // no dialog would open.
  testing::findByKey<QCheckBox>(*page, u"deletion-ack-checkbox")->setChecked(true);
  testing::findByKey<QLineEdit>(*page, u"deletion-password-input")->setText(u"alice-pass-1"_s);
  testing::click(testing::findByKey(*page, u"deletion-submit-button"));
  screen.settle();
  // Searched from the window, since the dialog is not part of the page; the settle before it gives
  // the dialog time to appear.
  testing::click(testing::findByKey(screen.window(), u"dialog.confirm"));
  screen.settle();
  ASSERT_EQ(sent, (QList<std::pair<bool, QString>>{{true, u"alice-pass-1"_s}}));
  deleted.complete(1);
  screen.settle();

  EXPECT_EQ(screen.overlays().currentSnackBarText(), u"账号已删除"_s);
  Navigator& navigator = screen.navigator();
  // Home, security screen and deletion page made three; the two upper ones are gone and the
  // sign-in page was added, which leaves two.
  ASSERT_EQ(navigator.depth(), 2);
  EXPECT_EQ(navigator.top()->objectName(), u"testLoginPage"_s);
  // Either outcome is fine: the widget may already be destroyed or merely be off the stack.
  EXPECT_TRUE(page.isNull() || !navigator.isShown(page));
  // A sign-in closes its page: the home is on top, never an empty window.
  navigator.pop();
  screen.settle();
  EXPECT_EQ(navigator.depth(), 1);
  EXPECT_EQ(navigator.top(), navigator.home());
  // The home cannot be popped, so the stack never becomes empty.
  EXPECT_FALSE(navigator.pop());
}

}  // namespace
}  // namespace brisvale
