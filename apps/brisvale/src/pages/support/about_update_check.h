#pragma once

#include <qcoro/qcorotask.h>

#include <functional>

#include "models/app_update_check_result.h"
#include "platform/state/provider.h"

namespace brisvale {

// One update check; never fails.
using AboutUpdateCheck = std::function<QCoro::Task<AppUpdateCheckResult>()>;

// The About screen's check: a new AppUpdateCheckService (its own HTTP client on AppConfig's
// base URL) for every check. Tests override it.
extern const platform::Provider<AboutUpdateCheck> aboutUpdateCheckProvider;

}  // namespace brisvale
