/*
 * Asks, sends the unbind request and reports the outcome as one coroutine that works from its own
 * copies of the seams and the row. Page state is consulted through shown() after each wait, and
 * the object itself is not touched again.
 */
#include "pages/account/device_management_actions.h"

#include "platform/async/handle_error.h"
#include "platform/async/live_task.h"

namespace brisvale {

QCoro::Task<void> DeviceManagementActions::unbind(DeviceRowView device) {
  if (!device.canUnbind) co_return;
  // Copies: the page (and these seams) may go while a wait runs.
  const Seams seams = seams_;
  const std::function<bool()> shown = seams.watchShown();
  const std::optional<bool> answer = co_await seams.confirmUnbind(device.name);
  // A dismissed question gives an empty optional, which also differs from true.
  if (answer != true || !shown()) co_return;
  const platform::Attempt<DeviceUnbindResult> result =
      co_await platform::attempt([&] { return seams.unbind(device.id); });
  const QString text =
      result.value
          ? deviceUnbindSuccessMessage(result.value->remainingUnbindCount)
          : platform::handleError(
                result.error, [](const MembershipApiException& error) { return deviceUnbindErrorMessage(error); },
                [] { return QString::fromUtf16(kDeviceGenericError); });

  if (shown()) seams.showSnackBar(text);
}

}  // namespace brisvale
