/*
 * Settles which platform, channel, version and build the client reports, and offers them as
 * request headers. Build settings come first, package information fills a missing version or
 * build, and fixed fallbacks come last. The static functions of AppReleaseMetadata go through one
 * process-wide cache, which init() fills once; instance() works before that too, but from the
 * settings alone.
 */
#include "config/app_release_metadata.h"

#include <QLoggingCategory>

#include <exception>

#include "config/build_settings.h"
#include "platform/async/handle_error.h"
#include "platform/async/live_task.h"
#include "platform/core/text.h"

namespace brisvale {
namespace {

Q_LOGGING_CATEGORY(lcRelease, "brisvale.config.release", QtWarningMsg)

const QString kUnknownVersion = QStringLiteral("0.0.0");
const QString kUnknownBuild = QStringLiteral("0");

// The text without surrounding whitespace; none when nothing is left.
std::optional<QString> nonEmpty(const QString& text) {
  // A setting of only spaces therefore counts as missing, and the next source is asked.
  QString trimmed = platform::trimWs(text);
  if (trimmed.isEmpty()) {
    return std::nullopt;
  }
  return trimmed;
}

}  // namespace

AppReleaseMetadata::AppReleaseMetadata(QString platform, QString channel, QString version, QString build)
    : platform_(std::move(platform)),
      channel_(std::move(channel)),
      version_(std::move(version)),
      build_(std::move(build)) {}

QList<ApiHeader> AppReleaseMetadata::apiHeaders() const {
  return {{QStringLiteral("X-Client-Platform"), platform_},
          {QStringLiteral("X-App-Channel"), channel_},
          {QStringLiteral("X-App-Version"), version_},
          {QStringLiteral("X-App-Build"), build_}};
}

QCoro::Task<void> AppReleaseMetadata::init() { return AppReleaseMetadataCache::process().init(); }

std::shared_ptr<const AppReleaseMetadata> AppReleaseMetadata::instance() {
  return AppReleaseMetadataCache::process().instance();
}

ReleaseSettings ReleaseSettings::fromBuildSettings() {
  return ReleaseSettings{BuildSettings::text(BuildSettings::platform), BuildSettings::text(BuildSettings::channel),
                         BuildSettings::text(BuildSettings::releaseVersion),
                         BuildSettings::text(BuildSettings::buildNumber)};
}

AppReleaseMetadataCache::AppReleaseMetadataCache(ReleaseSettings settings, PackageInfoSource& packageInfo)
    : settings_(std::move(settings)), packageInfo_(packageInfo) {}

// Only version and build have a fallback; platform and channel are trimmed and may stay empty.
AppReleaseMetadata AppReleaseMetadataCache::fromSettings(std::optional<QString> version,
                                                         std::optional<QString> build) const {
  return AppReleaseMetadata(platform::trimWs(settings_.platform), platform::trimWs(settings_.channel),
                            std::move(version).value_or(kUnknownVersion), std::move(build).value_or(kUnknownBuild));
}

QCoro::Task<void> AppReleaseMetadataCache::init() {
  if (cached_) {
    co_return;
  }
  std::optional<QString> version = nonEmpty(settings_.version);
  std::optional<QString> build = nonEmpty(settings_.build);
  if (!version || !build) {
    const platform::Attempt<PackageInfo> info = co_await platform::attempt(packageInfo_.read());
    if (info.value) {
      // The package's values are taken as they come, neither trimmed nor tested.
      if (!version) {
        version = info.value->version;
      }
      if (!build) {
        build = info.value->buildNumber;
      }
    } else {
      // The failure is logged and goes no further, so missing package information does not stop
      // the start-up.
      platform::handleError(
          info.error,
          [](const std::exception& error) {
            qCWarning(lcRelease) << "package information unavailable:" << error.what();
          },
          [] { qCWarning(lcRelease) << "package information unavailable"; });
    }
  }
  if (!cached_) {  // another init may have finished while this one waited
    cached_ = std::make_shared<const AppReleaseMetadata>(fromSettings(std::move(version), std::move(build)));
  }
}

// Before init() has finished, each call makes a new object and does not store it: storing it would
// make init() return early and never ask the package. A caller that keeps such an early object
// does not see the values init() finds later.
std::shared_ptr<const AppReleaseMetadata> AppReleaseMetadataCache::instance() const {
  if (cached_) {
    return cached_;
  }
  return std::make_shared<const AppReleaseMetadata>(
      fromSettings(nonEmpty(settings_.version), nonEmpty(settings_.build)));
}

// Built on the first call, so it does not depend on the order in which static objects of other
// files are made.
AppReleaseMetadataCache& AppReleaseMetadataCache::process() {
  static AppReleaseMetadataCache cache;
  return cache;
}

// The three codes share one text and must match exactly, including case. Any other code, or none,
// gives no message and leaves the wording to the caller.
std::optional<QString> userMessageForAppVersionGateError(const std::optional<QString>& code) {
  if (!code) {
    return std::nullopt;
  }
  if (*code == u"err_app_version_expired" || *code == u"err_app_version_too_old" ||
      *code == u"err_app_version_missing") {
    return QStringLiteral("当前测试版本已过期，请安装新版后继续使用。");
  }
  return std::nullopt;
}

}  // namespace brisvale
