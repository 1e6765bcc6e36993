/*
 * Checks dialogs, bottom sheets and snack bars laid over a window's content. Showing a modal
 * returns a task that completes with the value given to close(), or with an invalid QVariant when
 * the modal is dismissed or its host goes; close() finds the modal from a widget inside it.
 * Results arrive through the virtual scheduler, so a test runs it before reading its slot. Snack
 * bars take their durations from the same scheduler, whose time moves only when a test advances
 * it.
 */
#include "widgets/overlay_host.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/async/virtual_scheduler.h"
#include "screen_wait.h"

namespace brisvale {
namespace {

using namespace std::chrono_literals;

struct Awaited {
  std::optional<QVariant> value;
  bool done() const { return value.has_value(); }
};

QCoro::Task<void> collect(QCoro::Task<QVariant> task, std::shared_ptr<Awaited> into) {
  into->value = co_await std::move(task);
}

// The modal is already showing when its task is passed in; this starts the wait and hands back the
// slot for the result.
std::shared_ptr<Awaited> collected(QCoro::Task<QVariant> task) {
  auto awaited = std::make_shared<Awaited>();
  collect(std::move(task), awaited);
  return awaited;
}

// A dialog body: two buttons, the second one its focus proxy.
struct DialogBody {
  // Has to come first: the two buttons below take it as their parent in their own initialisers.
  QWidget* widget = new QWidget;
  QPushButton* secondary = new QPushButton(QStringLiteral("secondary"), widget);
  QPushButton* primary = new QPushButton(QStringLiteral("primary"), widget);

  explicit DialogBody(int maxWidth = 420) {
    auto* layout = new QVBoxLayout(widget);
    layout->addWidget(secondary);
    layout->addWidget(primary);
    widget->setMaximumWidth(maxWidth);
    // Focus given to the body as a whole lands on the primary button, where the dialog tests look
    // for it.
    widget->setFocusProxy(primary);
  }
};

class OverlayHostTest : public ::testing::Test {
 protected:
  OverlayHostTest() : host_(scheduler_) {}

  struct Host {
    explicit Host(platform::Scheduler& scheduler) {
      auto* layout = new QVBoxLayout(&window);
      layout->addWidget(below);
      window.resize(1000, 700);
      window.show();
      window.activateWindow();
      // Widgets get keyboard focus only in the active window, so the hasFocus() checks depend on
      // this wait.
      EXPECT_TRUE(testing::waitForWindowActive(window));
      overlays = new OverlayHost(window, scheduler);
      below->setFocus();
    }
    QWidget window;
    QLineEdit* below = new QLineEdit;
    OverlayHost* overlays;
  };

  void run() { scheduler_.runPending(); }

  // Declared before host_, whose constructor needs it, and so destroyed after it: the host can
  // still reach its scheduler while it goes.
  platform::VirtualScheduler scheduler_;
  Host host_;
};

TEST_F(OverlayHostTest, ADialogIsCentredAtMostItsMaximumWideAndAnswersWithItsValue) {
  DialogBody body;
  auto awaited = collected(host_.overlays->showDialog(body.widget));
  EXPECT_EQ(host_.overlays->modalCount(), 1);
  const QRect box = body.widget->geometry();
  EXPECT_EQ(box.width(), 420);
  // Centred in the window of 1000: (1000 - 420) / 2 = 290.
  EXPECT_EQ(box.left(), 290);
  EXPECT_TRUE(body.primary->hasFocus());

  // A narrow window keeps the insets: 300 - 2 * 28.
  host_.window.resize(300, 700);
  EXPECT_EQ(body.widget->width(), 244);
  EXPECT_EQ(body.widget->x(), 28);

  ASSERT_TRUE(host_.overlays->close(body.primary, QVariant(QStringLiteral("primary"))));
  // As with the navigator, the waiter is never resumed inside close().
  EXPECT_FALSE(awaited->done());
  run();
  ASSERT_TRUE(awaited->done());
  EXPECT_EQ(awaited->value->toString(), QStringLiteral("primary"));
  EXPECT_EQ(host_.overlays->modalCount(), 0);
  // Focus returns to the widget that had it before the dialog opened.
  EXPECT_TRUE(host_.below->hasFocus());
}

TEST_F(OverlayHostTest, TheDialogBarrierTakesClicksWithoutClosingAndEscapeGivesNone) {
  DialogBody body;
  QPointer<QWidget> content = body.widget;
  auto awaited = collected(host_.overlays->showDialog(body.widget));
  // The barrier is the content's parent. The point (5, 5) lies near its corner, well outside the
  // centred box.
  QWidget* barrier = body.widget->parentWidget();
  QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(5, 5));
  run();
  EXPECT_FALSE(awaited->done());
  EXPECT_TRUE(host_.overlays->isShown(body.primary));

  QTest::keyClick(body.primary, Qt::Key_Escape);
  run();
  ASSERT_TRUE(awaited->done());
  EXPECT_FALSE(awaited->value->isValid());
  // run() drives the virtual scheduler and no Qt events, so the content's deferred deletion is
  // sent by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(content.isNull());
}

TEST_F(OverlayHostTest, EnterPressesTheFocusedButton) {
  DialogBody body;
  auto awaited = collected(host_.overlays->showDialog(body.widget));
  QObject::connect(body.primary, &QPushButton::clicked, body.widget,
                   [&] { host_.overlays->close(body.primary, QStringLiteral("primary")); });
  QTest::keyClick(body.primary, Qt::Key_Return);
  run();
  ASSERT_TRUE(awaited->done());
  EXPECT_EQ(awaited->value->toString(), QStringLiteral("primary"));
}

TEST_F(OverlayHostTest, FocusStaysInsideTheTopModal) {
  DialogBody body;
  collected(host_.overlays->showDialog(body.widget));
  // Asking for focus below the modal must send it back into the dialog at once, with no event
  // handled in between.
  host_.below->setFocus();
  EXPECT_FALSE(host_.below->hasFocus());
  EXPECT_TRUE(body.primary->hasFocus());
  // The dialog has two buttons, so four steps go round twice and pass both ends, where focus could
  // slip out to the line edit.
  for (int i = 0; i < 4; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(body.widget->isAncestorOf(QApplication::focusWidget())) << "after tab " << i;
  }
}

TEST_F(OverlayHostTest, ASheetClosesWithNoneOnATapOutsideButNotInside) {
  auto* content = new QWidget;
  content->setMinimumHeight(120);
  auto* row = new QPushButton(QStringLiteral("row"), content);
  auto awaited = collected(host_.overlays->showBottomSheet(content));
  // A sheet has one more layer than a dialog: the content sits in a frame, and the frame in the
  // barrier.
  QWidget* frame = content->parentWidget();
  QWidget* barrier = frame->parentWidget();
  EXPECT_EQ(frame->geometry().bottom(), host_.window.rect().bottom());
  // The window is wider than the limit, so the sheet takes the limit as its width.
  EXPECT_EQ(frame->width(), OverlayHost::kMaxSheetWidth);
  EXPECT_TRUE(row->hasFocus());

  // A click on the frame must stop there. If it travelled on to the barrier, it would close the
  // sheet.
  QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(10, 10));
  run();
  EXPECT_FALSE(awaited->done());
  QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(5, 5));
  run();
  ASSERT_TRUE(awaited->done());
  EXPECT_FALSE(awaited->value->isValid());
}

TEST_F(OverlayHostTest, StackedModalsCloseTheOneThatHoldsTheWidget) {
  DialogBody lower;
  auto* sheet = new QPushButton(QStringLiteral("sheet"));
  auto lowerResult = collected(host_.overlays->showDialog(lower.widget));
  auto sheetResult = collected(host_.overlays->showBottomSheet(sheet));
  EXPECT_EQ(host_.overlays->topModalContent(), sheet);
  EXPECT_TRUE(sheet->hasFocus());

  // The lower dialog is closed while the sheet covers it: the widget passed in decides, not the
  // stacking order. Focus stays in the sheet, which is still on top.
  ASSERT_TRUE(host_.overlays->close(lower.secondary, 1));
  run();
  EXPECT_TRUE(lowerResult->done());
  EXPECT_FALSE(sheetResult->done());
  EXPECT_TRUE(sheet->hasFocus());
  // The line edit is in no modal, so there is nothing to close.
  EXPECT_FALSE(host_.overlays->close(host_.below));
}

TEST_F(OverlayHostTest, SnackBarsShowOneAtATimeInOrderBelowTheModals) {
  host_.overlays->showSnackBar(QStringLiteral("first"));
  host_.overlays->showSnackBar(QStringLiteral("second"), 1s);
  EXPECT_EQ(host_.overlays->currentSnackBarText(), QStringLiteral("first"));
  EXPECT_EQ(host_.overlays->pendingSnackBarTexts(), QStringList{QStringLiteral("second")});

  DialogBody body;
  collected(host_.overlays->showDialog(body.widget));
  // No duration was given for the first bar, which gets 4 seconds: still there after 3999 ms, gone
  // one millisecond later.
  scheduler_.advanceBy(3999ms);
  EXPECT_EQ(host_.overlays->currentSnackBarText(), QStringLiteral("first"));
  scheduler_.advanceBy(1ms);
  EXPECT_EQ(host_.overlays->currentSnackBarText(), QStringLiteral("second"));
  const QObjectList children = host_.window.children();
  // Qt keeps siblings in stacking order, the last on top, so a lower index means the bar lies
  // under the barrier.
  EXPECT_LT(children.indexOf(host_.overlays->currentSnackBar()), children.indexOf(body.widget->parentWidget()));
  // bottom() is the last row of the bar: row 675 of rows 0 to 699, which leaves 24 pixels free
  // beneath it.
  EXPECT_EQ(host_.overlays->currentSnackBar()->geometry().bottom(), host_.window.height() - 25);

  // The second bar's one second starts when it appears, not when it was queued, where it would
  // have run out long ago.
  scheduler_.advanceBy(1s);
  EXPECT_TRUE(host_.overlays->currentSnackBarText().isEmpty());
  // With no bar left, no timer may stay behind.
  EXPECT_EQ(scheduler_.pendingTimers(), 0u);
}

TEST_F(OverlayHostTest, ClearingSnackBarsDropsTheQueue) {
  for (const char* text : {"a", "b", "c"}) {
    host_.overlays->showSnackBar(QString::fromLatin1(text));
  }
  // Hiding moves on to the next bar in the queue, while clearing also drops the waiting one, here
  // c.
  host_.overlays->hideCurrentSnackBar();
  EXPECT_EQ(host_.overlays->currentSnackBarText(), QStringLiteral("b"));
  host_.overlays->clearSnackBars();
  EXPECT_TRUE(host_.overlays->currentSnackBarText().isEmpty());
  EXPECT_TRUE(host_.overlays->pendingSnackBarTexts().isEmpty());
}

TEST(OverlayHostLifetime, ModalsOpenWhenTheHostGoesCompleteWithNone) {
  platform::VirtualScheduler scheduler;
  auto window = std::make_unique<QWidget>();
  auto* overlays = new OverlayHost(*window, scheduler);
  overlays->showSnackBar(QStringLiteral("bye"));
  DialogBody body;
  auto awaited = collected(overlays->showDialog(body.widget));
  // The window owns the host, so deleting it takes the host along with a dialog and a snack bar
  // still open; the dialog's waiter must still get its answer.
  window.reset();
  scheduler.runPending();
  ASSERT_TRUE(awaited->done());
  EXPECT_FALSE(awaited->value->isValid());
}

TEST(OverlayHostLookup, OfFindsTheHostOfAWidgetInsideIt) {
  QWidget window;
  auto* overlays = new OverlayHost(window);
  auto* child = new QWidget(&window);
  // Two levels down, so the lookup has to climb past the direct parent.
  auto* grandChild = new QWidget(child);
  EXPECT_EQ(OverlayHost::of(grandChild), overlays);
}

}  // namespace
}  // namespace brisvale
