#pragma once

#include <qcoro/qcorotask.h>

#include <memory>

#include "models/vpn_ui_state.h"
#include "pages/window_close/root_close_coordinator.h"
#include "pages/window_close/windows_close_request_policy.h"
#include "platform/async/lifetime.h"
#include "tarnwick_windows_vpn/src/windows_window_bridge.h"
#include "widgets/global_key.h"

namespace platform {
class ProviderContainer;
}

namespace brisvale {

class Navigator;
class OverlayHost;
class WindowsSingleInstanceDiagnostics;

// What closing the window needs of the connection: the state now, and the user's disconnect.
class WindowCloseConnection {
 public:
  virtual ~WindowCloseConnection() = default;
  virtual VpnUiState state() const = 0;
  virtual QCoro::Task<void> disconnect() = 0;

  // vpnConnectionControllerProvider of `container` (borrowed; it outlives the connection).
  static std::unique_ptr<WindowCloseConnection> of(platform::ProviderContainer& container);
};

// Answers the main window's close button and a second start's activation, through the plug-in's
// window channel. The root view makes it once and starts installIfNeeded; until that has set
// the channel's handler, the runner's interim answer closes the window.
//
// A close request asks, over the root navigator (an overlay of the main window, never a window
// of its own), whether to minimise, exit or cancel; with a connection active or under way the
// exit disconnects first and ends the program only once the tunnel is down, else the window
// stays and a snack bar says why. One request at a time: a request while the question is open
// is dropped. An activation only marks the second instance in the single-instance record (the
// plug-in has already brought the window forward).
class WindowsWindowCloseCoordinator final : public RootCloseCoordinator {
 public:
  struct Seams {
    std::unique_ptr<tarnwick_windows_vpn::WindowsWindowBridge> bridge;
    std::unique_ptr<WindowCloseConnection> connection;
    WindowsSingleInstanceDiagnostics* singleInstance = nullptr;

    // The method-channel bridge on the package's default messenger, the container's
    // controller, the process's single-instance record.
    static Seams defaults(platform::ProviderContainer& container);
  };

  WindowsWindowCloseCoordinator(platform::ProviderContainer& container, GlobalKey<Navigator>& navigationKey,
                                GlobalKey<OverlayHost>& snackBarHostKey);
  WindowsWindowCloseCoordinator(GlobalKey<Navigator>& navigationKey, GlobalKey<OverlayHost>& snackBarHostKey,
                                Seams seams);
  ~WindowsWindowCloseCoordinator() override;
  WindowsWindowCloseCoordinator(const WindowsWindowCloseCoordinator&) = delete;
  WindowsWindowCloseCoordinator& operator=(const WindowsWindowCloseCoordinator&) = delete;

  // Once per coordinator: installs the channel's handler, then merges the plug-in's
  // single-instance facts into the record (a failure of that step is dropped). A failing
  // installation reaches the caller.
  QCoro::Task<void> installIfNeeded() override;

  bool isInstalled() const { return _installed; }
  bool isHandlingClose() const { return _handlingClose; }

  // The close callback (public for the tests that drive it without a plug-in). Failures of
  // the minimise, the disconnect or completeClose reach the caller after the guard is cleared.
  QCoro::Task<void> _handleCloseRequested();
  // The activation callback.
  QCoro::Task<void> _handleExistingInstanceActivate();

 private:
  QCoro::Task<WindowsCloseUserChoice> _showDialog(WindowsCloseDialogVariant variant);
  QCoro::Task<void> _answerCloseQuestion();
  // After "断开并退出": ends the program when the tunnel is down; else says why.
  QCoro::Task<void> exitAfterDisconnect();
  void _showMinimizedSnackBar();
  void showSnackBar(const QString& text);

  GlobalKey<Navigator>& _navigationKey;
  GlobalKey<OverlayHost>& _snackBarHostKey;
  Seams seams_;
  bool _installed = false;
  bool _handlingClose = false;
  platform::Lifetime lifetime_;  // last: waits see it end first
};

// The root view's close coordinator (VpnRootSeams::makeCloseCoordinator) over the container and
// the two root keys.
std::unique_ptr<RootCloseCoordinator> makeWindowsWindowCloseCoordinator(platform::ProviderContainer& container,
                                                                        GlobalKey<Navigator>& navigationKey,
                                                                        GlobalKey<OverlayHost>& snackBarHostKey);

}  // namespace brisvale
