#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "pages/account/device_management_texts.h"
#include "services/membership_api_service.h"

namespace brisvale {

// The unbind flow of the device screen, over what it reaches outside itself (the page binds
// them to its container and window; tests pass fakes that hold each wait):
//   1. the question "解绑设备？" with the device's name; anything but "解绑" stops here;
//   2. the unbind request for the row's id (it marks the device list for reloading);
//   3. while the screen is still shown: the success text, the refusal's text, or the generic
//      text, in a snack bar. There is no busy state.
class DeviceManagementActions final {
 public:
  struct Seams {
    // The question; true for "解绑", false for "取消", none when dismissed.
    std::function<QCoro::Task<std::optional<bool>>(QString deviceName)> confirmUnbind;
    std::function<QCoro::Task<DeviceUnbindResult>(QString deviceId)> unbind;
    std::function<void(QString)> showSnackBar;
    // Taken as a flow starts: whether the screen is still shown after a wait.
    std::function<std::function<bool()>()> watchShown;
  };

  explicit DeviceManagementActions(Seams seams) : seams_(std::move(seams)) {}

  // Nothing for a row without an id. By value: the coroutine keeps its own copy.
  QCoro::Task<void> unbind(DeviceRowView device);

 private:
  Seams seams_;
};

}  // namespace brisvale
