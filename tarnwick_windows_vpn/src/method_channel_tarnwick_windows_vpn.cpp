/*
 * Carries the VPN operations over the method channel named by kIpcChannel. Each operation packs
 * its arguments into an EncodableMap, or sends null when it has none, and awaits invoke(), which
 * finds the messenger and sends the call. Apart from registerSession(), they then pass the reply
 * through mapReply(). A client built without a messenger looks up the process-wide default at each
 * call, so that default may be set after the client is built, but must be there before its first
 * call.
 */
#include "tarnwick_windows_vpn/src/method_channel_tarnwick_windows_vpn.h"

#include <atomic>
#include <memory>

#include "platform/embedding/app_method_channel.h"
#include "platform/embedding/channel_error.h"
#include "tarnwick_windows_vpn/src/encodable_json.h"

namespace tarnwick_windows_vpn {

using platform::EncodableMap;
using platform::EncodableValue;
using platform::Json;

namespace {

// Holds the bare handle; nothing here retains or releases the messenger.
std::atomic<BrisvaleDesktopMessengerRef> g_defaultMessenger{nullptr};

const QString kChannelName = QString::fromLatin1(kIpcChannel);

}  // namespace

TarnwickWindowsVpnPlatform& TarnwickWindowsVpnPlatform::instance() {
  // Built on first use and without a messenger, so it follows whatever setDefaultMessenger()
  // stored last.
  static MethodChannelTarnwickWindowsVpn platform;
  return platform;
}

void TarnwickWindowsVpnPlatform::setDefaultMessenger(BrisvaleDesktopMessengerRef messenger) {
  g_defaultMessenger.store(messenger);
}

BrisvaleDesktopMessengerRef TarnwickWindowsVpnPlatform::defaultMessenger() { return g_defaultMessenger.load(); }

MethodChannelTarnwickWindowsVpn::MethodChannelTarnwickWindowsVpn(BrisvaleDesktopMessengerRef messenger)
    : messenger_(messenger) {}

// Changes only the top level of the copy; nested maps stay as they came. For example,
// {"phase":"connected"} gives {"phase":"connected","plugin_stage":"connected"}.
Json MethodChannelTarnwickWindowsVpn::mapReply(const EncodableValue& reply) {
  if (reply.isNull()) return Json::object();
  const EncodableMap* map = reply.map();
  if (!map) {
    throw platform::ChannelError::error(QStringLiteral("invalid_response"),
                                        QStringLiteral("Expected map, got ") + QString::fromLatin1(reply.typeName()));
  }
  Json out = jsonFromEncodable(reply);
  const auto phase = out.find("phase");
  if (phase != out.end() && !phase->is_null()) out["plugin_stage"] = *phase;
  // Looked up after the possible insertion above, because adding a member can invalidate iterators
  // into the object.
  const auto running = out.find("tunnel_running");
  // The type test has to come first, since get<bool>() throws on other types. The text "true" and
  // the number 1 therefore both become false, and an absent key stays absent.
  if (running != out.end()) *running = running->is_boolean() && running->get<bool>();
  return out;
}

// Parameters by value: the call outlives the caller's temporaries.
QCoro::Task<EncodableValue> MethodChannelTarnwickWindowsVpn::invoke(QString method, EncodableValue arguments) {
  BrisvaleDesktopMessengerRef messenger = messenger_ ? messenger_ : defaultMessenger();
  // Thrown inside a coroutine, so the caller meets the error when it awaits the task, not at the
  // call itself.
  if (!messenger) throw platform::ChannelError::noHandler(kChannelName, method);
  // The channel object may go once the call is sent; the call keeps what it needs.
  const platform::AppMethodChannel channel(messenger, kChannelName);
  co_return co_await channel.invoke(method, std::move(arguments));
}

QCoro::Task<void> MethodChannelTarnwickWindowsVpn::registerSession(QString nonce) {
  EncodableMap arguments;
  arguments.append("session_nonce", nonce.toStdString());
  // The reply is dropped, but a channel error still leaves through this await.
  co_await invoke(QString::fromLatin1("registerSession"), std::move(arguments));
}

QCoro::Task<Json> MethodChannelTarnwickWindowsVpn::status() {
  const EncodableValue reply = co_await invoke(QString::fromLatin1("status"), EncodableValue());
  co_return mapReply(reply);
}

QCoro::Task<Json> MethodChannelTarnwickWindowsVpn::connect(Json profile, QString nonce) {
  EncodableMap arguments;
  arguments.append("session_nonce", nonce.toStdString());
  // The conversion settles the integer widths that go on the wire: an "endpoint_port" of 51820
  // travels as int32.
  arguments.append("profile", encodableFromJson(profile));
  const EncodableValue reply = co_await invoke(QString::fromLatin1("connect"), std::move(arguments));
  co_return mapReply(reply);
}

QCoro::Task<Json> MethodChannelTarnwickWindowsVpn::disconnect(QString reason) {
  EncodableMap arguments;
  arguments.append("reason", reason.toStdString());
  const EncodableValue reply = co_await invoke(QString::fromLatin1("disconnect"), std::move(arguments));
  co_return mapReply(reply);
}

}  // namespace tarnwick_windows_vpn
