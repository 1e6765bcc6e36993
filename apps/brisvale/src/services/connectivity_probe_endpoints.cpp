/*
 * Builds the probe's address set from the build settings and fills gaps when an address is asked
 * for. The fallbacks are worked out on each call, so a field changed later is still honoured.
 * fromBuildSettings() leaves firstGeoUrl unset, which sends the first geo request to the IP-echo
 * service.
 */
#include <QUrl>

#include "config/build_settings.h"
#include "platform/core/text.h"
#include "services/app_config.h"
#include "services/connectivity_probe_service.h"

namespace brisvale {

ConnectivityProbeEndpoints ConnectivityProbeEndpoints::fromBuildSettings() {
  using BuildSettings::text;
  ConnectivityProbeEndpoints endpoints;
  endpoints.healthUrl = AppConfig::healthUrl();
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

// host() drops scheme, port and path. An address written without a scheme parses as a path and
// gives an empty host.
QString ConnectivityProbeEndpoints::resolvedDnsHost() const {
  return dnsHost.isEmpty() ? QUrl(domesticSiteUrl).host() : dnsHost;
}

QString ConnectivityProbeEndpoints::resolvedFirstGeoUrl() const {
  return firstGeoUrl.isEmpty() ? ipEchoUrl : firstGeoUrl;
}

std::optional<QSslConfiguration> ConnectivityProbeService::buildTlsConfiguration() {
  return AppConfig::tlsConfiguration();
}

}  // namespace brisvale
