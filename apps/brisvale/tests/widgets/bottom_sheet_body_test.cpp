/*
 * Shows a short and then a tall sheet in a window of 600 by 700 and checks which of them scrolls.
 * Both use one overlay host, so the first is closed and the pending work run before the second
 * opens.
 */
#include "widgets/bottom_sheet_body.h"

#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

#include "platform/async/spawn.h"
#include "platform/async/virtual_scheduler.h"
#include "widgets/elided_label.h"
#include "widgets/overlay_host.h"
#include "widgets/scroll_body.h"

namespace brisvale {
namespace {

// A column of `lines` one-line labels.
QWidget* column(int lines) {
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < lines; ++i)
    layout->addWidget(new ElidedLabel(QStringLiteral("line %1").arg(i), AppTextStyle::bodyMedium));
  return content;
}

TEST(BottomSheetBodyTest, TheSheetTakesTheContentsHeightAndScrollsWhatDoesNotFit) {
  platform::VirtualScheduler scheduler;
  // The host below is built without a scheduler, so the virtual one is made current first.
  const platform::ScopedScheduler useScheduler(scheduler);
  QWidget host;
  host.resize(600, 700);
  OverlayHost overlays(host);
  host.show();

  auto* shortBody = new BottomSheetBody(column(3));
  platform::spawn(overlays.showBottomSheet(shortBody), QStringLiteral("short sheet"));
  scheduler.runPending();
  EXPECT_GE(shortBody->height(), shortBody->heightForWidth(shortBody->width()));
  EXPECT_LT(shortBody->height(), 300);
  // A maximum of 0 means that the scroll bar has no range: the three lines fit.
  EXPECT_EQ(shortBody->scroll().verticalScrollBar()->maximum(), 0);
  overlays.close(shortBody);
  scheduler.runPending();

  auto* tallBody = new BottomSheetBody(column(80));
  platform::spawn(overlays.showBottomSheet(tallBody), QStringLiteral("tall sheet"));
  scheduler.runPending();
  EXPECT_LE(tallBody->window()->height(), 700);
  // Eighty lines do not fit into 700, so the body takes more than 500 of it and the rest is
  // reached by scrolling.
  EXPECT_GT(tallBody->height(), 500);
  EXPECT_GT(tallBody->scroll().verticalScrollBar()->maximum(), 0);
  overlays.close(tallBody);
  scheduler.runPending();
}

}  // namespace
}  // namespace brisvale
