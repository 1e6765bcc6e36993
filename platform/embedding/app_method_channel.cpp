/*
 * Carries method calls over the binary messenger as coroutines, in both directions. Going out,
 * invoke encodes the call, suspends on an awaiter that sends it, and turns the reply into a value
 * or a thrown ChannelError. Coming in, deliver decodes the bytes and starts serveCall, which
 * awaits the handler and answers with an envelope or with no bytes. The handler sits in a shared
 * state whose raw address is the callback's user data, so a call under way outlives both a change
 * of handler and the channel object.
 */
#include "platform/embedding/app_method_channel.h"

#include <QLoggingCategory>

#include <coroutine>
#include <exception>
#include <utility>
#include <vector>

#include "platform/async/handle_error.h"
#include "platform/async/live_task.h"
#include "platform/embedding/standard_codec.h"

Q_LOGGING_CATEGORY(lcAppChannel, "brisvale.platform.embedding.app_channel", QtWarningMsg)

namespace platform {

QString textOf(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

QString textOf(const EncodableValue& value) {
  const std::string* text = value.string();
  return text == nullptr ? QString() : textOf(*text);
}

EncodableValue encodableText(const QString& text) { return EncodableValue(text.toUtf8().toStdString()); }

namespace {

// Starts as "no handler" without bytes, so a reply that was never filled in cannot pass for an
// answer.
struct RawReply {
  std::vector<uint8_t> bytes;
  BrisvaleDesktopReplyStatus status = BRISVALE_DESKTOP_REPLY_NO_HANDLER;
};

// Sends when the coroutine suspends and resumes it from the reply callback (GUI thread).
class ReplyAwaiter final {
 public:
  ReplyAwaiter(BrisvaleDesktopMessengerRef messenger, std::string channel, std::vector<uint8_t> bytes)
      : messenger_(messenger), channel_(std::move(channel)), bytes_(std::move(bytes)) {}

  bool await_ready() const noexcept { return false; }

  // The awaiter's own address goes out as user data, so the handle is stored before the send and
  // the object has to stay in place until the reply comes. Returning true leaves the coroutine
  // suspended; returning false resumes it at once, and await_resume then hands out the status set
  // here.
  bool await_suspend(std::coroutine_handle<> handle) {
    handle_ = handle;
    if (!BrisvaleDesktopMessengerSend(messenger_, channel_.c_str(), bytes_.data(), bytes_.size(),
                                      &ReplyAwaiter::onReply, this)) {
      reply_.status = BRISVALE_DESKTOP_REPLY_NO_HANDLER;
      return false;  // not sent: go on at once
    }
    return true;
  }

  RawReply await_resume() { return std::move(reply_); }

 private:
  static void onReply(const uint8_t* data, size_t size, BrisvaleDesktopReplyStatus status, void* userData) {
    auto* self = static_cast<ReplyAwaiter*>(userData);  // lives in the suspended coroutine's frame
    // The bytes are valid only during this callback, so they are copied before the coroutine goes
    // on.
    if (data != nullptr && size != 0) {
      self->reply_.bytes.assign(data, data + size);
    }
    self->reply_.status = status;
    // Has to stay the last step: the resumed coroutine may run to its end and destroy its frame,
    // this awaiter included, before resume() returns.
    self->handle_.resume();
  }

  BrisvaleDesktopMessengerRef messenger_;
  std::string channel_;
  std::vector<uint8_t> bytes_;
  std::coroutine_handle<> handle_;
  RawReply reply_;
};

// The handler's value as a success envelope; an encoding failure fails like the handler.
QCoro::Task<std::vector<uint8_t>> successReply(QCoro::Task<EncodableValue> handled) {
  // The task is a by-value parameter, so this frame owns it for as long as it is awaited.
  const EncodableValue result = co_await std::move(handled);
  std::vector<uint8_t> reply = StandardMethodCodec::instance().encodeSuccessEnvelope(result);
  co_return reply;
}

}  // namespace

// The C callback hands deliver only a raw pointer; enable_shared_from_this turns that into an
// owning copy for each call. The channel name is stored here for the warnings, which may be
// written after the channel object is gone.
struct AppMethodChannel::HandlerState : std::enable_shared_from_this<AppMethodChannel::HandlerState> {
  HandlerState(MethodCallHandler handler, QString channel) : handler(std::move(handler)), channel(std::move(channel)) {}
  MethodCallHandler handler;
  QString channel;
};

// Answers one incoming call; the state copy keeps the handler alive until it is done.
QCoro::Task<void> AppMethodChannel::serveCall(std::shared_ptr<HandlerState> state, MethodCall call,
                                              BrisvaleDesktopMessengerRef messenger, BrisvaleDesktopResponseId id) {
  const StandardMethodCodec& codec = StandardMethodCodec::instance();
  // Read before the call is moved into the handler, because the warnings below still need the
  // name.
  const QString method = textOf(call.methodName());
  Attempt<std::vector<uint8_t>> answered =
      co_await attempt([&] { return successReply(state->handler(std::move(call))); });
  std::vector<uint8_t> reply;
  if (answered.value) {
    reply = std::move(*answered.value);
  } else {
    handleError(
        answered.error,
        [&](const ChannelError& error) {
          // For notImplemented the reply stays empty, since size 0 is how the messenger expresses
          // that answer. Other kinds become an error envelope: a noHandler error from an invoke
          // inside the handler goes out with the code "no_handler".
          if (error.kind() != ChannelError::Kind::notImplemented) {
            reply =
                codec.encodeErrorEnvelope(error.code().toStdString(), error.message().toStdString(), error.details());
          }
        },
        [&](const std::exception& error) {
          qCWarning(lcAppChannel) << "handler of" << state->channel << method << "threw:" << error.what();
          reply = codec.encodeErrorEnvelope("error", error.what());
        },
        [&] {
          qCWarning(lcAppChannel) << "handler of" << state->channel << method << "threw";
          reply = codec.encodeErrorEnvelope("error", "unknown exception");
        });
  }

  // Success and failure meet here, so the response id gets its one answer on either path.
  BrisvaleDesktopMessengerRespond(messenger, id, reply.empty() ? nullptr : reply.data(), reply.size());
}

AppMethodChannel::AppMethodChannel(BrisvaleDesktopMessengerRef messenger, QString name)
    : messenger_(messenger), name_(std::move(name)), nameUtf8_(name_.toUtf8().toStdString()) {}

AppMethodChannel::~AppMethodChannel() {
  if (handler_) {
    // Naming the state clears the callback only while it is still this channel's; a handler set
    // later by another channel of the same name stays.
    BrisvaleDesktopMessengerSetCallback(messenger_, nameUtf8_.c_str(), nullptr, handler_.get());
  }
}

QCoro::Task<EncodableValue> AppMethodChannel::invoke(QString method, EncodableValue arguments) const {
  // Everything needed after the reply is copied now: the channel may be gone by then.
  const QString channel = name_;
  const std::string methodUtf8 = method.toUtf8().toStdString();
  const StandardMethodCodec& codec = StandardMethodCodec::instance();
  // A named awaiter: g++ 12 may destroy an awaiter temporary with members twice.
  ReplyAwaiter awaiter(messenger_, nameUtf8_, codec.encodeMethodCall(MethodCall(methodUtf8, std::move(arguments))));
  RawReply reply = co_await awaiter;
  // Checked before decoding, because this status also comes without bytes and would otherwise look
  // like an empty answer, which means "not implemented".
  if (reply.status == BRISVALE_DESKTOP_REPLY_NO_HANDLER) {
    throw ChannelError::noHandler(channel, method);
  }
  std::optional<MethodReply> decoded = codec.decodeEnvelope(reply.bytes.data(), reply.bytes.size());
  if (!decoded) {
    throw ChannelError::malformedReply(channel, method);
  }
  switch (decoded->kind) {
    case MethodReply::Kind::success:
      co_return std::move(decoded->result);
    case MethodReply::Kind::error:
      throw ChannelError::error(textOf(decoded->errorCode), textOf(decoded->errorMessage),
                                std::move(decoded->errorDetails));
    case MethodReply::Kind::notImplemented:
      break;
  }
  throw ChannelError::notImplemented(channel, method);
}

void AppMethodChannel::setMethodCallHandler(MethodCallHandler handler) {
  if (!handler) {
    if (handler_) {
      // The embedding has to let go of the address before the state is released, or a later
      // message would arrive with a dangling pointer.
      BrisvaleDesktopMessengerSetCallback(messenger_, nameUtf8_.c_str(), nullptr, handler_.get());
      handler_.reset();
    }
    return;
  }
  auto state = std::make_shared<HandlerState>(std::move(handler), name_);
  BrisvaleDesktopMessengerSetCallback(messenger_, nameUtf8_.c_str(), &AppMethodChannel::deliver, state.get());
  handler_ = std::move(state);  // the old state (if any) goes after the switch; running calls hold their own
}

void AppMethodChannel::deliver(BrisvaleDesktopMessengerRef messenger, const char* /*channel*/, const uint8_t* data,
                               size_t size, BrisvaleDesktopResponseId id, void* userData) {
  auto* state = static_cast<HandlerState*>(userData);
  std::optional<MethodCall> call = StandardMethodCodec::instance().decodeMethodCall(data, size);
  if (!call) {
    // Even a call that does not decode needs its answer; the empty one tells the sender "not
    // implemented".
    BrisvaleDesktopMessengerRespond(messenger, id, nullptr, 0);
    return;
  }
  // A copy of the state keeps the handler alive while the call runs; the task finishes on its own.
  serveCall(state->shared_from_this(), std::move(*call), messenger, id);
}

}  // namespace platform
