/*
 * Out-of-line helpers for the wait templates: one ends a nested event loop, the other reports the
 * limit in milliseconds.
 */
#include "platform/async/wait_for.h"

#include <QString>

#include <stdexcept>

namespace platform {

void detail::quitLoop(QEventLoop* loop) { loop->quit(); }

void detail::throwWaitTimeout(std::chrono::milliseconds timeout) {
  throw std::runtime_error(
      QStringLiteral("waitForTask: task did not finish within %1 ms").arg(timeout.count()).toStdString());
}

}  // namespace platform
