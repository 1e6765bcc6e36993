// The screen tests' shared waits and snack bar log, on the screen harness: a wait that runs
// out ends by its deadline and names what it waited for and what the screen showed; a wait
// runs the virtual wake-ups due now; the log keeps bars that came and went between two looks.

#include <QElapsedTimer>
#include <QPushButton>

#include <gtest/gtest.h>

#include "screen_harness.h"
#include "screen_wait.h"
#include "snack_bar_log.h"
#include "widgets/overlay_host.h"

namespace brisvale::testing {
namespace {

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

QWidget* samplePage(platform::ProviderContainer&) {
  auto* page = new QWidget;
  page->setObjectName(u"samplePage"_s);
  auto* button = new QPushButton(u"Go"_s, page);
  button->setObjectName(u"sample-button"_s);
  return page;
}

TEST(ScreenWaitTest, ATimedOutSettleEndsByItsDeadlineAndSaysWhatItWaitedForAndWhatTheScreenShowed) {
  ScreenHarness screen;
  screen.start(samplePage);
  for (const std::chrono::milliseconds length : {7ms, 53ms, 151ms}) {
    QElapsedTimer clock;
    clock.start();
    const ::testing::AssertionResult waited = screen.settleUntil([] { return false; }, u"nothing"_s, length);
    EXPECT_GE(clock.elapsed(), length.count()) << "returned before its deadline";
    ASSERT_FALSE(waited) << length.count() << " ms";
    const std::string message = waited.message();
    EXPECT_NE(message.find("waited " + std::to_string(length.count()) + " ms for nothing"), std::string::npos)
        << message;
    EXPECT_NE(message.find("top: samplePage"), std::string::npos) << message;
    EXPECT_NE(message.find("sample-button"), std::string::npos) << message;
  }
}

TEST(ScreenWaitTest, ASettleRunsTheVirtualWakeUpsDueNow) {
  ScreenHarness screen;
  screen.start(samplePage);
  bool woken = false;
  platform::TimerHandle timer = screen.scheduler().singleShot(0ms, [&] { woken = true; });
  EXPECT_TRUE(screen.settleUntil([&] { return woken; }, u"the wake-up"_s, 5s));
}

TEST(ScreenWaitTest, TheSnackBarLogKeepsEveryBarShownHoweverBriefly) {
  ScreenHarness screen;
  screen.start(samplePage);
  SnackBarLog log(screen.overlays());
  screen.overlays().showSnackBar(u"first"_s, 100ms);
  screen.overlays().showSnackBar(u"second"_s, 100ms);
  screen.scheduler().advanceBy(250ms);
  screen.settle();
  EXPECT_EQ(screen.overlays().currentSnackBarText(), QString());
  EXPECT_EQ(log.texts(), (QStringList{u"first"_s, u"second"_s}));
  EXPECT_TRUE(log.contains(u"second"_s));
}

}  // namespace
}  // namespace brisvale::testing
