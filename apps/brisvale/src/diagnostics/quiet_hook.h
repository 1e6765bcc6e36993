#pragma once

#include <QLoggingCategory>

#include <exception>

namespace brisvale::detail {

// Calls a hook of the diagnostics when it is set. What it throws is logged to `category` and
// goes no further: writing diagnostics never fails its caller.
template <typename Hook, typename... Args>
void callQuietly(const QLoggingCategory& (*category)(), const char* name, const Hook& hook, const Args&... args) {
  if (!hook) {
    return;
  }
  try {
    hook(args...);
  } catch (const std::exception& error) {
    qCWarning(category) << name << "failed:" << error.what();
  } catch (...) {
    qCWarning(category) << name << "failed";
  }
}

}  // namespace brisvale::detail
