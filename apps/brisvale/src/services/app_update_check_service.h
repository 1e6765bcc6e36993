#pragma once

#include <QSslConfiguration>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "config/app_release_metadata.h"
#include "models/app_update_check_result.h"
#include "platform/http/http_client.h"

namespace brisvale {

// Asks the backend whether this build may still be used and whether a newer one exists. The
// server decides by the release headers; the check never fails (any problem gives
// AppUpdateCheckResult::unavailableResult()). Nothing is logged and nothing is retried.
class AppUpdateCheckService final {
 public:
  // Base URL and TLS default to AppConfig's; `release` defaults to the process's metadata.
  explicit AppUpdateCheckService(std::optional<QString> baseUrl = std::nullopt,
                                 std::optional<QSslConfiguration> tls = std::nullopt,
                                 std::shared_ptr<const AppReleaseMetadata> release = nullptr);
  ~AppUpdateCheckService();
  AppUpdateCheckService(const AppUpdateCheckService&) = delete;
  AppUpdateCheckService& operator=(const AppUpdateCheckService&) = delete;

  // Connect 8 s, send and receive 12 s, the one default header "Accept" "application/json"
  // (no "Content-Type"), no hooks.
  static std::unique_ptr<platform::HttpClient> buildHttpClient(QString baseUrl,
                                                               std::optional<QSslConfiguration> tls = std::nullopt);

  // GET "/api/app/update-check" with the four release headers, no credential, no query.
  QCoro::Task<AppUpdateCheckResult> checkForUpdate();

 private:
  std::shared_ptr<const AppReleaseMetadata> release_;
  std::unique_ptr<platform::HttpClient> client_;
};

}  // namespace brisvale
