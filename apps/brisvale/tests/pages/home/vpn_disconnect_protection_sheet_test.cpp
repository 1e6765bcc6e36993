/*
 * Opens the disconnect protection sheet on a harness screen with an English locale, checks that
 * its texts are the fixed Chinese ones, and closes it with a click outside. The coroutine that
 * shows the sheet finishes only after the close, so it is spawned and the screen is settled after
 * opening and after clicking.
 */
#include "pages/home/vpn_disconnect_protection_sheet.h"

#include <QTest>

#include <gtest/gtest.h>

#include "app/vpn_root.h"
#include "platform/async/spawn.h"
#include "screen_harness.h"
#include "widget_finder.h"
#include "widgets/overlay_host.h"

namespace brisvale {
namespace {

TEST(VpnDisconnectProtectionSheetTest, ChineseUnderEnglishAndATapOutsideClosesIt) {
  testing::ScreenHarness::Options options;
  options.platformLocale = AppLocale(QStringLiteral("en"));
  testing::ScreenHarness screen(options);
  screen.start();
  bool closed = false;
  // Context and flag are parameters and not captures, because a coroutine copies its parameters
  // into its frame but reaches captures through the lambda object.
  auto open = [](QWidget* context, bool* done) -> QCoro::Task<void> {
    co_await showVpnDisconnectProtectionSheet(context);
    *done = true;
  };
  platform::spawn(open(&screen.root(), &closed), QStringLiteral("protection sheet"));
  screen.settle();
  ASSERT_EQ(screen.overlays().modalCount(), 1);
  const QStringList texts = testing::visibleTexts(*screen.overlays().topModalContent());
  EXPECT_EQ(texts.first(), QStringLiteral("关于断线与系统 VPN 保护"));
  EXPECT_EQ(texts.size(), 6);
  EXPECT_EQ(texts, vpnDisconnectProtectionTexts());
  // The barrier holds the sheet's frame, which holds the content.
  QWidget* barrier = screen.overlays().topModalContent()->parentWidget()->parentWidget();
  QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(10, 10));
  screen.settle();
  EXPECT_EQ(screen.overlays().modalCount(), 0);
  EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace brisvale
