/*
 * Carries a close request from the window bridge through a question to the user and on to
 * minimising, exiting or doing nothing. installIfNeeded hands the bridge two callbacks; the close
 * callback guards _answerCloseQuestion against overlap, and that method picks the question from
 * the connection state, shows it and acts on the choice. An exit while the VPN may run goes
 * through exitAfterDisconnect, which completes the close only if the state read afterwards allows
 * it. Bridge, connection and diagnostics come in as Seams, so they can be replaced.
 */
#include "pages/window_close/windows_window_close_coordinator.h"

#include <QLoggingCategory>

#include <exception>

#include "controllers/vpn_connection_controller.h"
#include "platform/async/live_task.h"
#include "platform/state/provider_container.h"
#include "services/windows/windows_diagnostics_providers.h"
#include "services/windows/windows_single_instance_diagnostics.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

Q_LOGGING_CATEGORY(lcWindowClose, "brisvale.pages.window_close", QtWarningMsg)

namespace brisvale {

using platform::nameOf;

namespace {

class ContainerCloseConnection final : public WindowCloseConnection {
 public:
  explicit ContainerCloseConnection(platform::ProviderContainer& container) : container_(container) {}

  // Read from the container at each call, so a caller that asks again after a disconnect sees the
  // new state.
  VpnUiState state() const override { return container_.read(vpnConnectionControllerProvider); }
  QCoro::Task<void> disconnect() override { return container_.notifier(vpnConnectionControllerProvider).disconnect(); }

 private:
  platform::ProviderContainer& container_;
};

}  // namespace

std::unique_ptr<WindowCloseConnection> WindowCloseConnection::of(platform::ProviderContainer& container) {
  return std::make_unique<ContainerCloseConnection>(container);
}

WindowsWindowCloseCoordinator::Seams WindowsWindowCloseCoordinator::Seams::defaults(
    platform::ProviderContainer& container) {
  Seams seams;
  seams.bridge = std::make_unique<tarnwick_windows_vpn::MethodChannelWindowsWindowBridge>();
  seams.connection = WindowCloseConnection::of(container);
  // A borrowed pointer, unlike the two owned seams above; it may be null, and its users check it
  // first.
  seams.singleInstance = container.read(windowsSingleInstanceDiagnosticsProvider);
  return seams;
}

WindowsWindowCloseCoordinator::WindowsWindowCloseCoordinator(platform::ProviderContainer& container,
                                                             GlobalKey<Navigator>& navigationKey,
                                                             GlobalKey<OverlayHost>& snackBarHostKey)
    : WindowsWindowCloseCoordinator(navigationKey, snackBarHostKey, Seams::defaults(container)) {}

WindowsWindowCloseCoordinator::WindowsWindowCloseCoordinator(GlobalKey<Navigator>& navigationKey,
                                                             GlobalKey<OverlayHost>& snackBarHostKey, Seams seams)
    : _navigationKey(navigationKey), _snackBarHostKey(snackBarHostKey), seams_(std::move(seams)) {}

WindowsWindowCloseCoordinator::~WindowsWindowCloseCoordinator() = default;

QCoro::Task<void> WindowsWindowCloseCoordinator::installIfNeeded() {
  if (_installed) co_return;
  // Set before the first wait, so a second call made while the installation is still running
  // returns at once.
  _installed = true;
  // The token lives in the coroutine's own frame, so it can still be asked after a wait during
  // which the coordinator was destroyed; members may be touched only if it still holds.
  const auto alive = lifetime_.token();
  co_await seams_.bridge->install([this] { return _handleCloseRequested(); },
                                  [this] { return _handleExistingInstanceActivate(); });
  if (!alive) co_return;
  const platform::Attempt<platform::Json> facts =
      co_await platform::attempt(seams_.bridge->getSingleInstanceDiagnostics());
  if (!alive || facts.error) co_return;  // without the facts the close handling works all the same
  if (seams_.singleInstance) seams_.singleInstance->mergeNativeFields(*facts.value);
}

QCoro::Task<void> WindowsWindowCloseCoordinator::_handleExistingInstanceActivate() {
  if (seams_.singleInstance) seams_.singleInstance->markSecondInstanceDetected();
  co_return;
}

QCoro::Task<void> WindowsWindowCloseCoordinator::_handleCloseRequested() {
  if (_handlingClose) co_return;  // the question is open already
  _handlingClose = true;
  const auto alive = lifetime_.token();
  // The failure is caught rather than left to propagate, so that the guard below is cleared first;
  // otherwise one failed minimise or disconnect would make later close requests be dropped.
  const std::exception_ptr failure = co_await platform::attempt(_answerCloseQuestion());
  if (!alive) co_return;
  _handlingClose = false;
  if (failure) std::rethrow_exception(failure);
}

// The close question and what the answer asks for.
QCoro::Task<void> WindowsWindowCloseCoordinator::_answerCloseQuestion() {
  const auto alive = lifetime_.token();
  // The variant is fixed before the question opens, and the exit branch below uses this same
  // value, so the action matches the button text the user saw, such as "断开并退出".
  const WindowsCloseDialogVariant variant = closeDialogVariantFor(seams_.connection->state());
  const WindowsCloseUserChoice choice = co_await _showDialog(variant);
  if (!alive) co_return;
  if (choice == WindowsCloseUserChoice::minimize) {
    co_await seams_.bridge->minimizeToBackground();
    if (!alive) co_return;
    _showMinimizedSnackBar();
  } else if (choice == WindowsCloseUserChoice::exit) {
    if (variant == WindowsCloseDialogVariant::vpnActive) {
      co_await exitAfterDisconnect();
    } else {
      co_await seams_.bridge->completeClose();
    }
  }
}

QCoro::Task<void> WindowsWindowCloseCoordinator::exitAfterDisconnect() {
  const auto alive = lifetime_.token();
  const std::exception_ptr disconnectFailure = co_await platform::attempt(seams_.connection->disconnect());
  // Checked before connection is used again, since the seams belong to the coordinator and go with
  // it.
  if (!alive) co_return;
  // The disconnect returns normally when the stop failed: the state tells.
  const VpnUiState after = seams_.connection->state();
  // Either sign is enough to keep the program open: an exception from the disconnect, or a state
  // that does not rule out a running tunnel.
  if (disconnectFailure || !mayEndAfterDisconnect(after)) {
    qCWarning(lcWindowClose) << "exit held back: the tunnel may still run, phase" << nameOf(after.phase);
    showSnackBar(closeRefusedText(after));
    // Rethrown only after the snack bar has told the user; it then passes through
    // _handleCloseRequested, which clears its guard and hands it to the caller.
    if (disconnectFailure) std::rethrow_exception(disconnectFailure);
    co_return;
  }
  co_await seams_.bridge->completeClose();
}

QCoro::Task<WindowsCloseUserChoice> WindowsWindowCloseCoordinator::_showDialog(WindowsCloseDialogVariant variant) {
  Navigator* navigator = _navigationKey.current();
  // Without a navigator the question cannot be asked, so the request ends as a cancel and the
  // window stays open.
  if (navigator == nullptr) co_return WindowsCloseUserChoice::cancel;
  // Refers to a function-local static, so it stays valid while the dialog is awaited.
  const WindowsCloseConfirmCopy& copy = WindowsCloseConfirmCopy::of(variant);
  // The order of the labels matters: minimise is the primary button, cancel the secondary and exit
  // the destructive one, which is the mapping closeChoiceFor reads back.
  const std::optional<AppConfirmDialogResult> result = co_await AppConfirmDialog::show(
      navigator, copy.title, copy.message, copy.minimizeLabel, copy.cancelLabel, copy.exitLabel);
  co_return closeChoiceFor(result);
}

void WindowsWindowCloseCoordinator::_showMinimizedSnackBar() { showSnackBar(kMinimizedSnackBarText.toString()); }

void WindowsWindowCloseCoordinator::showSnackBar(const QString& text) {
  // The host is looked up at the time of showing; if there is none, the text is dropped.
  if (OverlayHost* host = _snackBarHostKey.current()) host->showSnackBar(text, OverlayHost::kSnackBarDuration);
}

std::unique_ptr<RootCloseCoordinator> makeWindowsWindowCloseCoordinator(platform::ProviderContainer& container,
                                                                        GlobalKey<Navigator>& navigationKey,
                                                                        GlobalKey<OverlayHost>& snackBarHostKey) {
  return std::make_unique<WindowsWindowCloseCoordinator>(container, navigationKey, snackBarHostKey);
}

}  // namespace brisvale
