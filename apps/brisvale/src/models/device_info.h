#pragma once

#include <QString>

#include <optional>

#include "platform/core/utc_time.h"

namespace brisvale {

// One device bound to the account.
struct DeviceInfo {
  QString id;
  QString name;
  QString platform;
  platform::UtcTime lastSeenAt{};
  bool isCurrent = false;  // this installation
  std::optional<platform::UtcTime> revokedAt;

  // "2026-06-26 23:30": the last-seen time in UTC, not converted to local time.
  QString lastSeenLabel() const;

  bool operator==(const DeviceInfo&) const = default;
};

}  // namespace brisvale
