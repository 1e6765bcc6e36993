#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

#include "platform/core/json.h"
#include "tools/devstack/backend/backend_simulator.h"

namespace devstack {

// The commerce (membership order) endpoints of the simulated backend:
//   GET  /api/commerce/orders/<id>                       "commerce_order"
//   POST /api/commerce/orders/<id>/crypto-checkout       "commerce_crypto_checkout"
//   GET  /api/commerce/orders/<id>/payment-status        "commerce_payment_status"
//   POST /api/commerce/orders/<id>/payment-submissions   "commerce_payment_submission"
// Every endpoint needs a bearer credential the simulator accepts (401 "err_auth_required"
// without one, 401 "err_invalid_token" otherwise); an unknown order id has no route. Errors
// carry "error" (a readable text) and "code":
//   400 "err_invalid_request"              a checkout without "idempotency_key"; a submission
//                                          without "manual_usdt", a reference or a key
//   409 "err_commerce_order_expired"       an expired order, or one past its deadline
//   409 "err_commerce_invalid_transition"  a checkout or submission of an order not awaiting payment
//   422 "err_nowpayments_min_amount"       an automatic invoice for a weekly or monthly plan
// A checkout answers an automatic invoice, or manual transfer instructions for an order whose
// provider is "manual_usdt". A submission moves the order to "payment_submitted"; the same key
// again answers that with "idempotent_replay" true. Any endpoint fails on demand through
// BackendSimulator::failNext / setFault with the names above.
class CommerceArea final : public BackendArea {
 public:
  static constexpr const char* kOrder = "commerce_order";
  static constexpr const char* kCryptoCheckout = "commerce_crypto_checkout";
  static constexpr const char* kPaymentStatus = "commerce_payment_status";
  static constexpr const char* kPaymentSubmission = "commerce_payment_submission";

  // Two orders awaiting payment: kInvoiceOrder (quarterly, automatic invoice) and
  // kManualOrder (yearly, manual transfer).
  static constexpr qint64 kInvoiceOrder = 7001;
  static constexpr qint64 kManualOrder = 7002;

  struct Order {
    qint64 id = 0;
    QString productCode = QStringLiteral("public_3m");
    qint64 amountCents = 2399;
    QString status = QStringLiteral("pending_payment");
    QString paymentProvider = QStringLiteral("nowpayments");
    QDateTime createdAt;
    std::optional<QDateTime> expiresAt;
    QString receivedAmount = QStringLiteral("0");  // what the payment status reports as received
  };

  CommerceArea();

  void install(BackendRoutes& routes, BackendState& state) override;

  // Adds an order (and its routes, once installed).
  void addOrder(const Order& order);
  Order* order(qint64 id);
  // The last checkout and submission bodies, as received.
  const QList<platform::Json>& checkoutBodies() const { return checkoutBodies_; }
  const QList<platform::Json>& submissionBodies() const { return submissionBodies_; }

  static platform::Json orderJson(const Order& order);

 private:
  using Handler = BackendRoutes::Handler;

  void addRoutes(qint64 id);
  Handler authorized(std::function<TestResponse(Order&, const RecordedRequest&)> handler);
  TestResponse checkout(Order& order, const RecordedRequest& request);
  TestResponse paymentStatus(const Order& order) const;
  TestResponse submit(Order& order, const RecordedRequest& request);

  BackendRoutes* routes_ = nullptr;
  BackendState* state_ = nullptr;
  QList<Order> orders_;
  QHash<QString, qint64> submissionKeys_;  // idempotency key -> order id
  QList<platform::Json> checkoutBodies_;
  QList<platform::Json> submissionBodies_;
};

}  // namespace devstack
