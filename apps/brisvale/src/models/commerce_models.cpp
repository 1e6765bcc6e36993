/*
 * Decodes the order, checkout and payment status answers and decides which payment details can be
 * shown. Absent numbers read as 0 and absent texts as empty, but a number field holding another
 * type throws. For a checkout, fromJson first settles the mode from the sent mode and the manual
 * address; the validity tests, the shown amount and currency and the QR content then branch on
 * isManualUsdtFallback, so all of them agree on which set of fields applies.
 */
#include "models/commerce_models.h"

#include <cmath>
#include <limits>
#include <string>

#include "platform/core/lenient.h"
#include "platform/core/text.h"

namespace brisvale {

using platform::Json;

namespace commerce_json {

qint64 integer(const Json& object, const char* key) {
  if (!object.is_object()) return 0;
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return 0;
  const Json& value = *found;
  const auto outOfRange = [key] {
    return platform::JsonTypeError(std::string("commerce field \"") + key + "\" is outside the 64-bit range");
  };
  // Must come before the is_number_integer test, which is also true for unsigned values; from
  // there a number above the signed maximum would be converted without the range check.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) throw outOfRange();
    return static_cast<qint64>(number);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_float()) {
    const double truncated = std::trunc(value.get<double>());
    // 2^63 is the first double past the range; -2^63 itself fits.
    constexpr double kLimit = 9223372036854775808.0;
    // The signed maximum, 2^63 - 1, has no exact double and would round up to 2^63, so the upper
    // bound is tested with >= against 2^63. The finite test catches NaN, which passes both
    // comparisons.
    if (!std::isfinite(truncated) || truncated >= kLimit || truncated < -kLimit) throw outOfRange();
    return static_cast<qint64>(truncated);
  }
  throw platform::JsonTypeError(std::string("commerce field \"") + key + "\" must be a number, not " +
                                platform::jsonTypeName(value));
}

QString text(const Json& object, const char* key) { return platform::readText(object, key).value_or(QString()); }

}  // namespace commerce_json

namespace {

using commerce_json::integer;
using commerce_json::text;

// Only a JSON true counts; the text "true" and the number 1 both give false.
bool flag(const Json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_boolean() && found->get<bool>();
}

QString trimmed(const QString& value) { return platform::trimWs(value); }

const QString kManualFallback = QStringLiteral("manual_usdt_fallback");
const QString kNowpayments = QStringLiteral("nowpayments");

}  // namespace

CommerceOrder CommerceOrder::fromJson(const Json& object) {
  CommerceOrder order;
  order.orderId = integer(object, "order_id");
  order.orderNo = text(object, "order_no");
  order.productCode = text(object, "product_code");
  order.productType = text(object, "product_type");
  order.amountCents = integer(object, "amount_cents");
  order.currency = text(object, "currency");
  order.status = text(object, "status");
  order.refundPolicy = text(object, "refund_policy");
  order.paymentProvider = text(object, "payment_provider");
  order.idempotencyKey = text(object, "idempotency_key");
  order.createdAt = text(object, "created_at");
  order.expiresAt = text(object, "expires_at");
  order.idempotentReplay = flag(object, "idempotent_replay");
  return order;
}

// Compares the order's provider, "manual_usdt", which is a different text from the checkout mode
// "manual_usdt_fallback".
bool CommerceOrder::isManualUsdtProvider() const { return trimmed(paymentProvider) == u"manual_usdt"; }

// A manual address outweighs the sent mode: "nowpayments" together with a non-blank address still
// gives "manual_usdt_fallback". Without an address, a blank mode becomes "nowpayments" and an
// unrecognised one is passed on trimmed.
QString resolveCommerceCheckoutMode(const QString& checkoutMode, const QString& manualUsdtAddress) {
  const QString mode = trimmed(checkoutMode);
  if (mode == kManualFallback || !trimmed(manualUsdtAddress).isEmpty()) return kManualFallback;
  return mode.isEmpty() ? kNowpayments : mode;
}

CommerceCryptoCheckoutResult CommerceCryptoCheckoutResult::fromJson(const Json& object) {
  CommerceCryptoCheckoutResult result;
  result.orderId = integer(object, "order_id");
  result.manualUsdtAddress = text(object, "manual_usdt_address");
  // Needs manualUsdtAddress, which is why that field is read before the others.
  result.checkoutMode = resolveCommerceCheckoutMode(text(object, "checkout_mode"), result.manualUsdtAddress);
  result.payAddress = text(object, "pay_address");
  result.payAmount = text(object, "pay_amount");
  result.payCurrency = text(object, "pay_currency");
  result.network = text(object, "network");
  result.expiresAt = text(object, "expires_at");
  result.orderStatus = text(object, "order_status");
  result.displayPayAmount = text(object, "display_pay_amount");
  result.displayPayCurrency = text(object, "display_pay_currency");
  result.paymentAmountNote = text(object, "payment_amount_note");
  result.paymentInvoiceUrl = text(object, "payment_invoice_url");
  result.paymentPageUrl = text(object, "payment_page_url");
  result.manualUsdtNetwork = text(object, "manual_usdt_network");
  result.manualUsdtAmountUsd = text(object, "manual_usdt_amount_usd");
  result.manualUsdtConfirmationMode = text(object, "manual_usdt_confirmation_mode");
  return result;
}

// Tests the address again as well as the mode, so the answer also holds for a result that was not
// built by fromJson.
bool CommerceCryptoCheckoutResult::isManualUsdtFallback() const {
  return trimmed(checkoutMode) == kManualFallback || !trimmed(manualUsdtAddress).isEmpty();
}

// The manual fallback is ruled out first, so the two are never both true. Both are false for an
// unrecognised mode, and hasDisplayablePaymentDetails is then false too.
bool CommerceCryptoCheckoutResult::isNowpayments() const {
  if (isManualUsdtFallback()) return false;
  const QString mode = trimmed(checkoutMode);
  return mode.isEmpty() || mode == kNowpayments;
}

// One of the three is enough: an address to pay to, or either page to open.
bool CommerceCryptoCheckoutResult::hasValidNowpaymentsInstructions() const {
  return isNowpayments() && (!trimmed(payAddress).isEmpty() || !trimmed(paymentInvoiceUrl).isEmpty() ||
                             !trimmed(paymentPageUrl).isEmpty());
}

// The address alone is not enough, since the user must also be told the amount.
bool CommerceCryptoCheckoutResult::hasValidManualInstructions() const {
  return isManualUsdtFallback() && !trimmed(manualUsdtAddress).isEmpty() && !trimmed(manualUsdtAmountUsd).isEmpty();
}

bool CommerceCryptoCheckoutResult::hasDisplayablePaymentDetails() const {
  return hasValidNowpaymentsInstructions() || hasValidManualInstructions();
}

// In the fallback only the manual amount counts, even when it is empty; otherwise the display
// amount is preferred and payAmount, untrimmed, stands in for a blank one.
QString CommerceCryptoCheckoutResult::shownPayAmount() const {
  if (isManualUsdtFallback()) return trimmed(manualUsdtAmountUsd);
  const QString display = trimmed(displayPayAmount);
  return display.isEmpty() ? payAmount : display;
}

// Always "USD" in the fallback, to match manualUsdtAmountUsd, which shownPayAmount returns there.
QString CommerceCryptoCheckoutResult::shownPayCurrency() const {
  if (isManualUsdtFallback()) return QStringLiteral("USD");
  const QString display = trimmed(displayPayCurrency);
  return display.isEmpty() ? payCurrency : display;
}

// The invoice page goes before the payment page, and both before a bare address, in the manual
// fallback too. With none of them the result is empty.
QString CommerceCryptoCheckoutResult::qrPayload() const {
  for (const QString& page : {paymentInvoiceUrl, paymentPageUrl}) {
    const QString value = trimmed(page);
    if (!value.isEmpty()) return value;
  }
  return trimmed(isManualUsdtFallback() ? manualUsdtAddress : payAddress);
}

// An unset change keeps the old value, while a set but empty text overwrites it. The mode and the
// addresses cannot be changed here, so the copy stays in the same payment mode.
CommerceCryptoCheckoutResult CommerceCryptoCheckoutResult::copyWith(const Changes& changes) const {
  CommerceCryptoCheckoutResult copy = *this;
  if (changes.payAmount) copy.payAmount = *changes.payAmount;
  if (changes.displayPayAmount) copy.displayPayAmount = *changes.displayPayAmount;
  if (changes.displayPayCurrency) copy.displayPayCurrency = *changes.displayPayCurrency;
  if (changes.orderStatus) copy.orderStatus = *changes.orderStatus;
  if (changes.paymentAmountNote) copy.paymentAmountNote = *changes.paymentAmountNote;
  return copy;
}

// The order id is read only for its type check: a text there makes the whole decoding throw,
// although the value is not kept.
CommercePaymentStatusResult CommercePaymentStatusResult::fromJson(const Json& object) {
  (void)integer(object, "order_id");  // ignored, but still a number or absent
  CommercePaymentStatusResult result;
  result.orderStatus = text(object, "order_status");
  result.payAmount = text(object, "pay_amount");
  result.receivedAmount = text(object, "received_amount");
  result.displayPayAmount = text(object, "display_pay_amount");
  result.displayPayCurrency = text(object, "display_pay_currency");
  result.amountDelta = text(object, "amount_delta");
  result.paymentAmountNote = text(object, "payment_amount_note");
  return result;
}

// Keeps the status text alone, empty when absent.
CommercePaymentSubmissionResult CommercePaymentSubmissionResult::fromJson(const Json& object) {
  (void)integer(object, "order_id");  // ignored, but still a number or absent
  return CommercePaymentSubmissionResult{text(object, "status")};
}

}  // namespace brisvale
