// The security screen offscreen: the body for each sign-in state, the live switch without a
// new push, and where each entry leads.

#include "pages/account/account_security_page.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/app_page_factories.h"
#include "pages/account/account_security_view.h"
#include "platform/state/provider_container.h"
#include "providers/account_providers.h"
#include "qt_printers.h"
#include "screen_harness.h"
#include "widget_finder.h"
#include "widgets/glass_card.h"
#include "widgets/navigator.h"
#include "widgets/variant_button.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::ScreenHarness;

// Drives the account security screen in an offscreen harness and checks which body it shows for
// each sign-in state and which page an entry opens. signedInState is the one switch: the
// overridden isLoggedInProvider watches it, so setState() makes that provider run again and the
// page already on the stack changes its body. The page factories are replaced by recorders that
// add a name to opened and return a blank widget, so a click leaves one more route and one more
// name. start() has to come first, since screen and page are null until then.
const platform::StateProvider<int> signedInState{u"testSignedIn"_s, [](platform::Ref&) { return 1; }};

TEST(AccountSecurityViewTest, BodyForEachSignInState) {
  using platform::AsyncValue;
  EXPECT_EQ(accountSecurityBody(AsyncValue<bool>::loading()), AccountSecurityBody::loading);
  EXPECT_EQ(accountSecurityBody(AsyncValue<bool>::failure(std::make_exception_ptr(std::runtime_error("x")))),
            AccountSecurityBody::error);
  EXPECT_EQ(accountSecurityBody(AsyncValue<bool>::data(false)), AccountSecurityBody::signedOut);
  EXPECT_EQ(accountSecurityBody(AsyncValue<bool>::data(true)), AccountSecurityBody::signedIn);
}

class AccountSecurityPageTest : public ::testing::Test {
 protected:
  void start(const char* language = "zh") {
    ScreenHarness::Options options;
    options.platformLocale = AppLocale(QString::fromLatin1(language));
    screen = std::make_unique<ScreenHarness>(options);
    // 1 signed in, 0 signed out, -1 failing.
    screen->container().overrideWith(isLoggedInProvider, [](platform::Ref& ref) -> QCoro::Task<bool> {
      const int state = ref.watch(signedInState);
      // Thrown inside a coroutine, so the error ends up in the returned task, and the page is
      // expected to show its text.
      if (state < 0) throw std::runtime_error("store unreadable");
      co_return state == 1;
    });
    PageFactories factories = appPageFactories();
    const auto record = [this](const char* name) {
      return [this, name](platform::ProviderContainer&) -> QWidget* {
        opened.append(QString::fromLatin1(name));
        return new QWidget;
      };
    };
    factories.forgotPasswordPage = record("forgot");
    factories.helpCenterPage = record("help");
    factories.accountDeletionPage = record("deletion");
    factories.loginPage = record("login");
    // The overrides are in place before the page is built, so its first reading already gets the
    // fakes.
    screen->container().overrideWithValue(pageFactoriesProvider, factories);
    screen->start();
    screen->push(new AccountSecurityPage(screen->container()));
    screen->settle();
    // Not owned here; the navigator's top route at this moment is the security page, and later
    // pushes leave this pointer on it.
    page = screen->navigator().top();
  }
  void setState(int state) {
    screen->container().notifier(signedInState).setState(state);
    screen->settle();
  }
  // isVisibleTo() asks about visibility relative to the page, so the window itself need not be on
  // display. A hidden entry still has to be in the widget tree, because the lookup result is used
  // directly.
  bool shown(QStringView key) { return testing::findByKey(*page, key)->isVisibleTo(page); }

  std::unique_ptr<ScreenHarness> screen;
  QWidget* page = nullptr;
  QStringList opened;
};

TEST_F(AccountSecurityPageTest, SwitchesBetweenPromptAndCardsInPlace) {
  start();
  EXPECT_TRUE(shown(u"security-delete-account"));
  EXPECT_TRUE(testing::visibleTexts(*page).contains(u"永久删除账号与相关数据，操作不可恢复"_s));
  setState(0);
  EXPECT_FALSE(shown(u"security-delete-account"));
  EXPECT_FALSE(shown(u"security-reset-password"));
  EXPECT_TRUE(shown(u"loginRequiredHint.signIn"));
  EXPECT_TRUE(testing::visibleTexts(*page).contains(u"登录后可管理密码、删除账号等安全设置。"_s));
  setState(-1);
  EXPECT_FALSE(shown(u"loginRequiredHint.signIn"));
  EXPECT_TRUE(testing::visibleTexts(*page).contains(u"store unreadable"_s));
  setState(1);
  EXPECT_TRUE(shown(u"security-help"));
  // Home and the security page: three changes of state have pushed no route.
  EXPECT_EQ(screen->navigator().depth(), 2);
  EXPECT_TRUE(testing::labelsNotInPlainText(*page).isEmpty());
}

TEST_F(AccountSecurityPageTest, EachEntryPushesItsPage) {
  start("en");
  EXPECT_TRUE(testing::visibleTexts(*page).contains(u"Account & security"_s));
  for (const char16_t* key : {u"security-reset-password", u"security-help", u"security-delete-account"}) {
    testing::click(testing::findByKey(*page, key));
    screen->settle();
    // Home, the security page and the recorder's widget. A fatal check, because with a lower depth
    // the pop below would take away the page under test.
    ASSERT_EQ(screen->navigator().depth(), 3);
    screen->navigator().pop();
    screen->settle();
  }
  setState(0);
  testing::click(testing::findByKey(*page, u"loginRequiredHint.signIn"));
  screen->settle();
  EXPECT_EQ(opened, (QStringList{u"forgot"_s, u"help"_s, u"deletion"_s, u"login"_s}));
}

}  // namespace
}  // namespace brisvale
