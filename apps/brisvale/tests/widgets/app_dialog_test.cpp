/*
 * Runs a dialog with two buttons through showAppDialog and checks what the awaited task yields.
 * open() starts a coroutine that stores the result, then runs the scheduler so that the box is up
 * before the test acts. After a click or a key the scheduler has to run again before the result is
 * read. An unset optional means that the task is still waiting, and an invalid QVariant that the
 * dialog closed without a result.
 */
#include "widgets/app_dialog.h"

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/async/spawn.h"
#include "platform/async/virtual_scheduler.h"
#include "widget_finder.h"
#include "widgets/overlay_host.h"

namespace brisvale {
namespace {

struct Awaited {
  std::optional<QVariant> value;
};

QCoro::Task<void> collect(QCoro::Task<QVariant> task, std::shared_ptr<Awaited> into) {
  into->value = co_await std::move(task);
}

class AppDialogTest : public ::testing::Test {
 protected:
  AppDialogTest() {
    window_.resize(1000, 700);
    window_.show();
    overlays_ = new OverlayHost(window_, scheduler_);
  }

  std::shared_ptr<Awaited> open(DialogBarrier barrier) {
    auto* box = new AppDialogBox(QStringLiteral("确认选择"), QStringLiteral("该线路正在维护，可能不稳定。"),
                                 {{QStringLiteral("取消"), false, "text", std::nullopt, QStringLiteral("cancel")},
                                  {QStringLiteral("继续"), true, "filled", std::nullopt, QStringLiteral("continue")}});
    box_ = box;
    auto awaited = std::make_shared<Awaited>();
    collect(showAppDialog(&window_, box, barrier), awaited);
    scheduler_.runPending();
    return awaited;
  }

  platform::VirtualScheduler scheduler_;
  QWidget window_;
  OverlayHost* overlays_;
  // Becomes null when the box is deleted, so a test can check that the box exists without owning
  // it.
  QPointer<AppDialogBox> box_;
};

TEST_F(AppDialogTest, AButtonClosesTheDialogWithItsResult) {
  auto awaited = open(DialogBarrier::dismissible);
  ASSERT_TRUE(box_);
  EXPECT_LE(box_->width(), AppDialogBox::kMaxWidth);
  testing::click(testing::findByKey(*box_, u"continue"));
  scheduler_.runPending();
  ASSERT_TRUE(awaited->value);
  // This is the true given to the continue button in open().
  EXPECT_EQ(*awaited->value, QVariant(true));
}

TEST_F(AppDialogTest, ADismissibleDialogClosesWithNoneOnATapOutsideABlockingOneStays) {
  for (const DialogBarrier barrier : {DialogBarrier::dismissible, DialogBarrier::blocking}) {
    auto awaited = open(barrier);
    QWidget* barrierWidget = box_->parentWidget();
    QTest::mouseClick(barrierWidget, Qt::LeftButton, {}, QPoint(5, 5));
    scheduler_.runPending();
    if (barrier == DialogBarrier::dismissible) {
      ASSERT_TRUE(awaited->value);
      EXPECT_FALSE(awaited->value->isValid());
    } else {
      EXPECT_FALSE(awaited->value);
      // Both passes share one host, so a count of 1 also shows that the dismissible dialog of the
      // first pass is gone.
      EXPECT_EQ(overlays_->modalCount(), 1);
      QTest::keyClick(testing::findByKey(*box_, u"cancel"), Qt::Key_Escape);
      scheduler_.runPending();
      ASSERT_TRUE(awaited->value);
      EXPECT_FALSE(awaited->value->isValid()) << "Escape gives none";
    }
  }
}

}  // namespace
}  // namespace brisvale
