#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <optional>

#include "platform/core/json.h"
#include "tools/devstack/backend/backend_simulator.h"

namespace devstack {

// The dedicated-line store of the simulated backend and its public region catalogue:
//   GET  /api/store/dedicated/products    "dedicated_products"
//   GET  /api/store/dedicated/orders      "dedicated_orders"
//   POST /api/store/dedicated/orders      "dedicated_order_create"
//   GET  /api/store/dedicated/instances   "dedicated_instances"
//   GET  /api/store/dedicated/teams       "dedicated_teams"
//   GET  /api/dedicated-node/catalog      "dedicated_catalog"   (no credential; brand, locale)
// The store endpoints need a bearer credential the simulator accepts (401 "err_auth_required"
// without one, 401 "err_invalid_token" otherwise) and answer the data of the credential's
// account: by default every accepted credential shares one account, seeded with a sample line,
// a team and a past order; with an account resolver (backend-sim passes the account area's)
// each user has its own, empty unless seeded.
//
// A new intent order takes "product_code" and "idempotency_key", and "note", "team_name",
// "team_id" where given. It is created in "pending_payment"; the same key with the same product
// answers the order it made before (nothing new is created). Errors carry "error" (the code),
// "code" and "message":
//   400 "err_invalid_request"            a body that is no object, a missing product code
//   400 "err_idempotency_key_required"   a blank key
//   404 "err_product_not_found"          an unknown product code
//   409 "err_product_unavailable"        a product not on sale
//   409 "err_idempotency_key_reused"     the key of an order of another product
//   409 "err_order_pending"              the product already has a request pending review
//   400 "err_team_required"              a team product without team name or id
//   404 "err_team_not_found"             a team id of somebody else
// Any endpoint fails on demand through BackendSimulator::failNext / setFault with the names
// above: apiError(409, code, message) for an error with a message, serverError(500) for a body
// that is no object, listInsteadOfObject() for a list where an object belongs.
class DedicatedStoreArea final : public BackendArea {
 public:
  static constexpr const char* kProducts = "dedicated_products";
  static constexpr const char* kOrders = "dedicated_orders";
  static constexpr const char* kOrderCreate = "dedicated_order_create";
  static constexpr const char* kInstances = "dedicated_instances";
  static constexpr const char* kTeams = "dedicated_teams";
  static constexpr const char* kCatalog = "dedicated_catalog";

  // The account an accepted credential belongs to; none refuses it (401 "err_invalid_token").
  using AccountResolver = std::function<std::optional<QString>(const QString& token)>;

  struct Account {
    QList<platform::Json> orders;     // as the list answers them, newest last
    QList<platform::Json> instances;  // provisioned lines
    QList<platform::Json> teams;
    QHash<QString, qint64> orderOfKey;  // idempotency key -> order id
  };

  // Without a resolver every accepted credential is the shared account "", seeded with sample
  // data.
  explicit DedicatedStoreArea(AccountResolver resolver = {});

  void install(BackendRoutes& routes, BackendState& state) override;

  // The account's data (made empty on first use).
  Account& account(const QString& key);
  // A line, a team and a paid order, as a seeded account has them.
  void seedSampleAccount(const QString& key);

  // Replaces the product list answer's "products".
  void setProducts(platform::Json products) { products_ = std::move(products); }
  // Replaces the whole catalogue answer (odd forms); none: the sample catalogue.
  void setCatalogBody(std::optional<platform::Json> body) { catalogBody_ = std::move(body); }
  // The sample catalogue: ready, both offers on, international regions for personal and team
  // lines (duplicates, candidate labels, hidden and invisible ones among them) and Mainland China
  // cities.
  static platform::Json sampleCatalog();
  // The last body a new order was asked with, as received.
  const std::optional<platform::Json>& lastCreateBody() const { return lastCreateBody_; }

 private:
  using Handler = BackendRoutes::Handler;

  TestResponse createOrder(Account& account, const RecordedRequest& request);
  TestResponse catalog(const RecordedRequest& request) const;
  const platform::Json* product(const QString& code) const;
  // Wraps a store handler: finds the credential's account or answers 401.
  Handler authorized(std::function<TestResponse(Account&, const RecordedRequest&)> handler);

  AccountResolver resolver_;
  BackendState* state_ = nullptr;
  std::map<QString, Account> accounts_;
  platform::Json products_;
  std::optional<platform::Json> catalogBody_;
  std::optional<platform::Json> lastCreateBody_;
  qint64 nextOrderId_ = 1001;
  qint64 nextTeamId_ = 301;
  qint64 nextInstanceId_ = 51;
};

// An error of the store: {"error": code, "code": code, "message": message}.
TestResponse storeError(int status, const QString& code, const QString& message);

}  // namespace devstack
