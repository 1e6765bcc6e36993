/*
 * Fetches the dedicated-line catalogue and turns nearly every outcome into a catalogue value, so
 * that callers seldom see an error. The request goes out with its transport errors unchanged, and
 * the result then takes one of two paths: a received answer is read by readAnswer, a transport
 * failure by _mapFailure. Both choose between parsing the body and two fixed catalogues, empty and
 * unavailable.
 */
#include "services/dedicated_catalog_api_service.h"

#include <QLoggingCategory>

#include <exception>
#include <utility>

#include "platform/async/handle_error.h"
#include "platform/async/live_task.h"
#include "platform/core/text.h"
#include "services/backend_client_options.h"
#include "services/backend_request.h"

Q_LOGGING_CATEGORY(lcDedicatedCatalogApi, "brisvale.services.dedicated_catalog_api", QtWarningMsg)

namespace brisvale {

using platform::TransportError;
using platform::TransportErrorKind;

namespace {

// The failure as it came: this client maps it to a catalogue, not to an error.
TransportError asItCame(const TransportError& failure) { return failure; }

// A missing body is told apart from a wrong one: null means there is nothing to offer, while a
// list or plain text means the answer cannot be used. An exception from fromJson is left to the
// caller.
DedicatedCatalog readAnswer(const platform::HttpResponse& response) {
  if (response.decoded.isNull()) return DedicatedCatalog::fallbackEmpty();
  if (!response.decoded.isObject()) return DedicatedCatalog::fallbackUnavailable();
  return DedicatedCatalog::fromJson(response.decoded.json());
}

}  // namespace

DedicatedCatalogApi::~DedicatedCatalogApi() = default;

platform::HttpClientOptions DedicatedCatalogApiService::clientOptions(QString baseUrl,
                                                                      std::optional<QSslConfiguration> tls) {
  return backendClientOptions(std::move(baseUrl), std::move(tls), {.defaultHeaders = {{"Accept", "application/json"}}});
}

DedicatedCatalogApiService::DedicatedCatalogApiService(platform::HttpClientOptions options)
    : client_(std::make_unique<platform::HttpClient>(std::move(options))) {}

DedicatedCatalogApiService::~DedicatedCatalogApiService() = default;

QCoro::Task<DedicatedCatalog> DedicatedCatalogApiService::fetchCatalog(QString locale) {
  platform::HttpQuery query{{QStringLiteral("brand"), platform::trimWs(QString::fromLatin1(kBrand))}};
  // A locale of only spaces trims to nothing and is left out of the query, so " en " is sent as
  // "en" and "  " not at all.
  if (const QString trimmed = platform::trimWs(locale); !trimmed.isEmpty()) {
    query.append({QStringLiteral("locale"), trimmed});
  }
  platform::HttpRequest request =
      platform::HttpRequest::get(QStringLiteral("/api/dedicated-node/catalog")).withQuery(std::move(query));
  // Only locals after the wait: the service may be gone by then (the request then ends as
  // cancelled, which maps to the unavailable catalogue).
  platform::HttpClient& client = *client_;

  platform::Attempt<platform::HttpResponse> sent =
      co_await platform::attempt(backend_request::send(client, std::move(request), &asItCame));
  const std::optional<platform::HttpResponse> response = std::move(sent.value);
  std::optional<TransportError> failure;
  bool unreadable = false;
  if (sent.error) {
    // The handlers only record what happened, because a lambda cannot co_return on behalf of the
    // coroutine around it. The returns follow below, outside the handlers.
    platform::handleError(
        sent.error, [&](const TransportError& error) { failure = error; },
        [&](const std::exception& error) {
          qCWarning(lcDedicatedCatalogApi) << "catalogue request failed:" << error.what();
          unreadable = true;
        });
  }

  if (failure) co_return _mapFailure(*failure);  // an unreadable error object throws from here
  if (unreadable) co_return DedicatedCatalog::fallbackUnavailable();

  std::optional<DedicatedCatalog> catalog;
  try {
    // The answer may be dereferenced here because both recorded failures have already returned. A
    // throw while reading a success body ends as the unavailable catalogue, unlike one from
    // _mapFailure above, which reaches the caller.
    catalog = readAnswer(*response);
  } catch (const std::exception& error) {
    qCWarning(lcDedicatedCatalogApi) << "catalogue answer unreadable:" << error.what();
  }
  if (!catalog) co_return DedicatedCatalog::fallbackUnavailable();
  DedicatedCatalog read = std::move(*catalog);
  co_return read;
}

// The order of the tests decides. A 404 gives the empty catalogue even when it carries an object,
// and a 503 gives the unavailable one without its body being looked at. A 403 passes both status
// tests, so its object body is read as a catalogue.
DedicatedCatalog DedicatedCatalogApiService::_mapFailure(const TransportError& failure) {
  const std::optional<int> status = failure.statusCode();
  // A failure without a status compares unequal to 404 and simply goes on to the tests by kind.
  if (status == 404) return DedicatedCatalog::fallbackEmpty();
  switch (failure.kind()) {
    case TransportErrorKind::connectionTimeout:
    case TransportErrorKind::sendTimeout:
    case TransportErrorKind::receiveTimeout:
    case TransportErrorKind::connectionError:
      return DedicatedCatalog::fallbackUnavailable();
    default:
      break;
  }
  if (status && *status >= 500) return DedicatedCatalog::fallbackUnavailable();
  if (failure.body().isObject()) return DedicatedCatalog::fromJson(failure.body().json());
  return DedicatedCatalog::fallbackUnavailable();
}

}  // namespace brisvale
