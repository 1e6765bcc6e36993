#pragma once

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <utility>

#include "config/package_info.h"

namespace brisvale {

// One HTTP header: name and value.
using ApiHeader = std::pair<QString, QString>;

// The four build facts of the running client, immutable.
class AppReleaseMetadata final {
 public:
  AppReleaseMetadata(QString platform, QString channel, QString version, QString build);

  const QString& platform() const noexcept { return platform_; }
  const QString& channel() const noexcept { return channel_; }
  const QString& version() const noexcept { return version_; }
  const QString& build() const noexcept { return build_; }

  // The identification headers of the backend clients, always in this order:
  // "X-Client-Platform", "X-App-Channel", "X-App-Version", "X-App-Build".
  QList<ApiHeader> apiHeaders() const;

  bool operator==(const AppReleaseMetadata&) const = default;

  // Fixes the process-wide instance once; later calls return at once. Never fails.
  static QCoro::Task<void> init();
  // The process-wide instance once init has run; before that, a new instance from the
  // build-time settings alone (empty version "0.0.0", empty build "0") on every call.
  static std::shared_ptr<const AppReleaseMetadata> instance();

 private:
  QString platform_;
  QString channel_;
  QString version_;
  QString build_;
};

// The release settings as built, untrimmed.
struct ReleaseSettings final {
  QString platform;
  QString channel;
  QString version;
  QString build;

  static ReleaseSettings fromBuildSettings();
};

// The cached release metadata of a process. AppReleaseMetadata::init and ::instance use the
// process-wide cache; tests make their own with other settings and package information.
class AppReleaseMetadataCache final {
 public:
  explicit AppReleaseMetadataCache(ReleaseSettings settings = ReleaseSettings::fromBuildSettings(),
                                   PackageInfoSource& packageInfo = packageInfoSource());
  AppReleaseMetadataCache(const AppReleaseMetadataCache&) = delete;
  AppReleaseMetadataCache& operator=(const AppReleaseMetadataCache&) = delete;

  // Asks the package information only for a version or build the settings leave empty; a
  // failing request gives "0.0.0" and "0" for what is missing. A present setting is kept.
  QCoro::Task<void> init();
  std::shared_ptr<const AppReleaseMetadata> instance() const;

  static AppReleaseMetadataCache& process();

 private:
  AppReleaseMetadata fromSettings(std::optional<QString> version, std::optional<QString> build) const;

  ReleaseSettings settings_;
  PackageInfoSource& packageInfo_;  // borrowed; outlives the cache
  std::shared_ptr<const AppReleaseMetadata> cached_;
};

// The one user text for the backend's version-gate errors: "err_app_version_expired",
// "err_app_version_too_old" and "err_app_version_missing", compared exactly; none otherwise.
std::optional<QString> userMessageForAppVersionGateError(const std::optional<QString>& code);

}  // namespace brisvale
