#pragma once

#include <QList>
#include <QSslConfiguration>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

#include "models/dedicated_instance.h"
#include "models/dedicated_order.h"
#include "models/dedicated_product.h"
#include "models/dedicated_team.h"
#include "platform/http/http_client.h"
#include "services/backend_request.h"
#include "services/cache/auth_token_store.h"
#include "services/membership_api_exception.h"

namespace brisvale {

// A new intent order: the two required members, and the optional ones set one by one
// (DedicatedIntentOrder(key, code).withNote(note).withTeamId(id)).
class DedicatedIntentOrder final {
 public:
  DedicatedIntentOrder(QString idempotencyKey, QString productCode)
      : idempotencyKey_(std::move(idempotencyKey)), productCode_(std::move(productCode)) {}

  DedicatedIntentOrder withNote(QString note) const;
  DedicatedIntentOrder withTeamName(QString teamName) const;
  DedicatedIntentOrder withTeamId(qint64 teamId) const;

  // "product_code" and "idempotency_key" as given; "note" and "team_name" trimmed, only when
  // not blank; "team_id" as an integer, only when above 0.
  platform::Json toJson() const;

 private:
  QString idempotencyKey_;
  QString productCode_;
  std::optional<QString> note_;
  std::optional<QString> teamName_;
  std::optional<qint64> teamId_;
};

// The dedicated-line store client: the products on sale, the user's intent orders, lines and
// teams, and a new intent order. Holds no state besides its credential store and its own HTTP
// client, so each user may make its own; constructing it sends nothing. No query parameters,
// no cache, no retries.
//
// Every operation fails with MembershipApiException: "未登录" (nothing else set) before anything
// is sent when no credential is stored; for an HTTP failure the answer's "message", else the
// transport's description, else the operation's fallback text ("加载独享节点数据失败" for the
// lists, "提交开通意向失败" for a new order), with the status and never a server code. A
// success answer that is not a JSON object (a list, text, a number beyond the JSON reader such
// as 1e400) fails with the fallback text and the status. No body reads as an empty object.
class DedicatedStoreApiService final {
 public:
  // `options`: backendClientOptions.
  DedicatedStoreApiService(AuthTokenStore& tokens, platform::HttpClientOptions options);
  ~DedicatedStoreApiService();
  DedicatedStoreApiService(const DedicatedStoreApiService&) = delete;
  DedicatedStoreApiService& operator=(const DedicatedStoreApiService&) = delete;

  // GET "/api/store/dedicated/products".
  QCoro::Task<QList<DedicatedProduct>> listProducts();
  // GET "/api/store/dedicated/orders".
  QCoro::Task<QList<DedicatedOrder>> listOrders();
  // GET "/api/store/dedicated/instances".
  QCoro::Task<QList<DedicatedInstance>> listInstances();
  // GET "/api/store/dedicated/teams".
  QCoro::Task<QList<DedicatedTeam>> listTeams();
  // POST "/api/store/dedicated/orders" with the order's body; no body in the answer gives order
  // id 0 and an empty status. The caller makes a fresh idempotency key for each submission.
  QCoro::Task<DedicatedOrderCreateResult> createIntentOrder(DedicatedIntentOrder order);

  // The message rule above, for any fallback text.
  static MembershipApiException toException(const platform::TransportError& failure, const QString& fallback);

 private:
  using Sender = backend_request::Sender<MembershipApiException>;

  QCoro::Task<platform::Json> authorizedGet(QString path);

  Sender sender_;
};

}  // namespace brisvale
