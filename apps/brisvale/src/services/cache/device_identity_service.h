#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "services/cache/preference_store_source.h"

namespace brisvale {

// The installation's stable device identifier and optional display name, loaded or made once
// at start-up (before any screen) and fixed for the process.
//
// Preferences: "vpn_device_id_v2" holds the identifier (written once, when it is made or
// migrated); "device_id" is an older release's identifier (read once for migration, never
// changed); "vpn_device_display_name" is only read. A new identifier is "prod-windows-" and a
// random version-4 UUID (49 characters); a migrated one keeps the old value unchanged.
class DeviceIdentityService final {
 public:
  static constexpr char kDeviceIdKey[] = "vpn_device_id_v2";
  static constexpr char kLegacyDeviceIdKey[] = "device_id";
  static constexpr char kDisplayNameKey[] = "vpn_device_display_name";

  // A random version-4 UUID in canonical form (36 lower-case characters).
  using UuidSource = std::function<QString()>;

  explicit DeviceIdentityService(PreferenceStoreSource& preferences = PreferenceStoreSource::process(),
                                 UuidSource uuid = randomUuid);
  DeviceIdentityService(const DeviceIdentityService&) = delete;
  DeviceIdentityService& operator=(const DeviceIdentityService&) = delete;

  static DeviceIdentityService& instance();

  // Loads or makes the identifier, then reads the display name. Failures of the preference
  // store reach the caller (the identifier stays unset). Later calls return at once.
  QCoro::Task<void> init();

  // Throws std::logic_error "DeviceIdentityService not initialized" before init has completed.
  const QString& deviceId() const;
  // As stored: none when absent, an empty text when empty.
  const std::optional<QString>& displayName() const { return displayName_; }
  bool isInitialized() const { return !deviceId_.isEmpty(); }

  static QString randomUuid();

 private:
  static QString _platformPrefix() { return QStringLiteral("prod-windows"); }

  PreferenceStoreSource& preferences_;
  UuidSource uuid_;
  QString deviceId_;
  std::optional<QString> displayName_;
};

}  // namespace brisvale
