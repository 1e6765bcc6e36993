// The help diagnostics screen: its texts in both languages (the two links Chinese in both),
// following the language in place, and the two pages it opens.

#include "pages/diagnostics/help_diagnostics_page.h"

#include <gtest/gtest.h>

#include "app/app_page_factories.h"
#include "pages/diagnostics/diagnostics_sources.h"
#include "pages/diagnostics/help_diagnostics_texts.h"
#include "screen_harness.h"
#include "widget_finder.h"
#include "widgets/navigator.h"
#include "widgets/primary_action_button.h"
#include "widgets/variant_button.h"

namespace brisvale {
namespace {

using testing::findByKey;
using testing::ScreenHarness;

TEST(HelpDiagnosticsTextsTest, BothLanguagesAndTheLinksThatStayChinese) {
  // The argument chooses Chinese when true and English when false; both sets are built up front so
  // the loop at the end can compare them.
  const HelpDiagnosticsTexts zh = helpDiagnosticsTexts(true);
  const HelpDiagnosticsTexts en = helpDiagnosticsTexts(false);
  EXPECT_EQ(zh.title, QStringLiteral("帮助与诊断"));
  EXPECT_EQ(en.title, QStringLiteral("Help & diagnostics"));
  EXPECT_EQ(zh.intro, QStringLiteral("复制或分享诊断日志给客服，日志会自动脱敏。"));
  EXPECT_EQ(en.intro, QStringLiteral("Copy or share diagnostic logs with support. Logs are automatically redacted."));
  EXPECT_EQ(zh.verifying.question, QStringLiteral("为什么会显示「验证中」？"));
  EXPECT_EQ(en.verifying.question, QStringLiteral("Why does it say \"Verifying\"?"));
  EXPECT_EQ(en.connectionFails.answer,
            QStringLiteral("Retry first. If it still fails, switch to another line. China lines may not support "
                           "Google, YouTube, and other overseas services."));
  EXPECT_EQ(zh.copyLabel, QStringLiteral("复制诊断日志"));
  EXPECT_EQ(en.shareLabel, QStringLiteral("Share diagnostic log"));
  EXPECT_EQ(en.copiedSnackBar, QStringLiteral("Diagnostic log copied"));
  // These two labels are checked against the same Chinese text in both sets, so translating one of
  // them in the English set fails here.
  for (const HelpDiagnosticsTexts* texts : {&zh, &en}) {
    EXPECT_EQ(texts->selfCheckLabel, QStringLiteral("Windows 环境自检"));
    EXPECT_EQ(texts->technicalDetailsLabel, QStringLiteral("查看技术诊断详情"));
  }
}

// Factories that make named empty pages, so the test sees which one was pushed.
PageFactories recordingFactories() {
  // Starts from the app's own factories and replaces two entries, so any other page would still be
  // the real one.
  PageFactories f = appPageFactories();
  const auto named = [](const char* name) {
    // Keeps only the pointer, which stays valid after named() returns because the callers pass
    // string literals. Each call makes a new widget, recognised later by its object name.
    return [name](platform::ProviderContainer&) -> QWidget* {
      auto* page = new QWidget;
      page->setObjectName(QString::fromLatin1(name));
      return page;
    };
  };
  f.windowsRuntimeCheckPage = named("selfCheckOpened");
  f.debugDiagnosticsPage = named("detailsOpened");
  return f;
}

class HelpDiagnosticsPageTest : public ::testing::Test {
 protected:
  // The overrides go in before start() and before the page is built, so the page never sees other
  // values. No node is selected and the state is the initial one, which is enough here: no test in
  // this fixture presses the copy or share button.
  void SetUp() override {
    screen_.container().overrideWithValue(pageFactoriesProvider, recordingFactories());
    screen_.container().overrideWithValue(diagnosticsSelectedNodeProvider, std::optional<NodeInfo>());
    screen_.container().overrideWithValue(diagnosticsConnectionStateProvider, VpnUiState::initial());
    screen_.start();
    page_ = new HelpDiagnosticsPage(screen_.container());
    screen_.push(page_);
  }

  ScreenHarness screen_;
  // Kept for lookups only; the page itself is handed to the screen by push().
  HelpDiagnosticsPage* page_ = nullptr;
};

TEST_F(HelpDiagnosticsPageTest, FollowsTheLanguageInPlace) {
  // Taken before the language changes, so that the same pointers can be checked afterwards. The
  // first texts are Chinese without any choice having been made.
  auto* copy = findByKey<PrimaryActionButton>(*page_, u"helpDiagnostics.copy");
  auto* selfCheck = findByKey<VariantButton>(*page_, u"helpDiagnostics.selfCheck");
  const QStringList zh = testing::visibleTexts(*page_);
  EXPECT_TRUE(zh.contains(QStringLiteral("遇到问题？")));
  EXPECT_TRUE(zh.contains(QStringLiteral("连接失败怎么办？")));
  EXPECT_EQ(copy->label(), QStringLiteral("复制诊断日志"));

  screen_.chooseLanguage(QStringLiteral("en"));
  // Looks the button up again and compares addresses: a page that rebuilt its widgets would show
  // the right English text yet fail here, and copy and selfCheck would no longer be usable below.
  EXPECT_EQ(findByKey<PrimaryActionButton>(*page_, u"helpDiagnostics.copy"), copy) << "the same widgets";
  const QStringList en = testing::visibleTexts(*page_);
  EXPECT_TRUE(en.contains(QStringLiteral("Help & diagnostics")));
  EXPECT_TRUE(en.contains(QStringLiteral("Need help?")));
  EXPECT_TRUE(en.contains(QStringLiteral("What if connection fails?")));
  // Guards against English being added while the old Chinese label stays visible.
  EXPECT_FALSE(en.contains(QStringLiteral("遇到问题？")));
  EXPECT_EQ(copy->label(), QStringLiteral("Copy diagnostic log"));
  // Read after the switch to English: the link must not follow the language.
  EXPECT_EQ(selfCheck->text(), QStringLiteral("Windows 环境自检"));
  EXPECT_EQ(findByKey<VariantButton>(*page_, u"helpDiagnostics.technicalDetails")->text(),
            QStringLiteral("查看技术诊断详情"));
  EXPECT_EQ(testing::labelsNotInPlainText(*page_), QStringList());
}

TEST_F(HelpDiagnosticsPageTest, TheTwoLinksOpenTheSelfCheckAndTheTechnicalDetails) {
  testing::click(findByKey(*page_, u"helpDiagnostics.selfCheck"));
  // Lets the push finish before the navigator is asked for its top page.
  screen_.settle();
  // An assertion that stops the test, since the next line dereferences the pointer.
  ASSERT_NE(screen_.navigator().top(), nullptr);
  EXPECT_EQ(screen_.navigator().top()->objectName(), QStringLiteral("selfCheckOpened"));
  // Goes back to the help page, so that the second link is pressed on the visible page and the
  // next top page can only come from that press. page_ stays valid because only the page above it
  // is removed.
  screen_.navigator().pop();
  screen_.settle();
  testing::click(findByKey(*page_, u"helpDiagnostics.technicalDetails"));
  screen_.settle();
  EXPECT_EQ(screen_.navigator().top()->objectName(), QStringLiteral("detailsOpened"));
}

}  // namespace
}  // namespace brisvale
