/*
 * Gives the window-procedure delegates a main window that acts like a native one. On Windows an
 * event filter passes the window's own messages to the embedding; elsewhere Qt events are
 * translated into window messages, and the Win32 layer's window calls reach this window through a
 * table of callbacks. Those callbacks may run on another thread, so they read flags that
 * refreshState() publishes and queue their actions to the GUI thread. A close is put to the
 * delegates once before it is accepted.
 */
#include "platform/embedding/runner/runner_window.h"

#ifdef _WIN32
#include <windows.h>
#else
#include "platform/win32compat/win32compat.h"
#endif

#include <QAbstractNativeEventFilter>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QThread>

#include <utility>

Q_LOGGING_CATEGORY(lcRunnerWindow, "brisvale.platform.embedding.runner.window", QtWarningMsg)

namespace platform {

namespace {

// WPARAM values of WM_ACTIVATE and WM_SIZE. Only the branch without native messages uses them,
// hence maybe_unused.
[[maybe_unused]] constexpr uintptr_t kWaInactive = 0;
[[maybe_unused]] constexpr uintptr_t kWaActive = 1;
[[maybe_unused]] constexpr uintptr_t kSizeRestored = 0;
[[maybe_unused]] constexpr uintptr_t kSizeMinimized = 1;
[[maybe_unused]] constexpr uintptr_t kSizeMaximized = 2;

// Packs a size as WM_SIZE carries it, width in the low 16 bits and height in the high 16: 1100 x
// 760 gives 0x02F8044C. The masks keep a large width from spilling into the height.
[[maybe_unused]] intptr_t sizeLparam(const QSize& size) {
  return static_cast<intptr_t>((static_cast<uint32_t>(size.height() & 0xFFFF) << 16) |
                               static_cast<uint32_t>(size.width() & 0xFFFF));
}

#ifdef _WIN32
// Window-procedure messages of the main window only: posted messages are also seen as
// "windows_dispatcher_MSG", which would report them twice, and other top-level windows
// (dialogs, menus) must not reach the delegates.
class MainWindowMessageFilter final : public QAbstractNativeEventFilter {
 public:
  MainWindowMessageFilter(DesktopEmbedding& embedding, QWidget& window) : embedding_(embedding), window_(window) {}

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override {
    if (eventType != "windows_generic_MSG") {
      return false;
    }
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->hwnd != reinterpret_cast<HWND>(window_.winId())) {
      return false;
    }
    // A handled message stops here with the delegate's result, and Qt does not process it. A
    // delegate that handles WM_CLOSE therefore keeps closeEvent() from running.
    std::optional<intptr_t> handled =
        embedding_.dispatchWindowMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    if (!handled) {
      return false;
    }
    *result = *handled;
    return true;
  }

 private:
  DesktopEmbedding& embedding_;
  QWidget& window_;
};
#endif

}  // namespace

#ifndef _WIN32
// The Win32 layer's window calls, served by this window.
struct RunnerWindow::Backend {
  // Maps a callback's context and handle to the window. A handle other than this window's gives
  // null and sets the last error, and the callers then return FALSE.
  static RunnerWindow* target(void* context, HWND window) {
    auto* self = static_cast<RunnerWindow*>(context);
    if (window != static_cast<HWND>(self->handle_)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    return self;
  }

  // Runs a window action on the GUI thread: now when called there, else queued.
  template <typename Action>
  static void onGuiThread(RunnerWindow* self, Action action) {
    // On the GUI thread the action is done when the call returns; from another thread the caller
    // returns before it runs. A queued action is dropped if the window is destroyed first.
    if (QThread::currentThread() == self->thread()) {
      action();
    } else {
      QMetaObject::invokeMethod(self, action, Qt::QueuedConnection);
    }
  }

  static BOOL showWindow(void* context, HWND window, int command) {
    RunnerWindow* self = target(context, window);
    if (self == nullptr) {
      return FALSE;
    }
    // ShowWindow returns the earlier visibility, so the flag is read before the action can change
    // it.
    const BOOL wasVisible = self->visible_.load() ? TRUE : FALSE;
    onGuiThread(self, [self, command] {
      switch (command) {
        case SW_HIDE:
          self->hide();
          break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
        case SW_FORCEMINIMIZE:
          self->showMinimized();
          break;
        case SW_MAXIMIZE:
          self->showMaximized();
          break;
        case SW_RESTORE:
        case SW_SHOWNORMAL:
          self->showNormal();
          break;
        default:
          self->show();
          break;
      }
      // Updates the flags at once, so a following isIconic or isWindowVisible call need not wait
      // for Qt's events.
      self->refreshState();
    });
    return wasVisible;
  }

  static BOOL isIconic(void* context, HWND window) {
    RunnerWindow* self = target(context, window);
    return self != nullptr && self->minimized_.load() ? TRUE : FALSE;
  }

  static BOOL isWindowVisible(void* context, HWND window) {
    RunnerWindow* self = target(context, window);
    return self != nullptr && self->visible_.load() ? TRUE : FALSE;
  }

  static BOOL setForegroundWindow(void* context, HWND window) {
    RunnerWindow* self = target(context, window);
    if (self == nullptr) {
      return FALSE;
    }
    onGuiThread(self, [self] {
      self->raise();
      self->activateWindow();
    });
    // TRUE says that the request was taken, not that the window is in front yet.
    return TRUE;
  }

  static BOOL postMessage(void* context, HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    RunnerWindow* self = target(context, window);
    if (self == nullptr) {
      return FALSE;
    }
    self->postWindowMessage(message, wparam, lparam);
    return TRUE;
  }
};
#endif

RunnerWindow::RunnerWindow(DesktopEmbedding& embedding, QWidget* parent) : QMainWindow(parent), embedding_(embedding) {
#ifdef _WIN32
  // winId() creates the native window if there is none, so the handle is usable before the window
  // is shown.
  handle_ = reinterpret_cast<void*>(winId());
  nativeFilter_ = std::make_unique<MainWindowMessageFilter>(embedding_, *this);
  QCoreApplication::instance()->installNativeEventFilter(nativeFilter_.get());
#else
  // There is no native handle here, so the object's own address stands in as the token that
  // Backend::target() compares.
  handle_ = this;
#endif
}

RunnerWindow::~RunnerWindow() {
  // The backend's context points to this object, so it must be withdrawn before the object goes.
  // After an earlier uninstall this does nothing.
  uninstallBackend();
#ifdef _WIN32
  if (nativeFilter_ && QCoreApplication::instance() != nullptr) {
    QCoreApplication::instance()->removeNativeEventFilter(nativeFilter_.get());
  }
#endif
}

void RunnerWindow::installBackend() {
#ifndef _WIN32
  Win32CompatWindowBackend backend{};
  backend.context = this;
  backend.show_window = &Backend::showWindow;
  backend.is_iconic = &Backend::isIconic;
  backend.is_window_visible = &Backend::isWindowVisible;
  backend.set_foreground_window = &Backend::setForegroundWindow;
  backend.post_message = &Backend::postMessage;
  win32compat_set_window_backend(&backend);
  backendInstalled_ = true;
#endif
}

void RunnerWindow::uninstallBackend() {
#ifndef _WIN32
  if (backendInstalled_) {
    win32compat_set_window_backend(nullptr);
    backendInstalled_ = false;
  }
#endif
}

// Queued even when called on the GUI thread, so the sender returns before the delegates run and is
// not re-entered by them.
void RunnerWindow::postWindowMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) {
#ifdef _WIN32
  PostMessageW(reinterpret_cast<HWND>(handle_), message, wparam, lparam);
#else
  QMetaObject::invokeMethod(
      this, [this, message, wparam, lparam] { deliverPosted(message, wparam, lparam); }, Qt::QueuedConnection);
#endif
}

std::optional<intptr_t> RunnerWindow::dispatch(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  return embedding_.dispatchWindowMessage(handle_, message, wparam, lparam);
}

void RunnerWindow::deliverPosted(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  const std::optional<intptr_t> handled = dispatch(message, wparam, lparam);
  // An unhandled WM_CLOSE closes the window, as the default window procedure would; a handled one
  // leaves it open.
  if (message == WM_CLOSE && !handled) {
    // The delegates have seen this close once already; closeEvent must not ask them again.
    closeApproved_ = true;
    close();
  }
}

void RunnerWindow::closeEvent(QCloseEvent* event) {
#ifdef _WIN32
  // WM_CLOSE has passed the delegates in the native event filter on its way here.
  const bool accept = true;
#else
  // The exchange uses up the approval, so it covers one close only and skips the dispatch. Without
  // it, as when the user closes the window, the delegates are asked: a returned value, even 0,
  // means handled and keeps the window open.
  const bool accept = std::exchange(closeApproved_, false) || !dispatch(WM_CLOSE, 0, 0).has_value();
#endif
  if (!accept) {
    event->ignore();
    return;
  }
  event->accept();
  // The main window going ends the program, whatever other top-level windows exist.
  QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

// Reads widget state, so it must run on the GUI thread; the flags carry that state to callers on
// other threads.
void RunnerWindow::refreshState() {
  minimized_ = isMinimized();
  visible_ = isVisible();
}

bool RunnerWindow::event(QEvent* event) {
  // Qt handles the event first, so the delegates see the window as it is afterwards. What they
  // return for the messages below is ignored.
  const bool result = QMainWindow::event(event);
#ifndef _WIN32
  switch (event->type()) {
    case QEvent::Show:
      // Refreshed before the dispatch, so a delegate that asks for visibility gets the new value.
      refreshState();
      dispatch(WM_SHOWWINDOW, TRUE, 0);
      break;
    case QEvent::Hide:
      refreshState();
      dispatch(WM_SHOWWINDOW, FALSE, 0);
      break;
    case QEvent::WindowActivate:
      dispatch(WM_ACTIVATE, kWaActive, 0);
      break;
    case QEvent::WindowDeactivate:
      dispatch(WM_ACTIVATE, kWaInactive, 0);
      break;
    case QEvent::Resize:
      dispatch(WM_SIZE, isMaximized() ? kSizeMaximized : kSizeRestored, sizeLparam(size()));
      break;
    case QEvent::WindowStateChange:
      refreshState();
      // Minimized is tested first, because a Qt window can carry the minimized and maximized
      // states together.
      dispatch(WM_SIZE, isMinimized() ? kSizeMinimized : (isMaximized() ? kSizeMaximized : kSizeRestored),
               sizeLparam(size()));
      break;
    default:
      break;
  }
#endif
  return result;
}

}  // namespace platform
