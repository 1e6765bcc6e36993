// The self-check screen in the real root over a self-check the test completes by hand: the
// check when it opens, the progress and the disabled controls while it runs, the result, a
// failure and a new run, and a screen closed while its first check is still running.

#include "pages/diagnostics/windows_runtime_check_page.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <stdexcept>

#include "completer.h"
#include "pages/diagnostics/diagnostics_sources.h"
#include "runtime_check_results.h"
#include "screen_harness.h"
#include "widget_finder.h"
#include "widgets/elided_label.h"
#include "widgets/icon_button.h"
#include "widgets/navigator.h"
#include "widgets/primary_action_button.h"

namespace brisvale {
namespace {

using testing::Completer;
using testing::findAllByKey;
using testing::findByKey;
using testing::ScreenHarness;

// Each run waits for the test.
struct HeldChecks {
  // A deque, because adding at its end leaves existing elements where they are. A vector could
  // move earlier completers when it grows, while a page may still be waiting on one.
  std::deque<Completer<WindowsRuntimeCheckResult>> runs;

  // The returned function keeps a pointer to this object, which therefore must stay in place and
  // outlive the page. Every start adds one entry, so runs.size() counts the checks started and
  // runs.back() is the latest.
  WindowsRuntimeCheckRunner runner() {
    return [this] {
      runs.emplace_back();
      return runs.back().task();
    };
  }
};

class RuntimeCheckPageTest : public ::testing::Test {
 protected:
  // The runner has to be in the container before the page is built, since opening the page starts
  // the first check. Each test therefore begins with one run pending.
  void SetUp() override {
    screen_.container().overrideWithValue(windowsRuntimeCheckRunnerProvider, checks_.runner());
    screen_.start();
    page_ = new WindowsRuntimeCheckPage(screen_.container());
    screen_.push(page_);
  }

  // Dereferences the lookup, so the key must exist even while its widget is hidden. isVisible() is
  // also false when a parent is hidden.
  bool shown(const char16_t* key) { return findByKey(*page_, QStringView(key))->isVisible(); }
  bool controlsEnabled() {
    return findByKey<IconButton>(*page_, u"runtimeCheck.refresh")->isEnabled() &&
           findByKey<PrimaryActionButton>(*page_, u"runtimeCheck.rerun")->isEnabled();
  }
  // Titles of the cards on display, top to bottom. Cards hidden after an earlier result still
  // exist and are skipped; the first text of a card is its title.
  QStringList visibleCardTitles() {
    QStringList titles;
    for (QWidget* card : findAllByKey(*page_, u"runtimeCheck.message")) {
      if (card->isVisible()) titles << testing::visibleTexts(*card).first();
    }
    return titles;
  }

  // Declared before screen_ and so destroyed after it: the runner stored in the container points
  // here.
  HeldChecks checks_;
  ScreenHarness screen_;
  WindowsRuntimeCheckPage* page_ = nullptr;
};

TEST_F(RuntimeCheckPageTest, RunsWhenItOpensAndShowsTheResult) {
  ASSERT_EQ(checks_.runs.size(), 1u);
  EXPECT_TRUE(shown(u"runtimeCheck.progress"));
  EXPECT_FALSE(controlsEnabled());
  EXPECT_FALSE(shown(u"runtimeCheck.summary"));

  checks_.runs.back().complete(testing::brokenRuntimeCheck());
  screen_.settle();
  EXPECT_FALSE(shown(u"runtimeCheck.progress"));
  EXPECT_TRUE(controlsEnabled());
  EXPECT_EQ(findByKey<ElidedLabel>(*page_, u"runtimeCheck.overall")->text(), QStringLiteral("总体状态：有错误"));
  // Two errors and then three warnings, the order in which brokenRuntimeCheck lists them.
  EXPECT_EQ(visibleCardTitles(), (QStringList{"Windows 组件缺失", "VPN 后台服务未安装", "发现残留隧道服务",
                                              "暂时无法连接 VPN 后台服务", "远程桌面环境谨慎测试"}));
  // The cards sit above the single checks.
  QWidget* items = findByKey(*page_, u"runtimeCheck.items");
  QWidget* lastCard = findAllByKey(*page_, u"runtimeCheck.message").last();
  // Both positions are mapped into the page, since y() alone is relative to each widget's own
  // parent.
  EXPECT_LT(lastCard->mapTo(page_, QPoint(0, 0)).y(), items->mapTo(page_, QPoint(0, 0)).y());
  EXPECT_TRUE(testing::visibleTexts(*items).contains(QStringLiteral("检测明细")));
  EXPECT_EQ(testing::labelsNotInPlainText(*page_), QStringList());
  EXPECT_EQ(checks_.runs.size(), 1u) << "nothing runs twice";
  // "建议：" and its text in the muted colour.
  int suggestions = 0;
  for (ElidedLabel* label : lastCard->findChildren<ElidedLabel*>()) {
    if (!label->text().startsWith(QStringLiteral("建议："))) continue;
    ++suggestions;
    EXPECT_EQ(label->colour(), QColor::fromRgba(0xFFABB8D6));
  }
  // Without this count the loop would also pass when no label started with the prefix.
  EXPECT_EQ(suggestions, 1);
}

TEST_F(RuntimeCheckPageTest, AFailureIsShownAndANewRunReplacesIt) {
  checks_.runs.back().complete(testing::healthyRuntimeCheck());
  screen_.settle();
  testing::click(findByKey(*page_, u"runtimeCheck.refresh"));
  screen_.settle();
  // The first run was completed above, so a second entry proves that the refresh button started a
  // new one.
  ASSERT_EQ(checks_.runs.size(), 2u);
  EXPECT_TRUE(shown(u"runtimeCheck.progress"));
  EXPECT_FALSE(shown(u"runtimeCheck.summary")) << "the old result waits behind the progress";
  EXPECT_FALSE(controlsEnabled());
  testing::click(findByKey(*page_, u"runtimeCheck.rerun"));  // disabled: starts nothing
  screen_.settle();
  EXPECT_EQ(checks_.runs.size(), 2u);

  // The exception's what() text is expected after the failure prefix in the error card.
  checks_.runs.back().fail(std::runtime_error("whoami did not answer"));
  screen_.settle();
  EXPECT_TRUE(shown(u"runtimeCheck.error"));
  EXPECT_TRUE(testing::visibleTexts(*findByKey(*page_, u"runtimeCheck.error"))
                  .contains(QStringLiteral("检测失败：whoami did not answer")));
  EXPECT_FALSE(shown(u"runtimeCheck.summary"));
  EXPECT_TRUE(page_->state().result.has_value()) << "the older result stays in the state";

  // Starts the third run. The error must go at once, before the run has any outcome.
  testing::click(findByKey(*page_, u"runtimeCheck.rerun"));
  screen_.settle();
  EXPECT_FALSE(shown(u"runtimeCheck.error")) << "cleared when the run begins";
  // Differs from the healthy result in its level alone, so the label and muted colour checked
  // below come from that level.
  WindowsRuntimeCheckResult skipped = testing::healthyRuntimeCheck();
  skipped.overallLevel = WindowsRuntimeCheckLevel::skipped;
  checks_.runs.back().complete(skipped);
  screen_.settle();
  EXPECT_FALSE(shown(u"runtimeCheck.error"));
  EXPECT_EQ(findByKey<ElidedLabel>(*page_, u"runtimeCheck.overall")->text(), QStringLiteral("总体状态：不适用"));
  EXPECT_EQ(findByKey<ElidedLabel>(*page_, u"runtimeCheck.overall")->colour(), QColor::fromRgba(0xFFABB8D6));
  EXPECT_TRUE(visibleCardTitles().isEmpty()) << "the cards of the earlier result are gone";
}

TEST_F(RuntimeCheckPageTest, FewerMessagesOnALaterRunHideTheCardsLeftOver) {
  checks_.runs.back().complete(testing::brokenRuntimeCheck());
  screen_.settle();
  // The broken result has five messages, so five cards exist here. The next result has one: a
  // single card stays visible, four are hidden and the count is still five.
  const int cards = findAllByKey(*page_, u"runtimeCheck.message").size();
  testing::click(findByKey(*page_, u"runtimeCheck.refresh"));
  screen_.settle();
  WindowsRuntimeCheckResult one = testing::healthyRuntimeCheck();
  one.overallLevel = WindowsRuntimeCheckLevel::warning;
  one.warnings = {WindowsRuntimeCheckMessage::serviceStopped()};
  checks_.runs.back().complete(one);
  screen_.settle();
  EXPECT_EQ(visibleCardTitles(), QStringList{"VPN 后台服务未运行"});
  EXPECT_EQ(findAllByKey(*page_, u"runtimeCheck.message").size(), cards) << "cards are reused, not rebuilt";
}

TEST_F(RuntimeCheckPageTest, ClosingWhileTheFirstCheckRunsLeavesNothingToUpdate) {
  // The first run is still pending when its page is closed. Completing it afterwards resumes
  // whatever waited for it, which must not reach the closed page; page_ is not used from here on.
  screen_.navigator().pop();
  screen_.settle();
  checks_.runs.back().complete(testing::healthyRuntimeCheck());
  screen_.settle();
  // Only the home page is left.
  EXPECT_EQ(screen_.navigator().depth(), 1);
}

}  // namespace
}  // namespace brisvale
