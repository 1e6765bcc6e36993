#include <QUrl>

#include "config/build_settings.h"
#include "platform/core/text.h"
#include "platform/http/tls_configuration.h"
#include "services/connectivity_probe_service.h"

namespace brisvale {

ConnectivityProbeEndpoints ConnectivityProbeEndpoints::fromBuildSettings() {
  using BuildSettings::text;
  ConnectivityProbeEndpoints endpoints;
  QString base = text(BuildSettings::apiBaseUrl);
  while (base.endsWith(u'/')) base.chop(1);
  endpoints.healthUrl = base + QStringLiteral("/health");
  endpoints.domesticSiteUrl = text(BuildSettings::probeDomesticSiteUrl);
  endpoints.dnsHost = text(BuildSettings::probeDnsHost);
  endpoints.ipEchoUrl = text(BuildSettings::probeIpEchoUrl);
  endpoints.ipEchoLabel = QStringLiteral("ip_echo");
  endpoints.http204Url = text(BuildSettings::probeHttp204Url);
  endpoints.http204Label = QStringLiteral("http_204");
  endpoints.firstGeoSource = QStringLiteral("ip_echo_geoip");
  endpoints.secondGeoUrl = text(BuildSettings::probeSecondGeoUrl);
  endpoints.secondGeoSource = QStringLiteral("geo_ip_2");
  return endpoints;
}

QString ConnectivityProbeEndpoints::resolvedDnsHost() const {
  return dnsHost.isEmpty() ? QUrl(domesticSiteUrl).host() : dnsHost;
}

QString ConnectivityProbeEndpoints::resolvedFirstGeoUrl() const {
  return firstGeoUrl.isEmpty() ? ipEchoUrl : firstGeoUrl;
}

std::optional<QSslConfiguration> ConnectivityProbeService::buildTlsConfiguration() {
  const QString caFile = BuildSettings::text(BuildSettings::extraCaFile);
  if (caFile.isEmpty()) return std::nullopt;
  return platform::tlsConfigurationWithExtraCa(caFile);
}

}  // namespace brisvale
