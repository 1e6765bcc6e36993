#pragma once

#include <memory>
#include <utility>

namespace brisvale {

// While alive, sets a shared flag that says a flow is running; clears it when the flow ends,
// by return or by exception. Actions hold the flag to refuse a second run meanwhile.
class RunningMark final {
 public:
  explicit RunningMark(std::shared_ptr<bool> flag) : flag_(std::move(flag)) { *flag_ = true; }
  ~RunningMark() { *flag_ = false; }
  RunningMark(const RunningMark&) = delete;
  RunningMark& operator=(const RunningMark&) = delete;

 private:
  std::shared_ptr<bool> flag_;
};

}  // namespace brisvale
