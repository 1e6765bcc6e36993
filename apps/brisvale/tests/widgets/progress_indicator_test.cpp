/*
 * Steps a spinner on virtual time: it turns from show() to hide(), but holds a fixed phase while
 * still motion is in force.
 */
#include "widgets/progress_indicator.h"

#include <gtest/gtest.h>

#include "virtual_animation_driver.h"
#include "widgets/app_motion.h"

namespace brisvale {
namespace {

TEST(ProgressIndicatorTest, TurnsWhileShownAndStopsWhenHidden) {
  testing::VirtualAnimationDriver driver;
  ProgressIndicator indicator;
  EXPECT_FALSE(indicator.isSpinning());
  indicator.show();
  EXPECT_TRUE(indicator.isSpinning());
  driver.advanceBy(std::chrono::milliseconds(0));
  // Read after the zero step, so the comparison covers just the 275 ms that follow.
  const qreal start = indicator.phase();
  driver.advanceBy(std::chrono::milliseconds(275));
  EXPECT_NE(indicator.phase(), start);
  indicator.hide();
  EXPECT_FALSE(indicator.isSpinning());
}

TEST(ProgressIndicatorTest, StandsStillInScreenshots) {
  const AppMotion::ScopedStillMotion still;
  ProgressIndicator indicator;
  indicator.show();
  EXPECT_FALSE(indicator.isSpinning());
  EXPECT_DOUBLE_EQ(indicator.phase(), 0.3);
}

}  // namespace
}  // namespace brisvale
