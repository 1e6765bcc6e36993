/*
 * Checks that the bar's slide runs from show to hide, with a virtual driver supplying the time,
 * and that still mode leaves the bar parked at a fixed phase.
 */
#include "widgets/indeterminate_progress_bar.h"

#include <gtest/gtest.h>

#include "virtual_animation_driver.h"
#include "widgets/app_motion.h"

namespace brisvale {
namespace {

using namespace std::chrono_literals;

TEST(IndeterminateProgressBarTest, ItSlidesOnlyWhileShownAndStandsStillInStillMode) {
  testing::VirtualAnimationDriver driver;
  IndeterminateProgressBar bar;
  bar.resize(300, IndeterminateProgressBar::kHeight);
  EXPECT_FALSE(bar.isRunning());
  bar.show();
  EXPECT_TRUE(bar.isRunning());
  driver.advanceBy(0ms);
  driver.advanceBy(700ms);
  EXPECT_NEAR(bar.phase(), 0.5, 0.01);
  bar.hide();
  EXPECT_FALSE(bar.isRunning());

  // Still mode lasts as long as this object, so the second bar is created and shown within it.
  const AppMotion::ScopedStillMotion still;
  IndeterminateProgressBar frozen;
  frozen.show();
  EXPECT_FALSE(frozen.isRunning());
  EXPECT_NEAR(frozen.phase(), 0.35, 0.01);
}

}  // namespace
}  // namespace brisvale
