/*
 * Settles one identifier for the installation by trying the current key, then the legacy key, then
 * making a new one. A migrated or new value is stored under the current key, so the next start
 * finds it at the first step. An empty identifier is what marks the service as uninitialized, so
 * init must complete before deviceId is called.
 */
#include "services/cache/device_identity_service.h"

#include <QUuid>

#include <stdexcept>

namespace brisvale {

DeviceIdentityService::DeviceIdentityService(PreferenceStoreSource& preferences, UuidSource uuid)
    : preferences_(preferences), uuid_(std::move(uuid)) {}

DeviceIdentityService& DeviceIdentityService::instance() {
  static DeviceIdentityService service;
  return service;
}

QString DeviceIdentityService::randomUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QCoro::Task<void> DeviceIdentityService::init() {
  if (isInitialized()) {
    co_return;
  }
  platform::PreferenceStore* preferences = co_await preferences_.obtain();
  const QString key = QString::fromLatin1(kDeviceIdKey);
  QString id = preferences->getString(key).value_or(QString());
  // An empty stored text counts as absent, here and for the legacy key.
  if (id.isEmpty()) {
    id = preferences->getString(QString::fromLatin1(kLegacyDeviceIdKey)).value_or(QString());
    if (!id.isEmpty()) {
      co_await preferences->setString(key, id);
    }
  }
  if (id.isEmpty()) {
    id = _platformPrefix() + QLatin1Char('-') + uuid_();
    co_await preferences->setString(key, id);
  }
  // Set only after the awaited writes: if one throws, isInitialized stays false and a later init
  // starts over.
  deviceId_ = id;
  displayName_ = preferences->getString(QString::fromLatin1(kDisplayNameKey));
}

const QString& DeviceIdentityService::deviceId() const {
  if (deviceId_.isEmpty()) {
    throw std::logic_error("DeviceIdentityService not initialized");
  }
  return deviceId_;
}

}  // namespace brisvale
