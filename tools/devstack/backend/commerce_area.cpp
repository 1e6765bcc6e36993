/*
 * Simulates membership orders and their payment from an in-memory list. Each order gets its own
 * four routes, and authorized wraps their handlers: it checks the bearer token, finds the order by
 * the id in the path and passes it on as a writable reference. A submission changes the order's
 * status, which later reads, checkouts and submissions then see. Orders may be added before or
 * after install, which supplies the route registry and the credential state.
 */
#include "tools/devstack/backend/commerce_area.h"

#include <algorithm>

#include "platform/core/text.h"
#include "tools/devstack/backend/account_area.h"
#include "tools/devstack/backend/answer_json.h"

namespace devstack {

using platform::Json;

namespace {

const QDateTime kCreated = QDateTime(QDate(2026, 6, 20), QTime(8, 0), Qt::UTC);

// Writes cents as a decimal amount with two padded digits: 2399 gives "23.99" and 7905 gives
// "79.05".
QString amountText(qint64 cents) {
  return QString::number(cents / 100) + u'.' + QStringLiteral("%1").arg(cents % 100, 2, 10, QChar(u'0'));
}

// A deadline equal to the current time already counts as expired, and an order without a deadline
// expires only through its status. The status itself is not updated here, so an order past its
// deadline can still read "pending_payment".
bool isExpired(const CommerceArea::Order& order) {
  return order.status == u"expired" || (order.expiresAt && *order.expiresAt <= QDateTime::currentDateTimeUtc());
}

TestResponse commerceError(int status, const char* code, const char* error) {
  return accountError(status, QString::fromLatin1(code), QString::fromUtf8(error));
}

}  // namespace

// No registry is set yet, so these calls only store the orders and install adds their routes.
// Fields not named here keep the defaults of Order, which make the first one a 2399 cent
// "public_3m" order.
CommerceArea::CommerceArea() {
  addOrder(Order{.id = kInvoiceOrder,
                 .createdAt = kCreated,
                 .expiresAt = kCreated.addYears(5),
                 .receivedAmount = QStringLiteral("0")});
  addOrder(Order{.id = kManualOrder,
                 .productCode = QStringLiteral("public_12m"),
                 .amountCents = 7999,
                 .paymentProvider = QStringLiteral("manual_usdt"),
                 .createdAt = kCreated.addSecs(60),
                 .expiresAt = std::nullopt,
                 .receivedAmount = QStringLiteral("0")});
}

void CommerceArea::install(BackendRoutes& routes, BackendState& state) {
  routes_ = &routes;
  state_ = &state;
  for (const Order& o : orders_) addRoutes(o.id);
}

void CommerceArea::addOrder(const Order& order) {
  // Appending may move the stored orders, so a pointer from order() must not be kept across this
  // call.
  orders_.append(order);
  if (routes_ != nullptr) addRoutes(order.id);
}

// Gives a pointer into the list, or null for an unknown id. Changes made through it show in the
// next answer.
CommerceArea::Order* CommerceArea::order(qint64 id) {
  const auto found = std::find_if(orders_.begin(), orders_.end(), [id](const Order& o) { return o.id == id; });
  return found == orders_.end() ? nullptr : &*found;
}

Json CommerceArea::orderJson(const Order& order) {
  return Json{{"order_id", order.id},
              {"order_no", utf8(QStringLiteral("CO%1").arg(order.id))},
              {"product_code", utf8(order.productCode)},
              {"product_type", "public_membership"},
              {"amount_cents", order.amountCents},
              {"currency", "USD"},
              {"status", utf8(order.status)},
              {"refund_policy", "no_refund_after_activation"},
              {"payment_provider", utf8(order.paymentProvider)},
              {"idempotency_key", utf8(QStringLiteral("order-key-%1").arg(order.id))},
              {"created_at", utf8(isoOf(order.createdAt))},
              {"expires_at", order.expiresAt ? Json(utf8(isoOf(*order.expiresAt))) : Json(nullptr)}};
}

// Orders share the endpoint names, so a fault scripted for one name hits that route of every
// order.
void CommerceArea::addRoutes(qint64 id) {
  const QByteArray path = "/api/commerce/orders/" + QByteArray::number(id);
  routes_->add("GET", path, QString::fromLatin1(kOrder),
               authorized([](Order& o, const RecordedRequest&) { return ok(orderJson(o)); }));
  routes_->add("POST", path + "/crypto-checkout", QString::fromLatin1(kCryptoCheckout),
               authorized([this](Order& o, const RecordedRequest& r) { return checkout(o, r); }));
  routes_->add("GET", path + "/payment-status", QString::fromLatin1(kPaymentStatus),
               authorized([this](Order& o, const RecordedRequest&) { return paymentStatus(o); }));
  routes_->add("POST", path + "/payment-submissions", QString::fromLatin1(kPaymentSubmission),
               authorized([this](Order& o, const RecordedRequest& r) { return submit(o, r); }));
}

CommerceArea::Handler CommerceArea::authorized(std::function<TestResponse(Order&, const RecordedRequest&)> handler) {
  return [this, handler = std::move(handler)](const RecordedRequest& request) {
    const std::optional<QString> token = BackendState::bearerToken(request);
    if (!token) return commerceError(401, "err_auth_required", "请先登录");
    // The state is asked on each request, so a token revoked after install is refused from then
    // on.
    if (!state_->isAccepted(*token)) return commerceError(401, "err_invalid_token", "登录已失效");
    // The order id is the fourth path segment.
    const QList<QByteArray> segments = request.target.split('?').first().split('/');
    // The leading slash makes segment 0 empty, so "/api/commerce/orders/7001/payment-status" has
    // "7001" at index 4. A missing or non-numeric segment reads as 0.
    Order* found = order(segments.value(4).toLongLong());
    if (found == nullptr) return commerceError(404, "err_commerce_order_not_found", "订单不存在");
    return handler(*found, request);
  };
}

TestResponse CommerceArea::checkout(Order& order, const RecordedRequest& request) {
  const Json body = bodyOf(request);
  // Recorded before validation, so refused requests appear in the list too.
  checkoutBodies_.append(body);
  if (platform::isBlank(textOf(body, "idempotency_key"))) {
    return commerceError(400, "err_invalid_request", "缺少 idempotency_key");
  }
  // Expiry is tested before the status, so a submitted order past its deadline answers "expired"
  // and not "invalid transition".
  if (isExpired(order)) return commerceError(409, "err_commerce_order_expired", "订单已过期");
  if (order.status != u"pending_payment")
    return commerceError(409, "err_commerce_invalid_transition", "订单状态已变化");
  const std::string amount = utf8(amountText(order.amountCents));
  Json answer{{"order_id", order.id},
              {"expires_at", order.expiresAt ? Json(utf8(isoOf(*order.expiresAt))) : Json(nullptr)},
              {"order_status", utf8(order.status)}};
  if (order.paymentProvider == u"manual_usdt") {
    answer["checkout_mode"] = "manual_usdt_fallback";
    answer["manual_usdt_address"] = "TManualDepositAddress0000000000001";
    answer["manual_usdt_network"] = "TRC20";
    answer["manual_usdt_amount_usd"] = amount;
    answer["manual_usdt_confirmation_mode"] = "support_review";
    return ok(answer);
  }
  // Manual transfers have returned above, so this minimum applies to automatic invoices only.
  if (order.productCode == u"public_7d" || order.productCode == u"public_1m") {
    return commerceError(422, "err_nowpayments_min_amount", "金额低于最低付款金额");
  }
  answer["checkout_mode"] = "nowpayments";
  answer["pay_address"] = "TInvoiceDepositAddress000000000001";
  answer["pay_amount"] = amount;
  answer["pay_currency"] = "usdttrc20";
  answer["network"] = "trx";
  answer["payment_invoice_url"] = utf8(QStringLiteral("https://pay.example/invoice/%1").arg(order.id));
  return ok(answer);
}

TestResponse CommerceArea::paymentStatus(const Order& order) const {
  const QString due = amountText(order.amountCents);
  // With 2399 cents due and "10" received, the delta is "13.99". An overpayment is clamped to
  // "0.00", and a received text that is not a number counts as 0.
  const double missing = due.toDouble() - order.receivedAmount.toDouble();
  return ok(Json{{"order_id", order.id},
                 {"order_status", utf8(order.status)},
                 {"attempt_status", "waiting"},
                 {"pay_amount", utf8(due)},
                 {"pay_currency", "usdttrc20"},
                 {"received_amount", utf8(order.receivedAmount)},
                 {"amount_delta", utf8(QString::number(std::max(missing, 0.0), 'f', 2))}});
}

TestResponse CommerceArea::submit(Order& order, const RecordedRequest& request) {
  const Json body = bodyOf(request);
  submissionBodies_.append(body);
  const QString key = textOf(body, "idempotency_key");
  if (textOf(body, "payment_method") != u"manual_usdt" || platform::isBlank(textOf(body, "submitted_reference")) ||
      platform::isBlank(key)) {
    return commerceError(400, "err_invalid_request", "请求格式不正确");
  }
  // The replay check must come before the expiry and status checks: the first submission has moved
  // the order to "payment_submitted", so a repeat would otherwise get a 409. A key recorded for a
  // different order is no replay and goes through the normal checks.
  const auto replay = submissionKeys_.constFind(key);
  if (replay != submissionKeys_.constEnd() && *replay == order.id) {
    return ok(Json{{"order_id", order.id}, {"status", utf8(order.status)}, {"idempotent_replay", true}});
  }
  if (isExpired(order)) return commerceError(409, "err_commerce_order_expired", "订单已过期");
  if (order.status != u"pending_payment")
    return commerceError(409, "err_commerce_invalid_transition", "订单状态已变化");
  order.status = QStringLiteral("payment_submitted");
  // The key is stored only once the submission is accepted, so a refused one can be sent again
  // with the same key.
  submissionKeys_.insert(key, order.id);
  return ok(Json{{"order_id", order.id},
                 {"status", utf8(order.status)},
                 {"payment_method", "manual_usdt"},
                 {"review_status", "pending"},
                 {"idempotent_replay", false}});
}

}  // namespace devstack
