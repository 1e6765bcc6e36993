#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

#include "platform/embedding/encodable_value.h"

namespace platform {

// The answer to one method call. Answered at most once: a second answer is ignored. May be
// answered from any thread.
class MethodResult {
 public:
  MethodResult() = default;
  MethodResult(const MethodResult&) = delete;
  MethodResult& operator=(const MethodResult&) = delete;
  virtual ~MethodResult() = default;

  void success(const EncodableValue& result = EncodableValue());
  void error(std::string_view code, std::string_view message = {}, const EncodableValue& details = EncodableValue());
  void notImplemented();

  bool answered() const noexcept { return answered_.load(); }

 protected:
  virtual void onSuccess(const EncodableValue& result) = 0;
  virtual void onError(std::string_view code, std::string_view message, const EncodableValue& details) = 0;
  virtual void onNotImplemented() = 0;

  // True for the first caller only.
  bool claimAnswer() noexcept { return !answered_.exchange(true); }

 private:
  std::atomic<bool> answered_{false};
};

// A result that forwards to functions; any of them may be empty.
class MethodResultFunctions final : public MethodResult {
 public:
  using SuccessFunction = std::function<void(const EncodableValue& result)>;
  using ErrorFunction =
      std::function<void(const std::string& code, const std::string& message, const EncodableValue& details)>;
  using NotImplementedFunction = std::function<void()>;

  MethodResultFunctions(SuccessFunction onSuccess, ErrorFunction onError, NotImplementedFunction onNotImplemented);

 protected:
  void onSuccess(const EncodableValue& result) override;
  void onError(std::string_view code, std::string_view message, const EncodableValue& details) override;
  void onNotImplemented() override;

 private:
  SuccessFunction success_;
  ErrorFunction error_;
  NotImplementedFunction notImplemented_;
};

}  // namespace platform
