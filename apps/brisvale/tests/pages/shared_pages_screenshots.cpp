// Screenshots of the shared parts that know the language and the pages (label "screenshots"):
// a page with the sign-in hint and the legal section, and a placeholder page pushed over it.

#include <gtest/gtest.h>

#include "pages/legal_compliance_entries.h"
#include "pages/login_required_hint.h"
#include "screen_capture.h"
#include "widget_finder.h"
#include "widgets/gradient_scaffold.h"
#include "widgets/scroll_body.h"

namespace brisvale {
namespace {

using testing::ShotLanguage;

QWidget* helpLikePage(platform::ProviderContainer& container, const ShotLanguage& l) {
  auto* body = new ScrollBody;
  body->addWidget(new LoginRequiredHint(
      container, l.pick(QStringLiteral("登录后即可提交工单并查看客服回复。"),
                        QStringLiteral("Sign in to submit tickets and read replies from support."))));
  body->addWidget(new LegalComplianceEntries(container));
  return new GradientScaffold(new AppBar(l.pick(QStringLiteral("帮助中心"), QStringLiteral("Help centre"))), body);
}

void expectPlainText(testing::ScreenHarness& screen, const ShotLanguage&) {
  EXPECT_EQ(testing::labelsNotInPlainText(screen.window()), QStringList());
}

TEST(SharedPagesScreenshots, SignInHintAndLegalSection) {
  testing::captureScreens(
      QStringLiteral("pages"), QStringLiteral("hint-and-legal"),
      [](const ShotLanguage& l) {
        return testing::ScreenshotScene{[l](platform::ProviderContainer& c) { return helpLikePage(c, l); }, {}, {}};
      },
      expectPlainText);
}

}  // namespace
}  // namespace brisvale
