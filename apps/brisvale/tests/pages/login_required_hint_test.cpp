/*
 * Shows the sign-in hint on a real navigator and checks its texts and where its button leads. The
 * fixture replaces the login page factory with a plain widget and a counter, so the tests see how
 * often the page is built and whether it ended up on top. Each test must call start before it
 * touches the hint.
 */
#include "pages/login_required_hint.h"

#include <gtest/gtest.h>

#include "app/app_page_factories.h"
#include "screen_harness.h"
#include "widget_finder.h"
#include "widgets/navigator.h"
#include "widgets/primary_action_button.h"

namespace brisvale {
namespace {

using testing::ScreenHarness;

class LoginRequiredHintTest : public ::testing::Test {
 protected:
  void start(const char* language) {
    ScreenHarness::Options options;
    options.platformLocale = AppLocale(QString::fromLatin1(language));
    screen_ = std::make_unique<ScreenHarness>(options);
    PageFactories factories = appPageFactories();
    factories.loginPage = [this](platform::ProviderContainer&) {
      ++loginPages_;
      auto* page = new QWidget;
      page->setObjectName(QStringLiteral("testLoginPage"));
      return page;
    };
    // Overridden before the screen starts, so the hint finds the fake factory from the outset.
    screen_->container().overrideWithValue(pageFactoriesProvider, factories);
    screen_->start([this](platform::ProviderContainer& container) {
      hint_ = new LoginRequiredHint(container, QStringLiteral("登录后即可查看你的工单"));
      return hint_;
    });
  }

  std::unique_ptr<ScreenHarness> screen_;
  // A plain pointer to the widget handed to the screen; it is valid only while the screen keeps
  // that widget.
  LoginRequiredHint* hint_ = nullptr;
  int loginPages_ = 0;
};

TEST_F(LoginRequiredHintTest, TheButtonPushesTheSignInPageOnTheNearestNavigator) {
  start("zh");
  EXPECT_EQ(hint_->heading(), QStringLiteral("需要登录"));
  EXPECT_EQ(hint_->signInButton().label(), QStringLiteral("去登录"));
  testing::click(testing::findByKey<PrimaryActionButton>(*hint_, u"loginRequiredHint.signIn"));
  screen_->settle();
  EXPECT_EQ(loginPages_, 1);
  // Depth 2 is the hint's page plus the pushed one; a wrong depth stops the test before top() is
  // read.
  ASSERT_EQ(screen_->navigator().depth(), 2);
  EXPECT_EQ(screen_->navigator().top()->objectName(), QStringLiteral("testLoginPage"));
}

TEST_F(LoginRequiredHintTest, EnglishTextsAroundTheMessageAsGivenAndLanguageChangesInPlace) {
  start("en");
  EXPECT_EQ(testing::visibleTexts(*hint_),
            (QStringList{QStringLiteral("Sign in required"), QStringLiteral("登录后即可查看你的工单"),
                         QStringLiteral("Sign in")}));
  screen_->chooseLanguage(QStringLiteral("zh"));
  // The same hint object is read again, so the heading must change without a rebuild, while the
  // caller's message stays untouched.
  EXPECT_EQ(hint_->heading(), QStringLiteral("需要登录"));
  EXPECT_EQ(hint_->message(), QStringLiteral("登录后即可查看你的工单"));
}

}  // namespace
}  // namespace brisvale
