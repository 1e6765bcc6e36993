#include "pages/account/device_management_actions.h"

namespace brisvale {

QCoro::Task<void> DeviceManagementActions::unbind(DeviceRowView device) {
  if (!device.canUnbind) co_return;
  // Copies: the page (and these seams) may go while a wait runs.
  const Seams seams = seams_;
  const std::function<bool()> shown = seams.watchShown();
  const std::optional<bool> answer = co_await seams.confirmUnbind(device.name);
  if (answer != true || !shown()) co_return;
  QString text;
  try {
    const DeviceUnbindResult result = co_await seams.unbind(device.id);
    text = deviceUnbindSuccessMessage(result.remainingUnbindCount);
  } catch (const MembershipApiException& error) {
    text = deviceUnbindErrorMessage(error);
  } catch (...) {
    text = QString::fromUtf16(kDeviceGenericError);
  }
  if (shown()) seams.showSnackBar(text);
}

}  // namespace brisvale
