/*
 * Picks the base URL and TLS settings for backend calls from the build settings, or from the
 * innermost scoped override while one is alive. Either URL takes the same path: a trailing slash
 * is cut, the rest is checked, and the build's default steps in when the check fails.
 */
#include "services/app_config.h"

#include <QLoggingCategory>
#include <QUrl>

#include <utility>

#include "config/build_settings.h"
#include "platform/http/tls_configuration.h"

namespace brisvale {
namespace {

Q_LOGGING_CATEGORY(lcAppConfig, "brisvale.services.config", QtWarningMsg)

const AppConfig::ScopedBackendOverride* activeOverride = nullptr;  // GUI thread

}  // namespace

// The exchange remembers the enclosing override and installs this one in a single step, so nested
// overrides form a stack and must be destroyed in reverse order of creation.
AppConfig::ScopedBackendOverride::ScopedBackendOverride(QString baseUrl, std::optional<QSslConfiguration> tls)
    : baseUrl_(std::move(baseUrl)), tls_(std::move(tls)), previous_(std::exchange(activeOverride, this)) {}

AppConfig::ScopedBackendOverride::~ScopedBackendOverride() { activeOverride = previous_; }

QString AppConfig::defaultBaseUrl() { return BuildSettings::text(BuildSettings::apiBaseUrlDefault); }

QString AppConfig::resolveBaseUrl() {
  return resolveBaseUrl(activeOverride != nullptr ? activeOverride->baseUrl()
                                                  : BuildSettings::text(BuildSettings::apiBaseUrl));
}

QString AppConfig::resolveBaseUrl(const QString& configured) {
  QString base = configured;
  // healthUrl() appends a path that starts with a slash, so a slash kept here would be doubled.
  // One is cut at most: a base ending in "//" keeps the other.
  if (base.endsWith(u'/')) base.chop(1);
  if (isAllowedBaseUrl(base)) return base;
  qCWarning(lcAppConfig) << "configured API base URL is not an https URL with a host; using the default";
  // The default is returned as it stands, without the slash removal or the check above.
  return defaultBaseUrl();
}

bool AppConfig::isAllowedBaseUrl(const QString& text) {
  const QUrl url(text, QUrl::StrictMode);
  return url.isValid() && url.scheme() == u"https" && !url.host().isEmpty();
}

QString AppConfig::healthUrl() { return resolveBaseUrl() + QStringLiteral("/health"); }

std::optional<QSslConfiguration> AppConfig::tlsConfiguration() {
  // An override without TLS settings gives none here; the build's extra CA is not used as a
  // fallback.
  if (activeOverride != nullptr) return activeOverride->tls();
  const QString caFile = BuildSettings::text(BuildSettings::extraCaFile);
  if (caFile.isEmpty()) return std::nullopt;
  std::optional<QSslConfiguration> configuration = platform::tlsConfigurationWithExtraCa(caFile);
  if (!configuration) qCWarning(lcAppConfig) << "the build's extra CA file holds no certificate:" << caFile;
  return configuration;
}

}  // namespace brisvale
