/*
 * Carries method calls both ways over a binary messenger, with the codec turning calls and replies
 * into bytes. An incoming message is decoded and given to the handler together with a result
 * object that owns the responder; the first answer made on that object is encoded and sent back.
 * An outgoing call is encoded and sent under the channel's name, and the reply callback decodes
 * the envelope into the caller's result. The lambdas capture the codec pointer and not the
 * channel, so the codec must outlive pending replies.
 */
#include "platform/embedding/method_channel.h"

#include <utility>
#include <vector>

namespace platform {

namespace {

// The result handed to a handler: answers the delivered message through its responder.
class ChannelReplyResult final : public MethodResult {
 public:
  ChannelReplyResult(BinaryResponder responder, const StandardMethodCodec* codec)
      : responder_(std::move(responder)), codec_(codec) {}
  // A result dropped unanswered sends the empty reply here; after an earlier answer the claim
  // fails and nothing more is sent. The call must stay in this class: in the base destructor the
  // overrides and responder_ would already be gone.
  ~ChannelReplyResult() override { notImplemented(); }

 protected:
  void onSuccess(const EncodableValue& result) override { send(codec_->encodeSuccessEnvelope(result)); }
  void onError(std::string_view code, std::string_view message, const EncodableValue& details) override {
    send(codec_->encodeErrorEnvelope(code, message, details));
  }
  void onNotImplemented() override { responder_.respond(nullptr, 0); }

 private:
  void send(const std::vector<uint8_t>& bytes) { responder_.respond(bytes.data(), bytes.size()); }

  BinaryResponder responder_;
  const StandardMethodCodec* codec_;
};

}  // namespace

MethodChannel::MethodChannel(BinaryMessenger* messenger, std::string name, const StandardMethodCodec* codec)
    : messenger_(messenger), name_(std::move(name)), codec_(codec ? codec : &StandardMethodCodec::instance()) {}

MethodChannel::~MethodChannel() {
  // A channel used only for outgoing calls leaves the name alone, so it does not clear a handler
  // that another channel object set under it.
  if (handlerSet_) {
    messenger_->setMessageHandler(name_, BinaryMessageHandler());
  }
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) {
  if (!handler) {
    messenger_->setMessageHandler(name_, BinaryMessageHandler());
    handlerSet_ = false;
    return;
  }
  const StandardMethodCodec* codec = codec_;
  messenger_->setMessageHandler(
      name_, [handler = std::move(handler), codec](const uint8_t* data, std::size_t size, BinaryResponder responder) {
        std::optional<MethodCall> call = codec->decodeMethodCall(data, size);
        if (!call) {
          responder.respond(nullptr, 0);
          return;
        }
        // Moving the responder into the result moves the duty to reply with it: the handler may
        // keep the result and answer after it returns.
        handler(*call, std::make_unique<ChannelReplyResult>(std::move(responder), codec));
      });
  handlerSet_ = true;
}

void MethodChannel::invokeMethod(std::string_view method, std::unique_ptr<EncodableValue> arguments,
                                 std::unique_ptr<MethodResult> result) {
  const std::vector<uint8_t> bytes =
      codec_->encodeMethodCall(MethodCall(std::string(method), arguments ? std::move(*arguments) : EncodableValue()));
  if (!result) {
    messenger_->send(name_, bytes.data(), bytes.size());
    return;
  }
  // Both the reply callback and the branch for a refused send need the result, so they share it.
  std::shared_ptr<MethodResult> shared(std::move(result));
  const StandardMethodCodec* codec = codec_;
  const bool queued =
      messenger_->send(name_, bytes.data(), bytes.size(),
                       [shared, codec](const uint8_t* reply, std::size_t size, BrisvaleDesktopReplyStatus status) {
                         if (status == BRISVALE_DESKTOP_REPLY_NO_HANDLER) {
                           shared->notImplemented();
                           return;
                         }
                         std::optional<MethodReply> decoded = codec->decodeEnvelope(reply, size);
                         if (!decoded) {
                           shared->error("malformed_reply", "the reply could not be decoded");
                           return;
                         }
                         switch (decoded->kind) {
                           case MethodReply::Kind::success:
                             shared->success(decoded->result);
                             break;
                           case MethodReply::Kind::error:
                             shared->error(decoded->errorCode, decoded->errorMessage, decoded->errorDetails);
                             break;
                           case MethodReply::Kind::notImplemented:
                             shared->notImplemented();
                             break;
                         }
                       });
  // A refused send still answers the caller. Had the callback answered already, the claim in
  // MethodResult would drop this second answer.
  if (!queued) {
    shared->notImplemented();
  }
}

}  // namespace platform
