/*
 * Supplies the payment screen's tests with a fixed clock and with ready-made model objects. The
 * order and checkout builders lay the caller's changes over a JSON object of defaults and parse
 * the result with the model's own fromJson, so a test names just the fields it is about. The
 * manual order is built on top of the automatic one, while a payment status is parsed exactly as
 * given.
 */
#pragma once

// Orders and checkout answers of the payment screen's tests, read from JSON as the client reads
// them.

#include "models/commerce_models.h"
#include "platform/core/json.h"
#include "platform/core/utc_time.h"

namespace brisvale::testing {

// The tests' "now": 2026-07-01 10:00 UTC.
inline platform::UtcTime paymentNow() { return *platform::parseIso(u"2026-07-01T10:00:00Z"); }

inline CommerceOrder commerceOrder(platform::Json changes = platform::Json::object()) {
  platform::Json json{{"order_id", 7002},
                      {"order_no", "CM-2026-7002"},
                      {"product_code", "public_12m"},
                      {"amount_cents", 8999},
                      {"status", "pending_payment"},
                      {"payment_provider", "nowpayments"},
                      {"expires_at", "2026-07-01T12:30:00Z"}};
  // A changed key replaces its default and an unknown key is added; defaults not mentioned stay.
  json.update(changes);
  return CommerceOrder::fromJson(json);
}

// The layers apply in order: the automatic order's defaults, then the manual provider, then the
// caller's changes, which win over both.
inline CommerceOrder manualOrder(platform::Json changes = platform::Json::object()) {
  platform::Json json{{"payment_provider", "manual_usdt"}};
  json.update(changes);
  return commerceOrder(json);
}

// The padded address and amount and the empty network are deliberate input for the page's trimming
// and for its default network name.
inline CommerceCryptoCheckoutResult manualCheckout(platform::Json changes = platform::Json::object()) {
  platform::Json json{{"order_id", 7002},
                      {"checkout_mode", "manual_usdt_fallback"},
                      {"order_status", "pending_payment"},
                      {"manual_usdt_address", " TQ5Xk1cK2p8v3LrY7mN9bH4sW6dF8gJ2aE "},
                      {"manual_usdt_network", ""},
                      {"manual_usdt_amount_usd", " 89.99 "}};
  json.update(changes);
  return CommerceCryptoCheckoutResult::fromJson(json);
}

// The raw and the display amounts differ, 23.61 against 23.7, so a test can tell which of them the
// page shows.
inline CommerceCryptoCheckoutResult invoiceCheckout(platform::Json changes = platform::Json::object()) {
  platform::Json json{{"order_id", 7001},
                      {"checkout_mode", "nowpayments"},
                      {"order_status", "pending_payment"},
                      {"pay_address", "TLa2f6VPqDgRE67v1736s7bJ8Ray5wYjU7"},
                      {"pay_amount", "23.61"},
                      {"pay_currency", "usdttrc20"},
                      {"display_pay_amount", "23.7"},
                      {"display_pay_currency", "USDT"},
                      {"network", "TRON"},
                      {"payment_invoice_url", "https://pay.example/invoice/7001"}};
  json.update(changes);
  return CommerceCryptoCheckoutResult::fromJson(json);
}

inline CommercePaymentStatusResult paymentStatus(platform::Json json) {
  return CommercePaymentStatusResult::fromJson(json);
}

}  // namespace brisvale::testing
