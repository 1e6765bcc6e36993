#pragma once

#include <QList>
#include <QWidget>

#include <memory>

#include "pages/account/device_management_actions.h"
#include "platform/state/provider_watcher.h"
#include "widgets/tappable.h"

namespace platform {
class ProviderContainer;
}

namespace brisvale {

class ElidedLabel;
class GlassCard;
class IndeterminateProgressBar;
class RetryBlock;
class VariantButton;

// The device screen (Chinese only): the bound devices with "解绑", the rule, the remaining count
// and this device's card, from deviceListProvider and isLoggedInProvider; the retry card when
// the list fails, the empty card ("刷新") and the sign-in prompt ("去登录"). Built once; the list
// rows are made again when the list changes.
//
// Keys: "device-retry-button", "device-refresh-button", "device-sign-in-button",
// "device-unbind-<id>"; the rows "device-row-<index>"; "device-this-device" (the card of this
// installation).
class DeviceManagementPage final : public QWidget {
  Q_OBJECT

 public:
  // `seams` none: the container's AuthActions::deleteDevice, the question and the snack bars.
  explicit DeviceManagementPage(platform::ProviderContainer& container,
                                std::optional<DeviceManagementActions::Seams> seams = std::nullopt,
                                QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(DeviceManagementPage)

  const DeviceManagementView& view() const { return view_; }

 private:
  DeviceManagementActions::Seams pageSeams();
  QWidget* setupContent();
  QWidget* makeEmptyState(const QString& message, const QString& actionLabel, const QString& key, TapAction action);
  void update();
  void showRows(const QList<DeviceRowView>& rows);
  void reload();
  void signIn();

  platform::ProviderContainer& container_;
  DeviceManagementActions actions_;
  DeviceManagementView view_;
  IndeterminateProgressBar* progress_ = nullptr;
  GlassCard* retryCard_ = nullptr;
  RetryBlock* retry_ = nullptr;
  QWidget* content_ = nullptr;
  ElidedLabel* remaining_ = nullptr;
  ElidedLabel* thisDevice_ = nullptr;
  QWidget* rows_ = nullptr;
  QList<DeviceRowView> shownRows_;
  QWidget* empty_ = nullptr;
  QWidget* signedOut_ = nullptr;
  platform::ProviderWatcher watcher_;  // last: its callbacks end first
};

}  // namespace brisvale
