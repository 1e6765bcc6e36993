#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

class QLocalServer;

namespace platform {

// The named single-instance mutex and the hand-over of a second start to the first.
class SingleInstance final {
 public:
  enum class Role { primary, secondary };

  SingleInstance(std::wstring mutexName, QString activateMessageName);
  ~SingleInstance();  // stops listening, then releases the mutex
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Creates the mutex; secondary when another process (or handle) holds it. A mutex that cannot
  // be created at all leaves this start primary (it then cannot be told apart from others).
  Role acquire();

  // Secondary: tells the first instance to come forward. Bounded waits; false when nobody took it.
  bool activateExisting(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));

  // Primary: calls onActivate (on this thread, from the event loop) for each activation.
  bool listen(std::function<void()> onActivate);

  // Where the activation socket lives (non-Windows).
  QString activationSocketPath() const;

 private:
  std::wstring mutexName_;
  QString activateMessageName_;
  void* mutex_ = nullptr;
  std::unique_ptr<QLocalServer> server_;
};

}  // namespace platform
