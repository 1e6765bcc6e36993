/*
 * Puts widgets on a page, in a dialog and outside both, and asks guards whether they still count
 * as shown. A page counts as long as it is a route, dialog content as long as the dialog is open,
 * and a loose widget as long as it exists. Each guard is asked again after a change, so it has to
 * follow the current state and not the one it was created in.
 */
#include "widgets/shown_guard.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "platform/async/spawn.h"
#include "platform/async/virtual_scheduler.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

namespace brisvale {
namespace {

class ShownGuardTest : public ::testing::Test {
 protected:
  ShownGuardTest() {
    auto* layout = new QVBoxLayout(&window_);
    navigator_ = new Navigator(new QWidget);
    layout->addWidget(navigator_);
    overlays_ = new OverlayHost(window_, scheduler_);
    window_.show();
  }

  // Declared before the window and so destroyed after it, together with the widgets the window
  // owns.
  platform::VirtualScheduler scheduler_;
  platform::ScopedScheduler useScheduler_{scheduler_};
  QWidget window_;
  Navigator* navigator_;
  OverlayHost* overlays_;
};

TEST_F(ShownGuardTest, APageIsShownWhileItIsARouteCoveredOrNot) {
  auto* page = new QWidget;
  auto* inside = new QWidget(page);
  navigator_->pushWithoutResult(page);
  const ShownGuard guard(inside);
  EXPECT_TRUE(guard);
  navigator_->pushWithoutResult(new QWidget);
  EXPECT_TRUE(guard) << "covered by another page";
  navigator_->pop();
  navigator_->pop();
  EXPECT_FALSE(guard) << "popped, though not deleted yet";
  scheduler_.runPending();
  // Delivers deferred deletions without an event loop. Once the guarded widget is gone, widget()
  // has to return null, not a dangling pointer.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(guard);
  EXPECT_EQ(guard.widget(), nullptr);
}

TEST_F(ShownGuardTest, AWidgetInADialogIsShownWhileTheDialogIsOpen) {
  auto* content = new QWidget;
  auto* inside = new QWidget(content);
  platform::spawn(overlays_->showDialog(content), QStringLiteral("dialog"));
  const ShownGuard guard(inside);
  EXPECT_TRUE(guard);
  overlays_->close(content);
  EXPECT_FALSE(guard);
}

TEST_F(ShownGuardTest, TheHomeAndAWidgetOutsideAnyNavigatorAreShownWhileTheyExist) {
  EXPECT_TRUE(ShownGuard(navigator_->home()));
  auto* loose = new QWidget;
  const ShownGuard guard(loose);
  EXPECT_TRUE(guard);
  delete loose;
  EXPECT_FALSE(guard);
  EXPECT_FALSE(ShownGuard(nullptr));
}

}  // namespace
}  // namespace brisvale
