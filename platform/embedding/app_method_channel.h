#pragma once

// Application end of a method channel (Qt, coroutines). Use on the GUI thread.

#include <QString>

#include <functional>
#include <memory>
#include <string>

#include <qcoro/qcorotask.h>

#include "platform/embedding/channel_error.h"
#include "platform/embedding/desktop_embedding_c.h"
#include "platform/embedding/encodable_value.h"
#include "platform/embedding/method_call.h"

namespace platform {

// UTF-8 bytes of a codec string as text; invalid sequences become U+FFFD.
QString textOf(const std::string& utf8);
// The value's text when it is a string, else an empty text.
QString textOf(const EncodableValue& value);
EncodableValue encodableText(const QString& text);

class AppMethodChannel final {
 public:
  // Runs on the GUI thread for each call from the other end. Its value answers the call with
  // success; throwing ChannelError answers with that error (kind notImplemented: "not
  // implemented"); any other exception answers the error "error" with the exception's text.
  using MethodCallHandler = std::function<QCoro::Task<EncodableValue>(MethodCall call)>;

  // messenger: the application end (DesktopEmbedding::appMessenger()); it must outlive the channel.
  AppMethodChannel(BrisvaleDesktopMessengerRef messenger, QString name);
  ~AppMethodChannel();  // clears the handler it set; calls already made still get their answers
  AppMethodChannel(const AppMethodChannel&) = delete;
  AppMethodChannel& operator=(const AppMethodChannel&) = delete;

  // Resumes on the GUI thread with the result, or throws ChannelError. The call does not touch
  // the channel object after it is sent, so the channel may go while the call is pending.
  QCoro::Task<EncodableValue> invoke(QString method, EncodableValue arguments = EncodableValue()) const;

  // An empty handler clears it.
  void setMethodCallHandler(MethodCallHandler handler);

  const QString& name() const noexcept { return name_; }

 private:
  struct HandlerState;
  static QCoro::Task<void> serveCall(std::shared_ptr<HandlerState> state, MethodCall call,
                                     BrisvaleDesktopMessengerRef messenger, BrisvaleDesktopResponseId id);
  static void deliver(BrisvaleDesktopMessengerRef messenger, const char* channel, const uint8_t* data, size_t size,
                      BrisvaleDesktopResponseId id, void* userData);

  BrisvaleDesktopMessengerRef messenger_;
  QString name_;
  std::string nameUtf8_;
  std::shared_ptr<HandlerState> handler_;
};

}  // namespace platform
