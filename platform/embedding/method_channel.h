#pragma once

// Plug-in side method channel over the standard codec. Plain C++ (no Qt).

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/embedding/binary_messenger.h"
#include "platform/embedding/encodable_value.h"
#include "platform/embedding/method_call.h"
#include "platform/embedding/method_result.h"
#include "platform/embedding/standard_codec.h"

namespace platform {

class MethodChannel final {
 public:
  // Gets the call and owns the result; the result answers "not implemented" when it is
  // destroyed unanswered. Input that does not decode as a method call never reaches it (it is
  // answered with the empty reply).
  using MethodCallHandler = std::function<void(const MethodCall& call, std::unique_ptr<MethodResult> result)>;

  // The messenger must outlive the channel.
  MethodChannel(BinaryMessenger* messenger, std::string name,
                const StandardMethodCodec* codec = &StandardMethodCodec::instance());
  ~MethodChannel();  // clears the handler it set, so no late message reaches a dead owner
  MethodChannel(const MethodChannel&) = delete;
  MethodChannel& operator=(const MethodChannel&) = delete;

  // An empty handler clears it.
  void setMethodCallHandler(MethodCallHandler handler);

  // Sends the call to the other end. Without a result nothing comes back; with one, the reply is
  // delivered to it on the GUI thread (an empty reply or no handler: notImplemented; an
  // undecodable reply: error "malformed_reply").
  void invokeMethod(std::string_view method, std::unique_ptr<EncodableValue> arguments = nullptr,
                    std::unique_ptr<MethodResult> result = nullptr);

  const std::string& name() const noexcept { return name_; }

 private:
  BinaryMessenger* messenger_;
  std::string name_;
  const StandardMethodCodec* codec_;
  bool handlerSet_ = false;
};

}  // namespace platform
