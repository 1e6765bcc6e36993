#pragma once

#include <QtGlobal>

namespace platform::detail {
// Logs a failed soft assertion (category "brisvale.platform.core.assert", critical level).
void softAssertFailed(const char* condition, const char* file, int line, const char* function) noexcept;
}  // namespace platform::detail

// Checks a condition that should never be false. When it is, logs the condition and its place
// and runs `action` (for example `return {}` or `continue`), in every build; it never aborts.
// `action` runs inside an if statement, so `return`, `break` and `continue` act on the
// surrounding function or loop.
//   BRISVALE_ASSERT(index < size(), return {});
#define BRISVALE_ASSERT(cond, action)                                             \
  if (Q_LIKELY(static_cast<bool>(cond))) {                                        \
  } else {                                                                        \
    ::platform::detail::softAssertFailed(#cond, __FILE__, __LINE__, Q_FUNC_INFO); \
    action;                                                                       \
  }                                                                               \
  static_assert(true, "BRISVALE_ASSERT needs a trailing semicolon")
