#pragma once

#include <QList>
#include <QString>
#include <QTimeZone>

#include <exception>
#include <optional>

#include "models/device_info.h"
#include "platform/state/async_value.h"
#include "providers/account_providers.h"
#include "services/membership_api_exception.h"

namespace brisvale {

// The device screen's texts and what it shows, without widgets (Chinese only).

// Trimmed; longer than 11 UTF-16 units: "…" and the last 8.
QString truncateDeviceLabel(const QString& label);
// MembershipApiException: deviceUnbindErrorMessage of it; anything else the generic text.
QString deviceListErrorMessage(std::exception_ptr error);
// By the server code; an unknown code shows the message below status 500 (or without one).
QString deviceUnbindErrorMessage(const MembershipApiException& error,
                                 const QTimeZone& zone = QTimeZone::systemTimeZone());
// The cool-down refusal, with "next_allowed_at" in `zone` when it parses.
QString deviceUnbindCooldownMessage(const MembershipApiException& error,
                                    const QTimeZone& zone = QTimeZone::systemTimeZone());
QString deviceUnbindSuccessMessage(std::optional<qint64> remainingCount);
// The platform's display name, compared in lower case.
QString devicePlatformLabel(const QString& platform);
// The unbind question's message for a device name.
QString deviceUnbindQuestion(const QString& deviceName);

inline constexpr char16_t kDeviceRuleText[] =
    u"解绑仅移除账号侧设备记录，不会立刻断开当前 VPN。24 小时内最多解绑 1 次，30 天内最多解绑 3 次。";
inline constexpr char16_t kDeviceGenericError[] = u"暂时无法获取，请稍后重试";

// One row of the device list.
struct DeviceRowView {
  QString id;
  QString name;
  QString detail;  // platform · 最近使用 last seen
  bool current = false;
  bool canUnbind = false;  // not current, and an id to name
  bool operator==(const DeviceRowView&) const = default;
};

// What the body shows below the rule text.
struct DeviceManagementView {
  enum class Body { loading, retry, content };
  Body body = Body::loading;
  QString retryMessage;                  // Body::retry
  std::optional<QString> remainingLine;  // "30 天内还可解绑 N 次"
  QString currentDeviceLabel;            // the "本机" card's second line
  enum class Tail { none, devices, empty, signedOut };
  Tail tail = Tail::none;
  QList<DeviceRowView> rows;
  bool operator==(const DeviceManagementView&) const = default;
};

// From the device list, the sign-in state (false while loading or failed) and this device's id.
DeviceManagementView buildDeviceManagementView(const platform::AsyncValue<DeviceListSnapshot>& list,
                                               const platform::AsyncValue<bool>& loggedIn,
                                               const QString& currentDeviceId);

}  // namespace brisvale
