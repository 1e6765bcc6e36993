#pragma once

#include <QSslConfiguration>
#include <QString>

#include <optional>

namespace brisvale {

// The backend's address as fixed at build time. Static only.
class AppConfig final {
 public:
  AppConfig() = delete;

  // The production API origin, used when the configured base URL is not acceptable.
  static QString defaultBaseUrl();
  // The configured base URL with one trailing "/" removed, or the default when the result is
  // not an https URL with a host.
  static QString resolveBaseUrl();
  // The same for a given configured text.
  static QString resolveBaseUrl(const QString& configured);
  // True for a URL that parses strictly and has the scheme "https" and a non-empty host.
  static bool isAllowedBaseUrl(const QString& text);
  // The resolved base URL followed by "/health".
  static QString healthUrl();
  // The TLS configuration of the backend clients: the system CAs plus the build's extra CA
  // (set only in the dev build, which talks to the devstack); absent in release builds.
  static std::optional<QSslConfiguration> tlsConfiguration();
};

}  // namespace brisvale
