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

  // Replaces the build's base URL and extra CA for the whole process during its scope, as if
  // the build had been configured with them (the end-to-end harness points the real client
  // at the backend simulator and its CA); scopes nest. The base URL is checked as the build's
  // is. Only code sets it: no file, variable or option does.
  class ScopedBackendOverride final {
   public:
    ScopedBackendOverride(QString baseUrl, std::optional<QSslConfiguration> tls);
    ~ScopedBackendOverride();
    ScopedBackendOverride(const ScopedBackendOverride&) = delete;
    ScopedBackendOverride& operator=(const ScopedBackendOverride&) = delete;

    const QString& baseUrl() const { return baseUrl_; }
    const std::optional<QSslConfiguration>& tls() const { return tls_; }

   private:
    QString baseUrl_;
    std::optional<QSslConfiguration> tls_;
    const ScopedBackendOverride* previous_;
  };
};

}  // namespace brisvale
