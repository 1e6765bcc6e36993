// Screenshots of the close question (label "screenshots"): both variants over the home screen,
// Chinese (the question is Chinese in both languages), at the window's size, at 520 and 519
// wide (the row of buttons and the column) and narrow.

#include <gtest/gtest.h>

#include <memory>

#include "close_fakes.h"
#include "pages/home/home_page.h"
#include "screen_capture.h"
#include "widget_finder.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/elided_label.h"
#include "widgets/overlay_host.h"
#include "widgets/root_keys.h"

namespace brisvale {
namespace {

using testing::ShotLanguage;

// The coordinator with the question open, kept by the scene until the pictures are taken.
struct OpenQuestion {
  // Both fakes are built over this log, so it stands before the coordinator that owns them:
  // members go in reverse order, and the log outlives its users.
  testing::Log log;
  // Borrowed: the coordinator owns the bridge once the seams are moved in, so this pointer is good
  // only as long as the coordinator lives.
  testing::FakeBridge* bridge = nullptr;
  std::unique_ptr<WindowsWindowCloseCoordinator> coordinator;
};

// Takes one set of pictures, one per size in one language. The first callback builds the scene and
// opens the question after the screen has started; the second checks what is shown at each size.
void captureQuestion(const QString& name, VpnUiState state, const QString& title) {
  testing::CaptureOptions options;
  options.languages = {QStringLiteral("zh")};
  options.sizes = {QSize(1100, 760), QSize(520, 760), QSize(519, 760), QSize(420, 760)};
  testing::captureScreens(
      QStringLiteral("window_close"), name, options,
      [state](const ShotLanguage&) {
        // Shared because the scene's callback outlives this function: the copy it captures keeps
        // the coordinator, and so the open question, alive.
        auto open = std::make_shared<OpenQuestion>();
        testing::ScreenshotScene scene;
        scene.home = [](platform::ProviderContainer& c) -> QWidget* { return new HomePage(c); };
        scene.afterStart = [open, state](testing::ScreenHarness& screen) {
          WindowsWindowCloseCoordinator::Seams seams;
          auto bridge = std::make_unique<testing::FakeBridge>(open->log);
          auto connection = std::make_unique<testing::FakeConnection>(open->log);
          // The state decides which variant is asked, and it is set here because the fake is out
          // of reach once it has moved into the seams.
          connection->state_ = state;
          open->bridge = bridge.get();
          seams.bridge = std::move(bridge);
          seams.connection = std::move(connection);
          open->coordinator = std::make_unique<WindowsWindowCloseCoordinator>(
              rootNavigatorKey(), rootScaffoldMessengerKey(), std::move(seams));
          platform::spawn(open->coordinator->installIfNeeded(), QStringLiteral("install"));
          // Lets the spawned install run to its end first, so that the request below meets an
          // installed coordinator.
          screen.settle();
          open->bridge->requestClose();
        };
        return scene;
      },
      [title](testing::ScreenHarness& screen, const ShotLanguage&) {
        auto* dialog = qobject_cast<AppConfirmDialog*>(screen.overlays().topModalContent());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->titleLabel().text(), title);
        // The expected arrangement follows from the window's real width, so the same check serves
        // all four sizes and turns over exactly at the constant.
        const bool row = screen.window().width() >= AppConfirmDialog::kRowMinWindowWidth;
        EXPECT_EQ(dialog->arrangement(), row ? AppDialogBox::Arrangement::row : AppDialogBox::Arrangement::column);
        // Minimise, cancel and exit are offered in both variants.
        EXPECT_EQ(dialog->shownButtons().size(), 3);
        EXPECT_EQ(testing::labelsNotInPlainText(screen.window()), QStringList());
      });
}

TEST(WindowCloseScreenshots, TheNormalQuestion) {
  captureQuestion(QStringLiteral("close-normal"), VpnUiState::initial(), QStringLiteral("关闭Orvanta？"));
}

TEST(WindowCloseScreenshots, TheQuestionWithTheVpnRunning) {
  captureQuestion(QStringLiteral("close-vpn-active"),
                  VpnUiState::initial().copyWith({.phase = VpnConnectionPhase::connected}),
                  QStringLiteral("VPN 正在运行"));
}

}  // namespace
}  // namespace brisvale
