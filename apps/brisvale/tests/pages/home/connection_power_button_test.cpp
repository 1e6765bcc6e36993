/*
 * Covers the connect button from its pure look function to its painted pixels. powerButtonLookFor
 * turns phase, display state and a tunnel flag into colour, icon, spinner, key and scale target,
 * and is tested without a widget. The widget tests feed the same kind of state through setState
 * and read back taps, accessibility, object name and scale. Animation time is virtual and moves by
 * advanceBy, while the shadow test needs an exposed window because it samples a grabbed image.
 */
#include "pages/home/connection_power_button.h"

#include <QAccessible>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

#include "screen_wait.h"
#include "virtual_animation_driver.h"
#include "widget_finder.h"
#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"

namespace brisvale {

using platform::nameOf;

namespace {

using namespace std::chrono_literals;
using Phase = VpnConnectionPhase;
using Display = ConnectionDisplayState;

TEST(ConnectionPowerButtonTest, LookByState) {
  struct Case {
    Phase phase;
    Display display;
    bool tunnel;
    QRgb colour;
    char16_t icon;
    bool spinning;
    const char* key;
  };
  // Connected and connectedDegraded share one display state, so the phase alone must turn green
  // into amber. Disconnecting looks like idle apart from the spinner. The two failed rows differ
  // in display and tunnel flag: with the tunnel up the key offers a forced disconnect, otherwise
  // the icon is refresh and the key is the plain connect one.
  const std::vector<Case> cases = {
      {Phase::idle, Display::disconnected, false, AppThemeTokens::kViolet, AppIcons::powerSettings, false,
       "connect-button"},
      {Phase::preparing, Display::configuring, false, AppThemeTokens::kViolet, AppIcons::powerSettings, true,
       "connect-button"},
      {Phase::connecting, Display::startingTunnel, false, AppThemeTokens::kViolet, AppIcons::powerSettings, true,
       "connect-button"},
      {Phase::verifying, Display::verifying, false, AppThemeTokens::kCyan, AppIcons::travelExplore, true,
       "connect-button"},
      {Phase::connected, Display::connectedVerified, false, AppThemeTokens::kGreen, AppIcons::shield, false,
       "disconnect-button"},
      {Phase::connectedDegraded, Display::connectedVerified, false, AppThemeTokens::kAmber, AppIcons::shield, false,
       "disconnect-button"},
      {Phase::disconnecting, Display::disconnected, false, AppThemeTokens::kViolet, AppIcons::powerSettings, true,
       "connect-button"},
      {Phase::failed, Display::failedNoHandshake, true, AppThemeTokens::kRed, AppIcons::powerSettings, false,
       "force-disconnect-button"},
      {Phase::failed, Display::failedOther, false, AppThemeTokens::kRed, AppIcons::refresh, false, "connect-button"},
  };
  for (const Case& c : cases) {
    const PowerButtonLook look = powerButtonLookFor(c.phase, c.display, c.tunnel);
    EXPECT_EQ(look.colour, QColor::fromRgba(c.colour)) << nameOf(c.phase).toStdString();
    EXPECT_EQ(look.icon, c.icon) << nameOf(c.phase).toStdString();
    EXPECT_EQ(look.spinning, c.spinning) << nameOf(c.phase).toStdString();
    EXPECT_EQ(look.key, QLatin1String(c.key)) << nameOf(c.phase).toStdString();
    // The scale target follows the spinner in each row: 1.0 while it spins, 0.96 at rest, also
    // when connected or failed.
    EXPECT_EQ(look.scaleTarget, c.spinning ? 1.0 : 0.96) << nameOf(c.phase).toStdString();
  }
}

TEST(ConnectionPowerButtonTest, OnlyTheDiscTakesTapsAndOnlyWithAnAction) {
  ConnectionPowerButton button;
  button.setState(Phase::idle, Display::disconnected, QStringLiteral("连接"), false);
  button.show();
  int taps = 0;
  testing::click(&button);
  EXPECT_EQ(taps, 0);
  // Without an action the button is disabled, and assistive technology sees the same through the
  // accessible state.
  EXPECT_FALSE(button.isEnabled());
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&button);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), QAccessible::Button);
  EXPECT_TRUE(accessible->state().disabled);
  // The accessible name is the stable key, not the visible label 连接 passed to setState.
  EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("connect-button"));

  // Setting an action is what enables the button; no new setState call is needed.
  button.setAction([&] { ++taps; });
  EXPECT_FALSE(QAccessible::queryAccessibleInterface(&button)->state().disabled);
  testing::click(&button);
  EXPECT_EQ(taps, 1);
  // A corner lies in the glow, outside the disc.
  QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(6, 6));
  EXPECT_EQ(taps, 1);
  button.setState(Phase::connected, Display::connectedVerified, QStringLiteral("断开"), false);
  // The object name changes with the state, so a lookup by key must use the key of the current
  // look.
  EXPECT_EQ(button.objectName(), QStringLiteral("disconnect-button"));
  EXPECT_EQ(button.label(), QStringLiteral("断开"));
}

TEST(ConnectionPowerButtonTest, TheScaleEasesFromItsFirstShowAndFromWhereverItIs) {
  // Declared before the button, so the driver is destroyed after it.
  testing::VirtualAnimationDriver driver;
  ConnectionPowerButton button;
  button.setState(Phase::idle, Display::disconnected, QStringLiteral("连接"), false);
  button.show();
  // A zero step delivers a frame without moving time, so the scale can be read at its starting
  // value.
  driver.advanceBy(0ms);
  EXPECT_DOUBLE_EQ(button.scale(), ConnectionPowerButton::kFirstScale);
  driver.advanceBy(450ms);
  // 450 ms is half of the 900 ms run, and 0.94 is half of the way from 0.92 to 0.96.
  EXPECT_NEAR(button.scale(), 0.94, 0.002);  // halfway, eased
  driver.advanceBy(450ms);
  EXPECT_DOUBLE_EQ(button.scale(), 0.96);

  // Busy: towards 1.0, and the ring spins.
  button.setState(Phase::connecting, Display::startingTunnel, QStringLiteral("取消"), false);
  EXPECT_TRUE(button.isSpinnerRunning());
  driver.advanceBy(0ms);
  driver.advanceBy(900ms);
  EXPECT_DOUBLE_EQ(button.scale(), 1.0);

  // Back to idle midway through a change: it turns from where it is, never back to 0.92.
  button.setState(Phase::idle, Display::disconnected, QStringLiteral("连接"), false);
  EXPECT_FALSE(button.isSpinnerRunning());
  driver.advanceBy(0ms);
  driver.advanceBy(300ms);
  // After 300 of 900 ms the scale must lie strictly between its start 1.0 and its target 0.96,
  // otherwise the reversal below would prove nothing.
  const qreal midway = button.scale();
  EXPECT_LT(midway, 1.0);
  EXPECT_GT(midway, 0.96);
  button.setState(Phase::preparing, Display::configuring, QStringLiteral("取消"), false);
  driver.advanceBy(0ms);
  EXPECT_NEAR(button.scale(), midway, 0.001);
  // The minimum is tracked over ten steps of 100 ms, so a dip in the middle is caught and not just
  // a wrong end value. The 1000 ms in total outlast the 900 ms run, which is why the scale ends
  // exactly at 1.0.
  qreal lowest = button.scale();
  for (int step = 0; step < 10; ++step) {
    driver.advanceBy(100ms);
    lowest = std::min(lowest, button.scale());
  }
  EXPECT_GE(lowest, midway - 0.001);
  EXPECT_DOUBLE_EQ(button.scale(), 1.0);
}

// The shadow reaches about 52 px beyond the disc, past the button's own square, under the
// parent's other children, while the button keeps its place and size in the layout.
TEST(ConnectionPowerButtonTest, TheShadowReachesBeyondTheSquareWithoutTakingRoom) {
  QWidget parent;
  parent.resize(400, 420);
  auto* layout = new QVBoxLayout(&parent);
  // The 60 px top margin leaves parent area above the button for the shadow to show in.
  layout->setContentsMargins(0, 60, 0, 0);
  layout->setSpacing(0);
  auto* button = new ConnectionPowerButton(&parent);
  layout->addWidget(button, 0, Qt::AlignHCenter);
  auto* below = new QWidget(&parent);
  below->setFixedHeight(40);
  // The filled background lets the widget cover the shadow, which the last check relies on.
  below->setAutoFillBackground(true);
  layout->addWidget(below);
  layout->addStretch();
  button->setState(Phase::connected, Display::connectedVerified, QStringLiteral("断开"), false);
  parent.show();
  ASSERT_TRUE(testing::waitForWindowExposed(parent));

  EXPECT_EQ(button->size(), QSize(ConnectionPowerButton::kSide, ConnectionPowerButton::kSide));
  // With no spacing, the next widget starts at margin plus side, so the shadow adds nothing to the
  // layout.
  EXPECT_EQ(below->y(), 60 + ConnectionPowerButton::kSide);

  const QImage shot = parent.grab().toImage();
  // QRect::center() rounds towards the top left for an even size: a side of 100 starting at 0
  // gives 49, and the added pixel makes it 50.
  const QPoint centre = button->geometry().center() + QPoint(1, 1);
  const QColor background = shot.pixelColor(2, 2);
  const int radius = ConnectionPowerButton::kOuterDiameter / 2;
  // Samples the row through the centre, the given number of pixels left of the disc's edge, and
  // compares it with the plain background.
  auto tinted = [&](int beyondDisc) {
    return shot.pixelColor(centre.x() - radius - beyondDisc, centre.y()) != background;
  };
  EXPECT_GT(radius + 30, ConnectionPowerButton::kSide / 2);  // the sample lies outside the square
  EXPECT_TRUE(tinted(30));
  const QColor near = shot.pixelColor(centre.x() - radius - 30, centre.y());
  EXPECT_GT(near.green(), near.red());  // the connected green
  // 56 px lies just past the reach of about 52 px, so the background must be untouched there.
  EXPECT_FALSE(tinted(56));
  // Above the square too, where the layout keeps its top margin.
  EXPECT_NE(shot.pixelColor(centre.x(), centre.y() - radius - 30), background);
  // The widget below paints over it.
  EXPECT_EQ(shot.pixelColor(centre.x() - radius - 30, below->y() + 20), shot.pixelColor(2, below->y() + 20));
}

}  // namespace
}  // namespace brisvale
