#pragma once

#include <qcoro/qcorotask.h>

namespace brisvale {

// The one-time explanations the home screen has shown (on platforms that ask for connection
// and notification permissions). Each flag reads false until it is set; nothing clears it. Store
// failures reach the caller. Uses the process's preference store.
class VpnPromptPrefs final {
 public:
  static constexpr char kVpnPermissionExplainerKey[] = "vpn_explainer_vpn_permission_v1";
  static constexpr char kNotificationPermissionExplainerKey[] = "vpn_explainer_notification_permission_v1";
  static constexpr char kNotificationDeniedConnectedBannerKey[] = "vpn_banner_notification_denied_connected_v1";

  static QCoro::Task<bool> hasShownVpnPermissionExplainer();
  static QCoro::Task<void> setVpnPermissionExplainerShown();
  static QCoro::Task<bool> hasShownNotificationPermissionExplainer();
  static QCoro::Task<void> setNotificationPermissionExplainerShown();
  static QCoro::Task<bool> hasShownNotificationDeniedConnectedBanner();
  static QCoro::Task<void> setNotificationDeniedConnectedBannerShown();

 private:
  static QCoro::Task<bool> flag(const char* key);
  static QCoro::Task<void> setFlag(const char* key);
};

}  // namespace brisvale
