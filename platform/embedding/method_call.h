#pragma once

#include <string>
#include <utility>

#include "platform/embedding/encodable_value.h"

namespace platform {

// One call on a method channel: the method name and its arguments (null when there are none).
class MethodCall final {
 public:
  explicit MethodCall(std::string method, EncodableValue arguments = EncodableValue())
      : method_(std::move(method)), arguments_(std::move(arguments)) {}

  const std::string& methodName() const noexcept { return method_; }
  const EncodableValue& arguments() const noexcept { return arguments_; }

  friend bool operator==(const MethodCall&, const MethodCall&) = default;

 private:
  std::string method_;
  EncodableValue arguments_;
};

}  // namespace platform
