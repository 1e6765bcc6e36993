/*
 * Checks the scaffold inside a navigator, where its back button depends on the page's place in the
 * stack, and on its own, where only the body's position matters.
 */
#include "widgets/gradient_scaffold.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "platform/async/virtual_scheduler.h"
#include "widget_finder.h"
#include "widgets/icon_button.h"
#include "widgets/navigator.h"

namespace brisvale {
namespace {

GradientScaffold* scaffold(const QString& title) { return new GradientScaffold(new AppBar(title), new QWidget); }

TEST(GradientScaffoldTest, TheBackButtonShowsAboveTheFirstRouteAndPopsItsPage) {
  // Declared before the navigator, so it is destroyed after it and stays in use for as long as
  // pages can queue work.
  platform::VirtualScheduler scheduler;
  const platform::ScopedScheduler use(scheduler);
  GradientScaffold* home = scaffold(QStringLiteral("Home"));
  Navigator navigator(home);
  navigator.resize(600, 400);
  navigator.show();
  EXPECT_FALSE(home->appBar()->backButton().isVisible());

  GradientScaffold* page = scaffold(QStringLiteral("设备管理"));
  navigator.pushWithoutResult(page);
  // Runs the work queued by the push; the scheduler is virtual, so nothing runs until told to.
  scheduler.runPending();
  ASSERT_TRUE(page->appBar()->backButton().isVisible());
  EXPECT_EQ(page->appBar()->title(), QStringLiteral("设备管理"));
  EXPECT_EQ(page->appBar()->height(), AppBar::kHeight);
  // Two presses in one turn (a double click): the page goes once, the one below stays.
  navigator.pushWithoutResult(new QWidget);
  // Puts the page back on top after another one has covered it.
  navigator.removeRoute(navigator.top());
  IconButton& back = page->appBar()->backButton();
  back.click();
  back.click();
  // A second pop would have tried to take the home page as well.
  EXPECT_EQ(navigator.depth(), 1);
  EXPECT_EQ(navigator.top(), home);
}

TEST(GradientScaffoldTest, TheBodySitsBelowTheBarInsideThePadding) {
  auto* body = new QWidget;
  GradientScaffold page(new AppBar(QStringLiteral("About")), body, QMargins(20, 8, 20, 20));
  page.resize(500, 400);
  page.show();
  EXPECT_EQ(body->mapTo(&page, QPoint(0, 0)), QPoint(20, AppBar::kHeight + 8));
  // 500 less 20 on either side.
  EXPECT_EQ(body->width(), 460);
}

}  // namespace
}  // namespace brisvale
