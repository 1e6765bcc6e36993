#pragma once

// The application side of the plug-in's window channel: the main window's close requests and
// activations the plug-in reports, and the three calls the application makes about the window.

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

#include "platform/core/json.h"
#include "platform/embedding/desktop_embedding_c.h"

namespace platform {
class AppMethodChannel;
}

namespace tarnwick_windows_vpn {

inline constexpr const char* kWindowChannel = "tarnwick.windows_vpn/window";

// GUI thread only. Channel errors (platform::ChannelError) of the three calls propagate.
class WindowsWindowBridge {
 public:
  using Callback = std::function<QCoro::Task<void>()>;

  virtual ~WindowsWindowBridge() = default;

  // From now on answers the plug-in's calls on the channel, replacing the handler set before
  // (the runner's interim close answer too): "onCloseRequested" runs and awaits `onClose`,
  // "onExistingInstanceActivate" runs and awaits `onActivate`, any other method does nothing.
  // Every call is answered with null, also when its callback fails: that failure is logged at
  // this boundary and goes no further.
  virtual QCoro::Task<void> install(Callback onClose, Callback onActivate) = 0;
  // The plug-in's single-instance facts: a map answer as a text-keyed copy in its order,
  // any other answer an empty object.
  virtual QCoro::Task<platform::Json> getSingleInstanceDiagnostics() = 0;
  // Minimises the main window.
  virtual QCoro::Task<void> minimizeToBackground() = 0;
  // Lets the next close request of the main window through and sends it one: the window
  // closes and the program ends.
  virtual QCoro::Task<void> completeClose() = 0;
};

// Over the method channel "tarnwick.windows_vpn/window" (standard codec). The installed handler
// lives as long as the bridge.
class MethodChannelWindowsWindowBridge final : public WindowsWindowBridge {
 public:
  // messenger: the application end of the embedding; null: the package's default messenger
  // (TarnwickWindowsVpnPlatform::defaultMessenger()) as it is now. Without one every operation
  // fails with ChannelError kind noHandler.
  explicit MethodChannelWindowsWindowBridge(BrisvaleDesktopMessengerRef messenger = nullptr);
  ~MethodChannelWindowsWindowBridge() override;
  MethodChannelWindowsWindowBridge(const MethodChannelWindowsWindowBridge&) = delete;
  MethodChannelWindowsWindowBridge& operator=(const MethodChannelWindowsWindowBridge&) = delete;

  QCoro::Task<void> install(Callback onClose, Callback onActivate) override;
  QCoro::Task<platform::Json> getSingleInstanceDiagnostics() override;
  QCoro::Task<void> minimizeToBackground() override;
  QCoro::Task<void> completeClose() override;

 private:
  const platform::AppMethodChannel& channel(const QString& method) const;

  std::unique_ptr<platform::AppMethodChannel> channel_;  // null without a messenger
};

}  // namespace tarnwick_windows_vpn
