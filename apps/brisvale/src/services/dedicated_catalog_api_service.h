#pragma once

#include <QSslConfiguration>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "models/dedicated_catalog.h"
#include "platform/http/http_client.h"
#include "platform/http/transport_error.h"

namespace brisvale {

// Where the catalogue provider takes the dedicated-line catalogue from; tests derive fakes.
class DedicatedCatalogApi {
 public:
  virtual ~DedicatedCatalogApi();
  // Never fails for network or HTTP reasons: every such failure is one of the two fixed
  // catalogues. Only an error answer whose object holds an unreadable "provider_summary"
  // throws (platform::JsonTypeError), which its caller treats like any failure.
  virtual QCoro::Task<DedicatedCatalog> fetchCatalog(QString locale) = 0;
};

// The dedicated-line catalogue from the backend, without a credential:
// GET "/api/dedicated-node/catalog" with "brand" "tarnwick" and, when not blank, "locale".
// Its own HTTP client: connect 20 s, send and receive 30 s, "Accept" "application/json" only
// (no "Content-Type", no "Authorization", no release headers, no hooks).
class DedicatedCatalogApiService final : public DedicatedCatalogApi {
 public:
  static constexpr char kBrand[] = "tarnwick";

  static platform::HttpClientOptions clientOptions(QString baseUrl,
                                                   std::optional<QSslConfiguration> tls = std::nullopt);

  explicit DedicatedCatalogApiService(platform::HttpClientOptions options);
  ~DedicatedCatalogApiService() override;
  DedicatedCatalogApiService(const DedicatedCatalogApiService&) = delete;
  DedicatedCatalogApiService& operator=(const DedicatedCatalogApiService&) = delete;

  // A 2xx answer: its body read as a catalogue (no body: the empty one; a body that is no
  // object or does not read: the unavailable one). A failure: _mapFailure.
  QCoro::Task<DedicatedCatalog> fetchCatalog(QString locale) override;

  // 404: empty. A time-out or connection failure: unavailable. 500 or more: unavailable.
  // Anything else (another status, cancelled, certificate, unclassified): an answer body that
  // is a JSON object read as a catalogue (may throw, as fromJson does), else unavailable.
  static DedicatedCatalog _mapFailure(const platform::TransportError& failure);

 private:
  std::unique_ptr<platform::HttpClient> client_;
};

}  // namespace brisvale
