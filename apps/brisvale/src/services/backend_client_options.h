#pragma once

#include <QSslConfiguration>
#include <QString>

#include <chrono>
#include <optional>

#include "platform/http/http_client.h"

namespace brisvale {

// What differs between the backend clients' HTTP options.
struct BackendClientTraits {
  // Connect 20 s, send and receive 30 s.
  platform::HttpTimeouts timeouts{std::chrono::seconds(20), std::chrono::seconds(30), std::chrono::seconds(30)};
  // First on every request, in this order.
  platform::HttpHeaderList defaultHeaders{{"Accept", "application/json"}, {"Content-Type", "application/json"}};
};

// The HTTP options of a backend client on `baseUrl`: its traits, no hooks (so no release
// headers).
platform::HttpClientOptions backendClientOptions(QString baseUrl, std::optional<QSslConfiguration> tls = std::nullopt,
                                                 BackendClientTraits traits = {});

// backendClientOptions on AppConfig's base URL and TLS configuration.
platform::HttpClientOptions appBackendClientOptions();

}  // namespace brisvale
