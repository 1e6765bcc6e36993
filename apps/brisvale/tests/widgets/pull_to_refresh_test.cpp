// Pull-to-refresh on a scroll body: an upward wheel past the threshold at the top runs the
// refresh once, its indicator turns until the refresh ends, and pulls elsewhere or meanwhile
// do nothing.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QWheelEvent>

#include "completer.h"
#include "platform/async/virtual_scheduler.h"
#include "widgets/progress_indicator.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/scroll_body.h"

namespace brisvale {
namespace {

// Sends one wheel step straight to the target. deltaY is the angle delta: positive scrolls up, and
// 120 is one usual notch. sendEvent delivers the event before it returns, so checks can follow at
// once.
void wheel(QWidget* target, int deltaY) {
  QWheelEvent event(QPointF(10, 10), target->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, deltaY), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &event);
}

class PullToRefreshTest : public ::testing::Test {
 protected:
  PullToRefreshTest() {
    for (int i = 0; i < 40; ++i) body.addWidget(new QLabel(QStringLiteral("row %1").arg(i)));
    body.resize(300, 200);
    body.show();
    scheduler.runPending();
  }
  // Completes what still waits and runs the scheduler while the members are alive, so that no
  // refresh stays suspended.
  ~PullToRefreshTest() override {
    for (testing::Completer<bool>& done : pending) done.complete(true);
    scheduler.runPending();
  }

  QCoro::Task<void> refresh() {
    ++runs;
    // Waits on a copy, because a later emplace_back may move the list's storage while this refresh
    // is suspended.
    testing::Completer<bool> done = pending.emplace_back();
    co_await done.task();
  }

  platform::VirtualScheduler scheduler;
  platform::ScopedScheduler useScheduler{scheduler};
  ScrollBody body;
  QList<testing::Completer<bool>> pending;
  int runs = 0;
  PullToRefresh* pull = new PullToRefresh(body, [this] { return refresh(); });
};

TEST_F(PullToRefreshTest, APullAtTheTopRefreshesOnceUntilTheRefreshEnds) {
  wheel(body.viewport(), 120);
  EXPECT_EQ(runs, 0);
  // One notch stays below the threshold; the second brings the pull to 240 and starts the refresh.
  wheel(body.viewport(), 120);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(pull->isRefreshing());
  EXPECT_TRUE(pull->indicator().isVisible());
  wheel(body.viewport(), 240);
  pull->trigger();
  EXPECT_EQ(runs, 1);
  pending[0].complete(true);
  scheduler.runPending();
  EXPECT_FALSE(pull->isRefreshing());
  EXPECT_FALSE(pull->indicator().isVisible());
  pull->trigger();
  EXPECT_EQ(runs, 2);
}

TEST_F(PullToRefreshTest, NoPullAwayFromTheTopOrDownwards) {
  body.verticalScrollBar()->setValue(body.verticalScrollBar()->maximum());
  // Twice the 240 that is enough at the top, so only the scroll position can hold the refresh
  // back.
  wheel(body.viewport(), 480);
  EXPECT_EQ(runs, 0);
  body.verticalScrollBar()->setValue(0);
  wheel(body.viewport(), 120);
  // The downward notch undoes the pull before it: 120, -120, 120 leaves 120, under the threshold,
  // although the two upward notches alone would reach 240.
  wheel(body.viewport(), -120);
  wheel(body.viewport(), 120);
  EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace brisvale
