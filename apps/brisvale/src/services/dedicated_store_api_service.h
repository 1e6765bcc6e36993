#pragma once

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

#include "models/dedicated_instance.h"
#include "platform/http/http_client.h"
#include "services/backend_request.h"
#include "services/cache/auth_token_store.h"
#include "services/membership_api_exception.h"

namespace brisvale {

// The dedicated-line store client, as far as the account data needs it: the user's
// provisioned lines. Holds no state besides its credential store and its own HTTP client, so
// each user may make its own; constructing it sends nothing.
class DedicatedStoreApiService final {
 public:
  // Connect 20 s, send and receive 30 s; "Accept" and "Content-Type" "application/json".
  static platform::HttpClientOptions clientOptions(QString baseUrl,
                                                   std::optional<QSslConfiguration> tls = std::nullopt);

  DedicatedStoreApiService(AuthTokenStore& tokens, platform::HttpClientOptions options);
  ~DedicatedStoreApiService();
  DedicatedStoreApiService(const DedicatedStoreApiService&) = delete;
  DedicatedStoreApiService& operator=(const DedicatedStoreApiService&) = delete;

  // GET "/api/store/dedicated/instances". Without a credential: MembershipApiException "未登录"
  // before anything is sent. An HTTP failure: MembershipApiException with the answer's
  // "message", else the transport's description, else "加载独享节点数据失败", and the status.
  // No body gives no lines; a body that is no JSON object fails with the fallback text.
  QCoro::Task<QList<DedicatedInstance>> listInstances();

  // The message rule above, for any fallback text.
  static MembershipApiException toException(const platform::TransportError& failure, const QString& fallback);

 private:
  backend_request::Sender<MembershipApiException> sender_;
};

}  // namespace brisvale
