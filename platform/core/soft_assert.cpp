#include "platform/core/soft_assert.h"

#include <QLoggingCategory>

namespace platform::detail {

Q_LOGGING_CATEGORY(lcAssert, "brisvale.platform.core.assert", QtWarningMsg)

void softAssertFailed(const char* condition, const char* file, int line, const char* function) noexcept {
  try {
    qCCritical(lcAssert, "soft assertion failed: %s (%s:%d, %s)", condition, file, line, function);
  } catch (...) {
    // Logging must not turn a recoverable state into a crash.
  }
}

}  // namespace platform::detail
