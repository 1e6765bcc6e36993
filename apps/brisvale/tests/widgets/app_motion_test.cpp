/*
 * Checks how tweens and loops behave in the live and the still mode. In the live mode a virtual
 * driver supplies the time, so a value moves when the test advances it. In the still mode start()
 * delivers the outcome before it returns.
 */
#include "widgets/app_motion.h"

#include <QObject>
#include <QSignalSpy>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include "virtual_animation_driver.h"

namespace brisvale {
namespace {

using namespace std::chrono_literals;

TEST(AppMotionTest, LiveAnimationsMoveOnlyWithTheVirtualDriver) {
  testing::VirtualAnimationDriver driver;
  QObject owner;
  // Outside the range of 0 to 100, so a callback that never ran cannot pass for a value.
  double last = -1;
  QVariantAnimation* tween = AppMotion::tween(&owner, 0.0, 100.0, 400ms, QEasingCurve::Linear,
                                              [&](const QVariant& value) { last = value.toDouble(); });
  QSignalSpy finished(tween, &QAbstractAnimation::finished);
  AppMotion::start(tween);
  driver.advanceBy(0ms);  // the start time
  driver.advanceBy(200ms);
  EXPECT_NEAR(last, 50.0, 0.5);
  driver.advanceBy(200ms);
  EXPECT_DOUBLE_EQ(last, 100.0);
  EXPECT_EQ(finished.count(), 1);
}

TEST(AppMotionTest, StillModeShowsTheEndOfATweenAndOneFrameOfALoopAtOnce) {
  const AppMotion::ScopedStillMotion still;
  EXPECT_EQ(AppMotion::mode(), AppMotion::Mode::still);
  QObject owner;
  double end = -1;
  QVariantAnimation* tween = AppMotion::tween(&owner, 0.0, 1.0, 900ms, QEasingCurve::OutCubic,
                                              [&](const QVariant& value) { end = value.toDouble(); });
  QSignalSpy finished(tween, &QAbstractAnimation::finished);
  AppMotion::start(tween);
  EXPECT_DOUBLE_EQ(end, 1.0);
  // The signal is sent in still mode too, so code that waits for the end of a tween does not hang.
  EXPECT_EQ(finished.count(), 1);

  qreal phase = -1;
  // The last argument is the phase a still loop shows: one call with 0.25, after which it is
  // stopped.
  QVariantAnimation* loop = AppMotion::loop(
      &owner, 1000ms, [&](qreal p) { phase = p; }, 0.25);
  AppMotion::start(loop);
  EXPECT_NEAR(phase, 0.25, 0.001);
  EXPECT_EQ(loop->state(), QAbstractAnimation::Stopped);
}

TEST(AppMotionTest, TheModeComesBackAfterTheScope) {
  ASSERT_EQ(AppMotion::mode(), AppMotion::Mode::live);
  { const AppMotion::ScopedStillMotion still; }
  EXPECT_EQ(AppMotion::mode(), AppMotion::Mode::live);
}

}  // namespace
}  // namespace brisvale
