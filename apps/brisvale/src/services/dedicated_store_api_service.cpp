#include "services/dedicated_store_api_service.h"

#include <utility>

#include "platform/core/lenient.h"
#include "platform/core/text.h"
#include "services/membership_api_service.h"

namespace brisvale {

using platform::Json;

platform::HttpClientOptions DedicatedStoreApiService::clientOptions(QString baseUrl,
                                                                    std::optional<QSslConfiguration> tls) {
  return MembershipApiService::clientOptions(std::move(baseUrl), std::move(tls));  // the same settings
}

DedicatedStoreApiService::DedicatedStoreApiService(AuthTokenStore& tokens, platform::HttpClientOptions options)
    : tokens_(tokens), client_(std::make_unique<platform::HttpClient>(std::move(options))) {}

DedicatedStoreApiService::~DedicatedStoreApiService() = default;

QCoro::Task<QList<DedicatedInstance>> DedicatedStoreApiService::listInstances() {
  platform::HttpClient& client = *client_;
  const std::optional<QString> token = co_await tokens_.readToken();
  if (!token) throw MembershipApiException(QStringLiteral("未登录"));

  std::optional<MembershipApiException> failure;
  std::optional<platform::HttpResponse> response;
  try {
    response = co_await client.send(platform::HttpRequest::get(QStringLiteral("/api/store/dedicated/instances"))
                                        .withHeader("Authorization", "Bearer " + token->toUtf8()));
  } catch (const platform::TransportError& error) {
    failure = _toException(error, QStringLiteral("加载独享节点数据失败"));
  }
  if (failure) throw *failure;
  if (response->decoded.isNull()) co_return QList<DedicatedInstance>{};
  // An answer that is no object is handled like a failed request.
  if (!response->decoded.isObject()) {
    throw MembershipApiException(QStringLiteral("加载独享节点数据失败"), std::nullopt, response->status);
  }
  co_return DedicatedInstancesParser::parseList(response->decoded.json());
}

MembershipApiException DedicatedStoreApiService::_toException(const platform::TransportError& failure,
                                                              const QString& fallback) {
  QString message;
  if (failure.body().isObject()) {
    if (const Json* value = platform::field(failure.body().json(), "message")) message = platform::textForm(*value);
  }
  if (message.isEmpty()) message = failure.message();
  if (message.isEmpty()) message = fallback;
  return MembershipApiException(message, std::nullopt, failure.statusCode());
}

}  // namespace brisvale
