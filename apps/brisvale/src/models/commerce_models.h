#pragma once

#include <QString>

#include <optional>

#include "platform/core/json.h"

// The records of the commerce (membership order) endpoints, immutable, each built by fromJson.
// Integer fields must be JSON numbers (truncated toward zero; absent or null give 0): any other
// value throws platform::JsonTypeError. Text fields take the text form of the value (absent or
// null give ""), untrimmed; a flag is true only for the literal true.
namespace brisvale {

// The reading rules above, shared by the records and their ignored integer keys.
namespace commerce_json {
qint64 integer(const platform::Json& object, const char* key);
QString text(const platform::Json& object, const char* key);
}  // namespace commerce_json

struct CommerceOrder {
  qint64 orderId = 0;
  QString orderNo;
  QString productCode;
  QString productType;
  qint64 amountCents = 0;
  QString currency;
  QString status;
  QString refundPolicy;
  QString paymentProvider;
  QString idempotencyKey;
  QString createdAt;
  QString expiresAt;  // empty when the order has no deadline
  bool idempotentReplay = false;

  static CommerceOrder fromJson(const platform::Json& object);
  // The payment provider, trimmed, is "manual_usdt".
  bool isManualUsdtProvider() const;

  bool operator==(const CommerceOrder&) const = default;
};

// "manual_usdt_fallback" when the trimmed mode is that or the trimmed manual address is not
// empty; else the trimmed mode when not empty; else "nowpayments".
QString resolveCommerceCheckoutMode(const QString& checkoutMode, const QString& manualUsdtAddress);

// The payment instructions of one order.
struct CommerceCryptoCheckoutResult {
  qint64 orderId = 0;
  QString checkoutMode;  // resolved by resolveCommerceCheckoutMode
  QString payAddress;
  QString payAmount;
  QString payCurrency;
  QString network;
  QString expiresAt;
  QString orderStatus;
  QString displayPayAmount;
  QString displayPayCurrency;
  QString paymentAmountNote;
  QString paymentInvoiceUrl;
  QString paymentPageUrl;
  QString manualUsdtAddress;
  QString manualUsdtNetwork;
  QString manualUsdtAmountUsd;
  QString manualUsdtConfirmationMode;

  static CommerceCryptoCheckoutResult fromJson(const platform::Json& object);

  bool isManualUsdtFallback() const;
  bool isNowpayments() const;
  bool hasValidNowpaymentsInstructions() const;
  bool hasValidManualInstructions() const;
  bool hasDisplayablePaymentDetails() const;
  QString shownPayAmount() const;
  QString shownPayCurrency() const;
  // The invoice or payment page when there is one, else the deposit address (possibly empty).
  QString qrPayload() const;

  struct Changes {
    std::optional<QString> payAmount;
    std::optional<QString> displayPayAmount;
    std::optional<QString> displayPayCurrency;
    std::optional<QString> orderStatus;
    std::optional<QString> paymentAmountNote;
  };
  CommerceCryptoCheckoutResult copyWith(const Changes& changes) const;

  bool operator==(const CommerceCryptoCheckoutResult&) const = default;
};

// The latest state of an automatic payment.
struct CommercePaymentStatusResult {
  QString orderStatus;
  QString payAmount;
  QString receivedAmount;
  QString displayPayAmount;
  QString displayPayCurrency;
  QString amountDelta;  // the amount still missing
  QString paymentAmountNote;

  static CommercePaymentStatusResult fromJson(const platform::Json& object);
  bool operator==(const CommercePaymentStatusResult&) const = default;
};

// The answer to a manual transfer report: the order's new status.
struct CommercePaymentSubmissionResult {
  QString status;

  static CommercePaymentSubmissionResult fromJson(const platform::Json& object);
  bool operator==(const CommercePaymentSubmissionResult&) const = default;
};

}  // namespace brisvale
