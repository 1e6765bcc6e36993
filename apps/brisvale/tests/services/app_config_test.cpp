/*
 * Checks how a configured API address is turned into the one the client uses, and that this test
 * build adds no TLS configuration. One table drives the resolver, and the rows it refuses are
 * expected to give the same default address.
 */
#include "services/app_config.h"

#include <gtest/gtest.h>

namespace brisvale {
namespace {

TEST(AppConfigTest, ResolvesTheConfiguredBaseUrl) {
  const QString fallback = AppConfig::defaultBaseUrl();
  // An address needs the https scheme and a host; one without either, or with a space in the host,
  // resolves to the fallback. Ports and paths are kept.
  const std::pair<const char*, QString> cases[] = {
      {"https://api.example.com", QStringLiteral("https://api.example.com")},
      {"https://api.example.com/", QStringLiteral("https://api.example.com")},
      {"https://api.example.com//", QStringLiteral("https://api.example.com/")},  // one "/" only
      {"https://127.0.0.1:8443", QStringLiteral("https://127.0.0.1:8443")},
      {"https://api.example.com/v1/", QStringLiteral("https://api.example.com/v1")},
      {"http://api.example.com", fallback},
      {"https://", fallback},
      {"https:///path", fallback},
      {"api.example.com", fallback},
      {"", fallback},
      {"https://exa mple.com", fallback},
      {"ftp://api.example.com", fallback},
  };
  for (const auto& [configured, resolved] : cases) {
    EXPECT_EQ(AppConfig::resolveBaseUrl(QString::fromLatin1(configured)), resolved) << configured;
  }
  // Both addresses the build itself can end up with have to pass the check too.
  EXPECT_TRUE(AppConfig::isAllowedBaseUrl(fallback));
  EXPECT_TRUE(AppConfig::isAllowedBaseUrl(AppConfig::resolveBaseUrl()));
  EXPECT_EQ(AppConfig::healthUrl(), AppConfig::resolveBaseUrl() + QStringLiteral("/health"));
}

TEST(AppConfigTest, ReleaseBuildsTrustNoExtraCertificate) {
  // Only the dev build names an extra CA; this test build is not one.
  EXPECT_FALSE(AppConfig::tlsConfiguration().has_value());
}

}  // namespace
}  // namespace brisvale
