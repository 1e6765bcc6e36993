/*
 * Links the application with the plug-in's window channel in both directions. Outgoing calls fetch
 * the channel through channel(), which throws when there is none; incoming calls reach the handler
 * set by install(), which runs the matching callback through runCallback() and answers null. Both
 * rest on channel_, which the constructor makes from the messenger it finds at that moment, so a
 * default messenger set later does not reach an existing bridge.
 */
#include "tarnwick_windows_vpn/src/windows_window_bridge.h"

#include <QLoggingCategory>

#include <exception>

#include "platform/async/handle_error.h"
#include "platform/async/live_task.h"
#include "platform/embedding/app_method_channel.h"
#include "platform/embedding/channel_error.h"
#include "tarnwick_windows_vpn/src/encodable_json.h"
#include "tarnwick_windows_vpn/src/tarnwick_windows_vpn_platform.h"

Q_LOGGING_CATEGORY(lcWindowBridge, "brisvale.tarnwick_windows_vpn.src.window_bridge", QtWarningMsg)

namespace tarnwick_windows_vpn {

using platform::EncodableValue;
using platform::Json;

namespace {

const QString kChannelName = QString::fromLatin1(kWindowChannel);

// Runs one callback of the plug-in's call; what it throws stops here.
QCoro::Task<void> runCallback(WindowsWindowBridge::Callback callback, QString method) {
  // Calling an empty std::function would throw, so a callback that was not given counts as done.
  if (!callback) co_return;
  // Turns an exception into a value, which lets the handler go on to its null answer.
  const platform::StepError failure = co_await platform::attempt([&] { return callback(); });
  if (!failure) co_return;
  platform::handleError(
      failure, [&](const std::exception& error) { qCWarning(lcWindowBridge) << method << "failed:" << error.what(); },
      [&] { qCWarning(lcWindowBridge) << method << "failed"; });
}

}  // namespace

MethodChannelWindowsWindowBridge::MethodChannelWindowsWindowBridge(BrisvaleDesktopMessengerRef messenger) {
  if (!messenger) messenger = TarnwickWindowsVpnPlatform::defaultMessenger();
  // Without a messenger the bridge is still built; the error comes with the first operation.
  if (messenger) channel_ = std::make_unique<platform::AppMethodChannel>(messenger, kChannelName);
}

// Defined here because the header only declares AppMethodChannel, and unique_ptr needs the
// complete type to delete it.
MethodChannelWindowsWindowBridge::~MethodChannelWindowsWindowBridge() = default;

const platform::AppMethodChannel& MethodChannelWindowsWindowBridge::channel(const QString& method) const {
  if (!channel_) throw platform::ChannelError::noHandler(kChannelName, method);
  return *channel_;
}

QCoro::Task<void> MethodChannelWindowsWindowBridge::install(Callback onClose, Callback onActivate) {
  if (!channel_) throw platform::ChannelError::noHandler(kChannelName, QStringLiteral("install"));
  // The callbacks move into the stored handler. runCallback() takes its callback by value, so a
  // suspended run works on its own copy.
  channel_->setMethodCallHandler([onClose = std::move(onClose), onActivate = std::move(onActivate)](
                                     platform::MethodCall call) -> QCoro::Task<EncodableValue> {
    const QString method = platform::textOf(call.methodName());
    if (method == QLatin1String("onCloseRequested")) {
      co_await runCallback(onClose, method);
    } else if (method == QLatin1String("onExistingInstanceActivate")) {
      co_await runCallback(onActivate, method);
    }
    co_return EncodableValue();
  });
  // Nothing is awaited; this makes the function a coroutine, so the error above arrives through
  // the task.
  co_return;
}

QCoro::Task<Json> MethodChannelWindowsWindowBridge::getSingleInstanceDiagnostics() {
  const QString method = QStringLiteral("getSingleInstanceDiagnostics");
  const EncodableValue reply = co_await channel(method).invoke(method);
  // Tested before the conversion, which would turn a list into an array or a text into a string
  // instead of an object.
  if (reply.map() == nullptr) co_return Json::object();
  Json copy = jsonFromEncodable(reply);
  co_return copy;
}

QCoro::Task<void> MethodChannelWindowsWindowBridge::minimizeToBackground() {
  const QString method = QStringLiteral("minimizeToBackground");
  // The reply is ignored, while a channel error reaches the caller through the await.
  co_await channel(method).invoke(method);
}

QCoro::Task<void> MethodChannelWindowsWindowBridge::completeClose() {
  const QString method = QStringLiteral("completeClose");
  co_await channel(method).invoke(method);
}

}  // namespace tarnwick_windows_vpn
