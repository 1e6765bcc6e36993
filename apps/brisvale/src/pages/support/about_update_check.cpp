/*
 * Supplies the About screen's update check as a replaceable function that makes a service for each
 * call.
 */
#include "pages/support/about_update_check.h"

#include <memory>

#include "services/app_update_check_service.h"

namespace brisvale {

namespace {

QCoro::Task<AppUpdateCheckResult> checkWithNewService() {
  // Lives in the coroutine's frame, so it lasts until the awaited check has answered.
  const auto service = std::make_unique<AppUpdateCheckService>();
  AppUpdateCheckResult result = co_await service->checkForUpdate();
  co_return result;
}

}  // namespace

const platform::Provider<AboutUpdateCheck> aboutUpdateCheckProvider{
    QStringLiteral("aboutUpdateCheckProvider"),
    [](platform::Ref&) -> AboutUpdateCheck { return &checkWithNewService; }};

}  // namespace brisvale
