/*
 * Opens confirm dialogs in real windows and checks their layout, focus, keys and answers. openIn()
 * builds a window with an overlay host, starts the dialog's coroutine and runs the virtual
 * scheduler until the dialog is the top modal. The tests then click, press keys or resize, and run
 * the scheduler again before they read the answer, since the result reaches the shared Answer
 * through a coroutine.
 */
#include "widgets/app_confirm_dialog.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/async/virtual_scheduler.h"
#include "screen_wait.h"
#include "widget_finder.h"
#include "widgets/elided_label.h"
#include "widgets/overlay_host.h"

namespace brisvale {

using platform::nameOf;
using platform::qualifiedNameOf;

namespace {

using Result = AppConfirmDialogResult;

// An answer has three states: not done while the dialog is open, done with a value after a button,
// and done without a value when it was dismissed.
struct Answer {
  bool done = false;
  std::optional<Result> value;
};

// Both parameters are taken by value because the coroutine goes on after the call that started it
// returns; they live in its frame until the dialog answers. The value is written before done, so a
// reader who sees done also sees the final value.
QCoro::Task<void> collect(QCoro::Task<std::optional<Result>> task, std::shared_ptr<Answer> into) {
  into->value = co_await std::move(task);
  into->done = true;
}

class AppConfirmDialogTest : public ::testing::Test {
 protected:
  void openIn(int windowWidth, bool destructive, QString message = QStringLiteral("关闭窗口后连接会继续在后台运行。")) {
    // A further call in the same test replaces the previous window, which deletes its child page,
    // so the raw pointers are set anew below.
    window_ = std::make_unique<QWidget>();
    page_ = new QWidget(window_.get());
    window_->resize(windowWidth, 700);
    window_->show();
    window_->activateWindow();
    // Qt gives keyboard focus to widgets of the active window, so the checks of hasFocus() and
    // focusWidget() depend on this wait.
    ASSERT_TRUE(testing::waitForWindowActive(*window_));
    overlays_ = new OverlayHost(*window_, scheduler_);
    answer_ = std::make_shared<Answer>();
    const std::optional<QString> destructiveLabel =
        destructive ? std::optional<QString>(QStringLiteral("退出应用")) : std::nullopt;
    collect(AppConfirmDialog::show(page_, QStringLiteral("关闭 Orvanta？"), message, QStringLiteral("最小化到后台"),
                                   QStringLiteral("取消"), destructiveLabel),
            answer_);
    scheduler_.runPending();
    dialog_ = qobject_cast<AppConfirmDialog*>(overlays_->topModalContent());
    ASSERT_NE(dialog_, nullptr);
  }

  QStringList shownNames() const {
    QStringList names;
    // Keeps what follows the first dot of the object name: "appConfirmDialog.primary" becomes
    // "primary".
    for (QPushButton* button : dialog_->shownButtons()) names << button->objectName().section(u'.', 1);
    return names;
  }

  QPushButton* button(const char* name) const {
    return testing::findByKey<QPushButton>(*dialog_, QStringLiteral("appConfirmDialog.%1").arg(QLatin1String(name)));
  }

  platform::VirtualScheduler scheduler_;
  std::unique_ptr<QWidget> window_;
  QWidget* page_ = nullptr;
  OverlayHost* overlays_ = nullptr;
  AppConfirmDialog* dialog_ = nullptr;
  std::shared_ptr<Answer> answer_;
};

TEST_F(AppConfirmDialogTest, TheWindowWidthDecidesTheArrangementAndTheOrder) {
  struct Case {
    int width;
    bool destructive;
    AppDialogBox::Arrangement arrangement;
    QStringList order;
  };
  using A = AppDialogBox::Arrangement;
  // One pixel separates the cases: 520 still gives a row and 519 a column. The column reverses the
  // row, so primary moves from last place to first, and without a destructive label the other two
  // keep their relative order.
  const std::vector<Case> cases = {
      {520, true, A::row, {"destructive", "secondary", "primary"}},
      {520, false, A::row, {"secondary", "primary"}},
      {519, true, A::column, {"primary", "secondary", "destructive"}},
      {519, false, A::column, {"primary", "secondary"}},
  };
  for (const Case& c : cases) {
    openIn(c.width, c.destructive);
    SCOPED_TRACE(::testing::Message() << c.width << (c.destructive ? " with" : " without") << " destructive");
    EXPECT_EQ(dialog_->arrangement(), c.arrangement);
    EXPECT_EQ(shownNames(), c.order);
    EXPECT_TRUE(dialog_->shownButtons().first()->isVisible());
    EXPECT_EQ(testing::findAllByKey(*dialog_, u"appConfirmDialog.destructive").size(), c.destructive ? 1 : 0);
    EXPECT_TRUE(button("primary")->hasFocus());
    // The visual order is the Tab order.
    EXPECT_TRUE(testing::isReadingOrder(*dialog_, dialog_->shownButtons()));
    // Stacked buttons share one width, whereas in a row the last button has to end at the right
    // edge of its parent's contents.
    if (c.arrangement == A::column) {
      for (QPushButton* b : dialog_->shownButtons()) EXPECT_EQ(b->width(), dialog_->shownButtons().first()->width());
    } else {
      EXPECT_EQ(dialog_->shownButtons().last()->geometry().right(),
                dialog_->shownButtons().last()->parentWidget()->contentsRect().right());
    }
  }
}

TEST_F(AppConfirmDialogTest, EachButtonAnswersItsResult) {
  for (const char* name : {"primary", "secondary", "destructive"}) {
    openIn(800, true);
    testing::click(button(name));
    scheduler_.runPending();
    ASSERT_TRUE(answer_->done) << name;
    ASSERT_TRUE(answer_->value) << name;
    // The keys and the names of the enum values are the same words, so the name clicked is also
    // the name expected.
    EXPECT_EQ(nameOf(*answer_->value), QLatin1String(name));
  }
  EXPECT_EQ(qualifiedNameOf(Result::destructive), QStringLiteral("AppConfirmDialogResult.destructive"));
}

TEST_F(AppConfirmDialogTest, EnterGivesPrimaryEscapeGivesNoneAndTheBarrierKeepsItOpen) {
  openIn(800, false);
  // The dialog's parent takes this click near its corner, away from the box, and the dialog must
  // neither answer nor leave the host.
  QTest::mouseClick(dialog_->parentWidget(), Qt::LeftButton, {}, QPoint(3, 3));
  scheduler_.runPending();
  EXPECT_FALSE(answer_->done);
  EXPECT_EQ(overlays_->modalCount(), 1);
  // Enter goes to whichever widget has the focus, which is the primary button after opening.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  scheduler_.runPending();
  ASSERT_TRUE(answer_->done);
  EXPECT_EQ(answer_->value, Result::primary);

  openIn(400, true);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  scheduler_.runPending();
  ASSERT_TRUE(answer_->done);
  // Done without a value: the task has finished, but no button was chosen.
  EXPECT_FALSE(answer_->value.has_value());
}

TEST_F(AppConfirmDialogTest, ALongMessageWrapsTheBoxStaysAtMost420AndFollowsAResize) {
  openIn(1000, false, QString(20, QChar(u'长')) + QStringLiteral(" ") + QString(60, QChar(u'文')));
  EXPECT_EQ(dialog_->width(), AppDialogBox::kMaxWidth);
  EXPECT_GT(dialog_->messageLabel()->displayedLines().lines.size(), 1);
  window_->resize(400, 700);
  scheduler_.runPending();
  // The box follows its window while open: 400 is below the limit of 520, so the buttons stack,
  // and the width becomes 400 - 56 = 344. Back at 600 they form a row again.
  EXPECT_EQ(dialog_->arrangement(), AppDialogBox::Arrangement::column);
  EXPECT_EQ(dialog_->width(), 400 - 2 * 28) << "kept 28 from the window's sides";
  window_->resize(600, 700);
  EXPECT_EQ(dialog_->arrangement(), AppDialogBox::Arrangement::row);
}

}  // namespace
}  // namespace brisvale
