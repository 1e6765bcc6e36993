#include "services/dedicated_store_api_service.h"

#include <utility>

#include "platform/core/lenient.h"
#include "platform/core/text.h"
#include "services/membership_api_service.h"

namespace brisvale {

using platform::Json;

namespace {

const QString kLoadFailed = QStringLiteral("加载独享节点数据失败");

MembershipApiException loadFailed(const platform::TransportError& failure) {
  return DedicatedStoreApiService::toException(failure, kLoadFailed);
}

MembershipApiException notSignedIn() { return MembershipApiException(QStringLiteral("未登录")); }

// An answer that is no object is handled like a failed request.
MembershipApiException notAnObject(const platform::HttpResponse& response) {
  return MembershipApiException(kLoadFailed, std::nullopt, response.status);
}

}  // namespace

platform::HttpClientOptions DedicatedStoreApiService::clientOptions(QString baseUrl,
                                                                    std::optional<QSslConfiguration> tls) {
  return MembershipApiService::clientOptions(std::move(baseUrl), std::move(tls));  // the same settings
}

DedicatedStoreApiService::DedicatedStoreApiService(AuthTokenStore& tokens, platform::HttpClientOptions options)
    : sender_(tokens, std::move(options),
              {.mapFailure = &loadFailed, .missingCredential = &notSignedIn, .notAnObject = &notAnObject}) {}

DedicatedStoreApiService::~DedicatedStoreApiService() = default;

QCoro::Task<QList<DedicatedInstance>> DedicatedStoreApiService::listInstances() {
  // No body reads as an empty object: no lines.
  const Json body =
      co_await sender_.sendAuthorized(platform::HttpRequest::get(QStringLiteral("/api/store/dedicated/instances")));
  co_return DedicatedInstancesParser::parseList(body);
}

MembershipApiException DedicatedStoreApiService::toException(const platform::TransportError& failure,
                                                              const QString& fallback) {
  QString message;
  if (const std::optional<backend_request::ErrorBody> body = backend_request::ErrorBody::of(failure)) {
    message = body->message.value_or(QString());
  }
  if (message.isEmpty()) message = failure.message();
  if (message.isEmpty()) message = fallback;
  return MembershipApiException(message, std::nullopt, failure.statusCode());
}

}  // namespace brisvale
