/*
 * Sends one GET carrying the release headers and turns whatever comes back into a result value.
 * The constructor fixes the release metadata and the HTTP client, and each check builds its
 * headers anew from that metadata. A failed send, a body that is no JSON object and an object that
 * cannot be read all end in the same unavailable result.
 */
#include "services/app_update_check_service.h"

#include <chrono>
#include <exception>
#include <utility>

#include "platform/async/live_task.h"
#include "platform/http/http_request.h"
#include "platform/http/http_response.h"
#include "services/app_config.h"

namespace brisvale {

using namespace std::chrono_literals;

// `tls` counts only together with `baseUrl`: without a base URL it is ignored and both values come
// from AppConfig. Moving the text out of `baseUrl` leaves the optional engaged, so the second test
// of it still holds whichever argument is evaluated first.
AppUpdateCheckService::AppUpdateCheckService(std::optional<QString> baseUrl, std::optional<QSslConfiguration> tls,
                                             std::shared_ptr<const AppReleaseMetadata> release)
    : release_(release ? std::move(release) : AppReleaseMetadata::instance()),
      client_(buildHttpClient(baseUrl ? std::move(*baseUrl) : AppConfig::resolveBaseUrl(),
                              baseUrl ? std::move(tls) : AppConfig::tlsConfiguration())) {}

AppUpdateCheckService::~AppUpdateCheckService() = default;

std::unique_ptr<platform::HttpClient> AppUpdateCheckService::buildHttpClient(QString baseUrl,
                                                                             std::optional<QSslConfiguration> tls) {
  platform::HttpClientOptions options;
  options.baseUrl = std::move(baseUrl);
  options.timeouts = {.connect = 8s, .send = 12s, .receive = 12s};
  options.defaultHeaders = {{"Accept", "application/json"}};
  options.tls = std::move(tls);
  return std::make_unique<platform::HttpClient>(std::move(options));
}

QCoro::Task<AppUpdateCheckResult> AppUpdateCheckService::checkForUpdate() {
  platform::HttpHeaderList headers;
  for (const ApiHeader& header : release_->apiHeaders())
    headers.append({header.first.toUtf8(), header.second.toUtf8()});
  platform::HttpRequest request =
      platform::HttpRequest::get(QStringLiteral("/api/app/update-check")).withHeaders(headers);
  // No connection, a time-out, a status outside success: the check is unavailable.
  const platform::Attempt<platform::HttpResponse> sent = co_await platform::attempt(client_->send(std::move(request)));
  const std::optional<platform::HttpResponse>& response = sent.value;
  if (!response || !response->decoded.isObject()) co_return AppUpdateCheckResult::unavailableResult();
  try {
    // Anything thrown while the object is read is swallowed, and control falls through to the
    // unavailable result.
    co_return AppUpdateCheckResult::fromJson(response->decoded.json());
  } catch (...) {
  }
  co_return AppUpdateCheckResult::unavailableResult();
}

}  // namespace brisvale
