/*
 * Each public answer call first claims the result through one atomic flag and runs its hook only
 * if it won, so threads racing to answer produce a single answer. The flag is set before the hook
 * runs, so answered() can be true while the hook is still working.
 */
#include "platform/embedding/method_result.h"

#include <utility>

namespace platform {

void MethodResult::success(const EncodableValue& result) {
  if (claimAnswer()) {
    onSuccess(result);
  }
}

void MethodResult::error(std::string_view code, std::string_view message, const EncodableValue& details) {
  if (claimAnswer()) {
    onError(code, message, details);
  }
}

void MethodResult::notImplemented() {
  if (claimAnswer()) {
    onNotImplemented();
  }
}

MethodResultFunctions::MethodResultFunctions(SuccessFunction onSuccess, ErrorFunction onError,
                                             NotImplementedFunction onNotImplemented)
    : success_(std::move(onSuccess)), error_(std::move(onError)), notImplemented_(std::move(onNotImplemented)) {}

void MethodResultFunctions::onSuccess(const EncodableValue& result) {
  // An empty function drops the answer, which still counts as given; calling an empty
  // std::function would throw.
  if (success_) success_(result);
}

void MethodResultFunctions::onError(std::string_view code, std::string_view message, const EncodableValue& details) {
  if (error_) error_(std::string(code), std::string(message), details);
}

void MethodResultFunctions::onNotImplemented() {
  if (notImplemented_) notImplemented_();
}

}  // namespace platform
