/*
 * Fills the HTTP options of a backend client from an address, TLS settings and traits. The form
 * without arguments asks AppConfig at the time of the call, so an override that begins later does
 * not change options already made.
 */
#include "services/backend_client_options.h"

#include <utility>

#include "services/app_config.h"

namespace brisvale {

platform::HttpClientOptions backendClientOptions(QString baseUrl, std::optional<QSslConfiguration> tls,
                                                 BackendClientTraits traits) {
  platform::HttpClientOptions options;
  options.baseUrl = std::move(baseUrl);
  options.timeouts = traits.timeouts;
  options.defaultHeaders = std::move(traits.defaultHeaders);
  options.tls = std::move(tls);
  return options;
}

platform::HttpClientOptions appBackendClientOptions() {
  return backendClientOptions(AppConfig::resolveBaseUrl(), AppConfig::tlsConfiguration());
}

}  // namespace brisvale
