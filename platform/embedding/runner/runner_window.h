#pragma once

// The main window of the runner. Its messages reach the embedding's top-level window-procedure
// delegates as the same window messages Windows would send:
//  - on Windows from the native event filter (window-procedure messages of this window only);
//  - elsewhere synthesised: the close button becomes WM_CLOSE (held back when a delegate handles
//    it), show/hide WM_SHOWWINDOW, (de)activation WM_ACTIVATE, resize and minimise WM_SIZE, and
//    messages posted to the window (PostMessageW) arrive queued on the GUI thread.
// A close that goes through ends the event loop.

#include <QAbstractNativeEventFilter>
#include <QMainWindow>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/embedding/desktop_embedding.h"

namespace platform {

class RunnerWindow final : public QMainWindow {
 public:
  explicit RunnerWindow(DesktopEmbedding& embedding, QWidget* parent = nullptr);
  ~RunnerWindow() override;
  Q_DISABLE_COPY_MOVE(RunnerWindow)

  // The handle plug-ins see: the HWND on Windows, a token the Win32 layer's window backend
  // knows elsewhere.
  void* nativeHandle() const noexcept { return handle_; }

  // Queues a message for the window, as PostMessageW does (any thread).
  void postWindowMessage(uint32_t message, uintptr_t wparam, intptr_t lparam);

  // Installs this window as the Win32 layer's window backend (non-Windows); undone by the
  // destructor or uninstallBackend().
  void installBackend();
  void uninstallBackend();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  struct Backend;
  friend struct Backend;

  std::optional<intptr_t> dispatch(uint32_t message, uintptr_t wparam, intptr_t lparam);
  void deliverPosted(uint32_t message, uintptr_t wparam, intptr_t lparam);
  void refreshState();

  DesktopEmbedding& embedding_;
  void* handle_ = nullptr;
  bool closeApproved_ = false;
  bool backendInstalled_ = false;
  std::atomic<bool> minimized_{false};
  std::atomic<bool> visible_{false};
  std::unique_ptr<QAbstractNativeEventFilter> nativeFilter_;  // Windows only
};

}  // namespace platform
