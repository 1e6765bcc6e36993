/*
 * Simulates the dedicated line store: products, a region catalog, and per-account orders,
 * instances and teams. The store routes go through authorized, which turns the bearer token into
 * an account key, by the resolver if there is one, and hands the handler that account. createOrder
 * is the one handler that changes account data, and the list routes show its orders and teams on
 * the next request. The catalog needs no token and is the same for every caller. Ids come from
 * counters shared by all accounts, so they do not repeat between them.
 */
#include "tools/devstack/backend/dedicated_store_area.h"

#include <algorithm>

#include "platform/core/lenient.h"
#include "platform/core/text.h"
#include "tools/devstack/backend/answer_json.h"

namespace devstack {

namespace {

using platform::Json;

const QString kShared;  // the one account of every credential without a resolver

// The product codes here are also used by the sample order and by the plans in sampleCatalog, so a
// renamed code must change in all three. Prices are in cents, 2999 being 29.99. The last product
// has is_available false and zero price and quota, as a sample of one that is not on sale yet.
Json sampleProducts() {
  return platform::parseJson(R"([
    {"product_code": "dedi_personal_overseas_1m", "title": "个人专属线路 · 国际", "period_label": "1 个月",
     "price_cents": 2999, "currency": "USD", "region_scope": "overseas", "dedicated_type": "personal",
     "duration_days": 30, "is_available": true, "traffic_quota_gb": 500, "bandwidth_limit_mbps": 100,
     "max_devices": 3, "product_line": "dedicated"},
    {"product_code": "dedi_personal_overseas_3m", "title": "个人专属线路 · 国际", "period_label": "3 个月",
     "price_cents": 7999, "currency": "USD", "region_scope": "overseas", "dedicated_type": "personal",
     "duration_days": 90, "is_available": true, "traffic_quota_gb": 1500, "bandwidth_limit_mbps": 100,
     "max_devices": 3, "product_line": "dedicated"},
    {"product_code": "dedi_personal_domestic_1m", "title": "个人专属线路 · 国内", "period_label": "1 个月",
     "price_cents": 3999, "currency": "USD", "region_scope": "domestic", "dedicated_type": "personal",
     "duration_days": 30, "is_available": true, "traffic_quota_gb": 500, "bandwidth_limit_mbps": 50,
     "max_devices": 3, "product_line": "dedicated"},
    {"product_code": "dedi_team_overseas_1m", "title": "团队专属线路 · 国际", "period_label": "1 个月",
     "price_cents": 9999, "currency": "USD", "region_scope": "overseas", "dedicated_type": "team",
     "duration_days": 30, "is_available": true, "traffic_quota_gb": 3000, "bandwidth_limit_mbps": 300,
     "max_devices": 20, "product_line": "dedicated"},
    {"product_code": "dedi_team_overseas_3m", "title": "团队专属线路 · 国际", "period_label": "3 个月",
     "price_cents": 26999, "currency": "USD", "region_scope": "overseas", "dedicated_type": "team",
     "duration_days": 90, "is_available": true, "traffic_quota_gb": 9000, "bandwidth_limit_mbps": 300,
     "max_devices": 20, "product_line": "dedicated"},
    {"product_code": "dedi_team_domestic_1m", "title": "团队专属线路 · 国内", "period_label": "1 个月",
     "price_cents": 0, "currency": "USD", "region_scope": "domestic", "dedicated_type": "team",
     "duration_days": 30, "is_available": false, "traffic_quota_gb": 0, "bandwidth_limit_mbps": 0,
     "max_devices": 0, "product_line": "dedicated"}
  ])");
}

// A status without its own label gets the general "waiting for confirmation" text, so a new status
// still shows something readable.
QString statusLabelOf(const QString& status) {
  if (status == u"pending_payment") return QStringLiteral("待支付");
  if (status == u"provisioning") return QStringLiteral("开通中");
  if (status == u"active") return QStringLiteral("已开通");
  return QStringLiteral("等待确认");
}

// These are the states in which createOrder refuses another order for the same product. "active"
// is not among them, so the sample account can order its active product again.
bool isPendingReview(const Json& order) {
  const QString status = textOf(order, "status");
  return status == u"pending_payment" || status == u"provisioning";
}

TestResponse listAnswer(const char* key, const QList<Json>& items) {
  // Starting from an array makes an account without items answer an empty list and not null.
  Json list = Json::array();
  for (const Json& item : items) list.push_back(item);
  Json body = Json::object();
  body[key] = list;
  return ok(body);
}

// The order answer for a new order (or the one an idempotency key made before).
TestResponse createdAnswer(const Json& order) {
  // Built from the stored order, so a repeated request gets the same order id and price, and the
  // status the order has by then. The keys read here must exist in the order; seedSampleAccount
  // and createOrder both set them.
  Json body = Json::object();
  body["order_id"] = order["order_id"];
  body["product_code"] = order["product_code"];
  body["status"] = order["status"];
  body["status_label"] = order["status_label"];
  body["notice"] = "已提交开通意向，我们会尽快联系你确认地区与开通时间。";
  body["price_cents"] = order["price_cents"];
  body["currency"] = "USD";
  return ok(body);
}

}  // namespace

// The code is sent under both "error" and "code", so a client reading either key finds it, and the
// readable text is in "message".
TestResponse storeError(int status, const QString& code, const QString& message) {
  Json body = Json::object();
  body["error"] = utf8(code);
  body["code"] = utf8(code);
  body["message"] = utf8(message);
  return TestResponse::json(status, body);
}

DedicatedStoreArea::DedicatedStoreArea(AccountResolver resolver)
    : resolver_(std::move(resolver)), products_(sampleProducts()) {
  // This tests the member, since the parameter has been moved from. With a resolver nothing is
  // seeded, and accounts start out empty.
  if (!resolver_) seedSampleAccount(kShared);
}

// An unknown key creates an empty account, so a credential seen for the first time gets empty
// lists and not an error.
DedicatedStoreArea::Account& DedicatedStoreArea::account(const QString& key) { return accounts_[key]; }

// Adds one owned team, one active order and the instance that belongs to it. A second call for the
// same key adds another set with new ids. The order has no entry in orderOfKey, so no idempotency
// key can replay it.
void DedicatedStoreArea::seedSampleAccount(const QString& key) {
  Account& seeded = account(key);
  const qint64 teamId = nextTeamId_++;
  seeded.teams.append(Json{{"team_id", teamId}, {"name", "运维小组"}, {"role", "owner"}});
  const qint64 orderId = nextOrderId_++;
  seeded.orders.append(Json{{"order_id", orderId},
                            {"product_code", "dedi_personal_overseas_1m"},
                            {"status", "active"},
                            {"status_label", "已开通"},
                            {"price_cents", 2999},
                            {"currency", "USD"},
                            {"created_at", "2026-06-01T08:00:00Z"},
                            {"dedicated_type", "personal"},
                            {"region_scope", "overseas"},
                            {"duration_days", 30},
                            {"product_line", "dedicated"}});
  // The shared orderId ties the instance to the order above. Its dates span the order's 30 days,
  // from 1 June to 1 July, so duration and end date must be changed together.
  seeded.instances.append(Json{{"instance_id", nextInstanceId_++},
                               {"order_id", orderId},
                               {"product_code", "dedi_personal_overseas_1m"},
                               {"region_scope", "overseas"},
                               {"dedicated_type", "personal"},
                               {"status", "active"},
                               {"display_name", "东京专属线路"},
                               {"starts_at", "2026-06-01T08:00:00Z"},
                               {"ends_at", "2026-07-01T08:00:00Z"},
                               {"expires_at_display", "2026-07-01"},
                               {"status_label", "已开通"},
                               {"type_label", "个人专属线路"},
                               {"region_label", "日本 · 东京"},
                               {"product_label", "个人专属线路 · 1 个月"}});
}

void DedicatedStoreArea::install(BackendRoutes& routes, BackendState& state) {
  // The handlers read state_ when a request arrives, so the state must outlive the routes.
  state_ = &state;
  // This helper captures locals by reference and is only valid during install; the handlers it
  // registers capture the area itself.
  const auto get = [&](const char* path, const char* name, Handler handler) {
    routes.add("GET", path, QString::fromLatin1(name), std::move(handler));
  };
  get("/api/store/dedicated/products", kProducts, authorized([this](Account&, const RecordedRequest&) {
        // products_ is read on each request, so a list changed after install is served at once.
        return ok(Json{{"products", products_}});
      }));
  get("/api/store/dedicated/orders", kOrders,
      authorized([](Account& a, const RecordedRequest&) { return listAnswer("orders", a.orders); }));
  get("/api/store/dedicated/instances", kInstances,
      authorized([](Account& a, const RecordedRequest&) { return listAnswer("instances", a.instances); }));
  get("/api/store/dedicated/teams", kTeams,
      authorized([](Account& a, const RecordedRequest&) { return listAnswer("teams", a.teams); }));
  // Shares its path with the order list but has its own endpoint name, so a test can fail creation
  // while listing still works.
  routes.add("POST", "/api/store/dedicated/orders", QString::fromLatin1(kOrderCreate),
             authorized([this](Account& a, const RecordedRequest& r) { return createOrder(a, r); }));
  get("/api/dedicated-node/catalog", kCatalog, [this](const RecordedRequest& r) { return catalog(r); });
}

DedicatedStoreArea::Handler DedicatedStoreArea::authorized(
    std::function<TestResponse(Account&, const RecordedRequest&)> handler) {
  return [this, handler = std::move(handler)](const RecordedRequest& request) {
    const std::optional<QString> token = BackendState::bearerToken(request);
    if (!token) return storeError(401, QStringLiteral("err_auth_required"), QStringLiteral("请先登录"));
    // The key stays absent in two cases, when the state refuses the token and when the resolver
    // knows no account for it. Both give the same "err_invalid_token". The resolver is not asked
    // about a token the state has refused.
    std::optional<QString> key;
    if (state_->isAccepted(*token)) key = resolver_ ? resolver_(*token) : std::optional<QString>(kShared);
    if (!key) return storeError(401, QStringLiteral("err_invalid_token"), QStringLiteral("登录已失效"));
    return handler(account(*key), request);
  };
}

// Compares the code exactly, without trimming, and returns the first match or null. The pointer
// leads into products_, so it must not be used after that list changes.
const Json* DedicatedStoreArea::product(const QString& code) const {
  if (!products_.is_array()) return nullptr;
  for (const Json& item : products_) {
    if (item.is_object() && textOf(item, "product_code") == code) return &item;
  }
  return nullptr;
}

// Checks run in a fixed order: body, product code, idempotency key, known product, replay,
// availability, pending order, team. The first failure decides the answer, so moving a check
// changes which error a client sees. Account data is touched only after the checks that apply have
// passed, so a refused request leaves no order, team or key behind.
TestResponse DedicatedStoreArea::createOrder(Account& account, const RecordedRequest& request) {
  const std::optional<Json> body = request.json();
  // Kept before validation, so a test can inspect a refused body too. A request without readable
  // JSON leaves the previous one in place.
  if (body) lastCreateBody_ = *body;
  if (!body || !body->is_object()) {
    return storeError(400, QStringLiteral("err_invalid_request"), QStringLiteral("请求格式不正确"));
  }
  const QString code = textOf(*body, "product_code");
  if (platform::isBlank(code)) {
    return storeError(400, QStringLiteral("err_invalid_request"), QStringLiteral("缺少套餐"));
  }
  // Trimming makes " k1 " and "k1" the same key, both for the lookup and for the entry stored at
  // the end.
  const QString key = platform::trimWs(textOf(*body, "idempotency_key"));
  if (key.isEmpty()) {
    return storeError(400, QStringLiteral("err_idempotency_key_required"), QStringLiteral("缺少请求标识"));
  }
  const Json* chosen = product(code);
  if (chosen == nullptr) return storeError(404, QStringLiteral("err_product_not_found"), QStringLiteral("套餐不存在"));

  // The replay must be handled before the availability and pending checks. The order made by the
  // first request is itself "pending_payment", so a retry would otherwise be refused with
  // "err_order_pending". It also lets a retry succeed after the product has been closed.
  if (const auto earlier = account.orderOfKey.constFind(key); earlier != account.orderOfKey.constEnd()) {
    const auto order = std::find_if(account.orders.begin(), account.orders.end(), [&](const Json& o) {
      return platform::readInt(platform::field(o, "order_id")) == *earlier;
    });
    // The key repeats an order only for the same product. If the product differs, or the order is
    // no longer in the list, the request falls to the 409 below.
    if (order != account.orders.end() && textOf(*order, "product_code") == code) return createdAnswer(*order);
    return storeError(409, QStringLiteral("err_idempotency_key_reused"), QStringLiteral("请求标识已用于其他申请"));
  }
  if (!platform::readFlag(platform::field(*chosen, "is_available"))) {
    return storeError(409, QStringLiteral("err_product_unavailable"), QStringLiteral("该套餐暂未开放"));
  }
  // Looks only at this account and this product code, so another account or another product is not
  // blocked. Replays have returned already, which means a match here comes from a request with a
  // different key.
  const bool pending = std::any_of(account.orders.begin(), account.orders.end(), [&](const Json& o) {
    return textOf(o, "product_code") == code && isPendingReview(o);
  });
  if (pending) {
    return storeError(409, QStringLiteral("err_order_pending"), QStringLiteral("该套餐已有待确认申请，请勿重复提交"));
  }

  const QString type = textOf(*chosen, "dedicated_type");
  // Personal products skip this block and ignore any team fields. For a team product, team_id wins
  // when both it and team_name are sent.
  if (type == u"team") {
    const std::optional<qint64> teamId = platform::readInt(platform::field(*body, "team_id"));
    const QString teamName = platform::trimWs(textOf(*body, "team_name"));
    if (teamId) {
      // Searches only the account's own teams, so another account's team gets the same 404 as one
      // that does not exist.
      const bool mine = std::any_of(account.teams.begin(), account.teams.end(), [&](const Json& t) {
        return platform::readInt(platform::field(t, "team_id")) == teamId;
      });
      if (!mine) return storeError(404, QStringLiteral("err_team_not_found"), QStringLiteral("团队不存在"));
    } else if (!teamName.isEmpty()) {
      // A name always creates a new team, even if one with that name exists. No check follows that
      // could refuse the order, so the team is not left without one.
      account.teams.append(Json{{"team_id", nextTeamId_++}, {"name", utf8(teamName)}, {"role", "owner"}});
    } else {
      return storeError(400, QStringLiteral("err_team_required"), QStringLiteral("请选择或填写团队"));
    }
  }

  // One variable feeds both the status and its label, so the two cannot disagree in the stored
  // order.
  const QString status = QStringLiteral("pending_payment");
  Json order = Json::object();
  order["order_id"] = nextOrderId_++;
  order["product_code"] = utf8(code);
  order["status"] = utf8(status);
  order["status_label"] = utf8(statusLabelOf(status));
  // Price and duration are copied from the product, so a later price change does not alter this
  // order. The product must have both keys.
  order["price_cents"] = (*chosen)["price_cents"];
  order["currency"] = "USD";
  order["created_at"] = utf8(isoOf(QDateTime::currentDateTimeUtc()));
  order["dedicated_type"] = utf8(type);
  order["region_scope"] = utf8(textOf(*chosen, "region_scope"));
  order["duration_days"] = (*chosen)["duration_days"];
  order["product_line"] = "dedicated";
  // Without a note the key is left out of the order and not stored as an empty text.
  if (const QString note = textOf(*body, "note"); !note.isEmpty()) order["note"] = utf8(note);
  account.orders.append(order);
  // Ties the key to the new id, which the replay lookup above uses to find the order. Refused
  // requests do not get here, so their key can be used again with corrected data.
  account.orderOfKey.insert(key, order["order_id"].get<qint64>());
  return createdAnswer(order);
}

// A request without a brand is served. If the parameter is given, case and outer spaces do not
// matter, and when it is repeated each value must match, since the first mismatch answers 404.
TestResponse DedicatedStoreArea::catalog(const RecordedRequest& request) const {
  for (const auto& [name, value] : request.queryItems()) {
    if (name == u"brand" && platform::trimWs(value).toLower() != u"tarnwick") {
      return storeError(404, QStringLiteral("err_catalog_not_found"), QStringLiteral("没有该品牌的目录"));
    }
  }
  // A body set in catalogBody_ replaces the sample as a whole, with no merging. The sample is
  // parsed on each call even then, because value_or evaluates its argument first.
  return ok(catalogBody_.value_or(sampleCatalog()));
}

// The regions cover the cases a client has to tell apart: the four opening modes, empty labels in
// one or both languages, and entries withheld either by the "hidden" mode or by visible_to_users
// being false. Only the first personal region has pricing and provider summaries, so a client must
// cope without them. Some regions appear for both personal and team use with different opening
// modes, so the mode has to be read from the right list.
Json DedicatedStoreArea::sampleCatalog() {
  return platform::parseJson(R"({
    "brand": "tarnwick", "catalog_version": 3, "published_at": "2026-06-20T08:00:00Z",
    "international_enabled": true, "domestic_enabled": true, "status": "ready", "stale": false,
    "personal_regions": [
      {"country_code": "HK", "country_name": "Hong Kong", "city": "Hong Kong", "region_code": "hk-hong-kong-1",
       "label_zh": "香港", "label_en": "Hong Kong", "scope": "overseas", "opening_mode": "auto_purchase",
       "visible_to_users": true, "sort_order": 1,
       "pricing_summary": {"from_price_cents": 2999, "currency": "USD", "period_label": "1 个月",
                           "current_price_cents": 2999},
       "provider_summary": {"primary_provider_display": "ishost", "available": true, "risk_tags": ["shared_asn"]}},
      {"country_code": "SG", "country_name": "Singapore", "city": "Singapore", "region_code": "vultr-sg-1",
       "label_zh": "新加坡", "label_en": "Singapore", "scope": "overseas", "opening_mode": "auto_purchase",
       "visible_to_users": true, "sort_order": 2},
      {"country_code": "JP", "country_name": "Japan", "city": "Tokyo", "region_code": "jp-tokyo-1",
       "label_zh": "东京 1", "label_en": "Tokyo 1", "scope": "overseas", "opening_mode": "manual_confirm",
       "visible_to_users": true, "sort_order": 5},
      {"country_code": "JP", "country_name": "Japan", "city": "Tokyo", "region_code": "vultr-jp-tokyo-2",
       "label_zh": "", "label_en": "Tokyo 2", "scope": "overseas", "opening_mode": "auto_purchase",
       "visible_to_users": true, "sort_order": 9, "risk_tags": ["new_region"]},
      {"country_code": "US", "country_name": "United States", "city": "Los Angeles",
       "region_code": "vultr-us-los-angeles-1", "label_zh": "", "label_en": "", "scope": "overseas",
       "opening_mode": "auto_purchase", "visible_to_users": true, "sort_order": 10},
      {"country_code": "DE", "country_name": "Germany", "city": "Frankfurt", "region_code": "do-de-frankfurt-1",
       "label_zh": "德国 · 法兰克福", "label_en": "Frankfurt", "scope": "overseas", "opening_mode": "auto_purchase",
       "visible_to_users": true, "sort_order": 20},
      {"country_code": "GB", "country_name": "United Kingdom", "city": "London", "region_code": "gb-london-1",
       "label_zh": "", "label_en": "London", "scope": "overseas", "opening_mode": "coming_soon",
       "visible_to_users": true, "sort_order": 30},
      {"country_code": "AU", "country_name": "Australia", "city": "Sydney", "region_code": "vultr-au-sydney-2",
       "label_zh": "", "label_en": "", "scope": "overseas", "opening_mode": "manual_confirm",
       "visible_to_users": true, "sort_order": 40},
      {"country_code": "BR", "country_name": "Brazil", "city": "São Paulo", "region_code": "br-sao-paulo-1",
       "label_zh": "", "label_en": "São Paulo", "scope": "overseas", "opening_mode": "manual_confirm",
       "visible_to_users": true, "sort_order": 50},
      {"country_code": "ZA", "country_name": "South Africa", "city": "Johannesburg",
       "region_code": "za-johannesburg-1", "label_zh": "", "label_en": "", "scope": "overseas",
       "opening_mode": "coming_soon", "visible_to_users": true, "sort_order": 60},
      {"country_code": "KR", "country_name": "South Korea", "city": "Seoul", "region_code": "kr",
       "label_zh": "韩国", "label_en": "Seoul 1", "scope": "overseas", "opening_mode": "hidden",
       "visible_to_users": true, "sort_order": 70},
      {"country_code": "FR", "country_name": "France", "city": "Paris", "region_code": "fr-paris-1",
       "label_zh": "法国 · 巴黎", "label_en": "Paris", "scope": "overseas", "opening_mode": "auto_purchase",
       "visible_to_users": false, "sort_order": 80}
    ],
    "team_regions": [
      {"country_code": "HK", "country_name": "Hong Kong", "city": "Hong Kong", "region_code": "hk-hong-kong-1",
       "label_zh": "香港", "label_en": "Hong Kong", "scope": "overseas", "opening_mode": "auto_purchase",
       "visible_to_users": true, "sort_order": 1},
      {"country_code": "JP", "country_name": "Japan", "city": "Tokyo", "region_code": "vultr-jp-tokyo-2",
       "label_zh": "", "label_en": "Tokyo 2", "scope": "overseas", "opening_mode": "manual_confirm",
       "visible_to_users": true, "sort_order": 9},
      {"country_code": "US", "country_name": "United States", "city": "Los Angeles",
       "region_code": "vultr-us-los-angeles-1", "label_zh": "", "label_en": "", "scope": "overseas",
       "opening_mode": "manual_confirm", "visible_to_users": true, "sort_order": 10},
      {"country_code": "DE", "country_name": "Germany", "city": "Frankfurt", "region_code": "do-de-frankfurt-1",
       "label_zh": "德国 · 法兰克福", "label_en": "Frankfurt", "scope": "overseas",
       "opening_mode": "manual_confirm", "visible_to_users": true, "sort_order": 20}
    ],
    "domestic_intent_regions": [
      {"country_code": "CN", "country_name": "China", "city": "Shanghai", "region_code": "CN-SH",
       "label_zh": "上海", "label_en": "Shanghai", "scope": "domestic", "opening_mode": "manual_confirm",
       "visible_to_users": true, "sort_order": 1},
      {"country_code": "CN", "country_name": "China", "city": "Guangzhou", "region_code": "CN-GZ",
       "label_zh": "广州", "label_en": "Guangzhou", "scope": "domestic", "opening_mode": "manual_confirm",
       "visible_to_users": true, "sort_order": 2},
      {"country_code": "CN", "country_name": "China", "city": "Shenzhen", "region_code": "CN-SZ",
       "label_zh": "深圳", "label_en": "Shenzhen", "scope": "domestic", "opening_mode": "manual_confirm",
       "visible_to_users": true, "sort_order": 3},
      {"country_code": "CN", "country_name": "China", "city": "Beijing", "region_code": "CN-BJ",
       "label_zh": "北京", "label_en": "Beijing", "scope": "domestic", "opening_mode": "coming_soon",
       "visible_to_users": true, "sort_order": 4},
      {"country_code": "CN", "country_name": "China", "city": "Chengdu", "region_code": "CN-CD",
       "label_zh": "成都", "label_en": "Chengdu", "scope": "domestic", "opening_mode": "hidden",
       "visible_to_users": true, "sort_order": 5}
    ],
    "plans": {
      "personal": [{"product_code": "dedi_personal_overseas_1m", "region_scope": "overseas"},
                   {"product_code": "dedi_personal_overseas_3m", "region_scope": "overseas"},
                   {"product_code": "dedi_personal_domestic_1m", "region_scope": "domestic"}],
      "team": [{"product_code": "dedi_team_overseas_1m", "region_scope": "overseas"},
               {"product_code": "dedi_team_overseas_3m", "region_scope": "overseas"},
               {"product_code": "dedi_team_domestic_1m", "region_scope": "domestic"}]
    },
    "notice": "catalog_readonly"
  })");
}

}  // namespace devstack
