// The commerce records: the integer rule (numbers truncated, anything else a type error), the
// text and flag rules, the checkout mode and the payment details shown from a checkout.

#include <gtest/gtest.h>

#include "models/commerce_models.h"
#include "platform/core/lenient.h"
#include "qt_printers.h"

namespace brisvale {
namespace {

using platform::Json;
using platform::parseJson;
using namespace Qt::Literals::StringLiterals;

// Each body that has numbers carries the same one under order_id and amount_cents, so one expected
// value covers both fields.
struct IntegerCase {
  const char* json;
  qint64 expected;
};

class CommerceIntegerTest : public ::testing::TestWithParam<IntegerCase> {};

// Truncation differs from rounding down for negatives: -3.7 gives -3, not -4.
TEST_P(CommerceIntegerTest, NumbersTruncateTowardZeroAbsentAndNullAreZero) {
  const CommerceOrder order = CommerceOrder::fromJson(parseJson(GetParam().json));
  EXPECT_EQ(order.orderId, GetParam().expected);
  EXPECT_EQ(order.amountCents, GetParam().expected);
}

// The last case is the largest qint64. It has to arrive digit for digit: a detour through double
// would round it to 9223372036854775808, which no longer fits.
INSTANTIATE_TEST_SUITE_P(Values, CommerceIntegerTest,
                         ::testing::Values(IntegerCase{R"({"order_id":12,"amount_cents":12})", 12},
                                           IntegerCase{R"({"order_id":12.9,"amount_cents":12.9})", 12},
                                           IntegerCase{R"({"order_id":-3.7,"amount_cents":-3.7})", -3},
                                           IntegerCase{R"({"order_id":null,"amount_cents":null})", 0},
                                           IntegerCase{R"({})", 0},
                                           IntegerCase{R"({"order_id":9223372036854775807,)"
                                                       R"("amount_cents":9223372036854775807})",
                                                       9223372036854775807LL}));

class CommerceIntegerTypeErrorTest : public ::testing::TestWithParam<const char*> {};

// The four records share the order_id key, so one body serves them all. The status record refuses
// a bad order_id even though a good one leaves no mark on it in the last test of these records.
TEST_P(CommerceIntegerTypeErrorTest, EveryRecordRefusesIt) {
  const Json body = parseJson(GetParam());
  EXPECT_THROW(CommerceOrder::fromJson(body), platform::JsonTypeError);
  EXPECT_THROW(CommerceCryptoCheckoutResult::fromJson(body), platform::JsonTypeError);
  EXPECT_THROW(CommercePaymentStatusResult::fromJson(body), platform::JsonTypeError);
  EXPECT_THROW(CommercePaymentSubmissionResult::fromJson(body), platform::JsonTypeError);
}

// Text is not parsed, even when it holds digits, and true does not count as 1. 9223372036854775808
// is one above the qint64 maximum: a number out of range is an error here, not clamped and not
// read as 0.
INSTANTIATE_TEST_SUITE_P(NotANumber, CommerceIntegerTypeErrorTest,
                         ::testing::Values(R"({"order_id":"12"})", R"({"order_id":true})", R"({"order_id":[1]})",
                                           R"({"order_id":{}})", R"({"order_id":9223372036854775808})",
                                           R"({"order_id":1e19})", R"({"order_id":-1e300})"));

TEST(CommerceOrderTest, ReadsEveryFieldUntrimmed) {
  const CommerceOrder order = CommerceOrder::fromJson(
      parseJson(R"({"order_id":7,"order_no":" CO7 ","product_code":"public_3m","product_type":"public_membership",)"
                R"("amount_cents":2399,"currency":"USD","status":"pending_payment","refund_policy":"none",)"
                R"("payment_provider":" manual_usdt ","idempotency_key":"k","created_at":"2026-06-20T08:00:00Z",)"
                R"("expires_at":null,"idempotent_replay":"true"})"));
  // Blanks stay in the stored text. The provider check below still recognises " manual_usdt ", so
  // it has to tolerate them itself.
  EXPECT_EQ(order.orderNo, u" CO7 "_s);
  EXPECT_EQ(order.productCode, u"public_3m"_s);
  EXPECT_EQ(order.amountCents, 2399);
  // A JSON null leaves the text empty. QString() equals any empty string, so this does not tell a
  // null string from an empty one.
  EXPECT_EQ(order.expiresAt, QString());
  EXPECT_FALSE(order.idempotentReplay);  // only the literal true
  EXPECT_TRUE(order.isManualUsdtProvider());
  EXPECT_TRUE(CommerceOrder::fromJson(parseJson(R"({"idempotent_replay":true})")).idempotentReplay);
}

// A manual address outweighs the stated mode: nowpayments with TAddr becomes manual_usdt_fallback.
// Without an address the mode is trimmed, and a missing one becomes nowpayments. Case is kept and
// matters, so NOWPAYMENTS and card are stored as they came and match neither check.
TEST(CommerceCheckoutModeTest, ResolvedFromModeAndManualAddress) {
  const struct {
    const char* json;
    QString mode;
    bool manual, nowpayments;
  } cases[] = {
      {R"({"checkout_mode":"nowpayments","manual_usdt_address":"TAddr"})", u"manual_usdt_fallback"_s, true, false},
      {R"({})", u"nowpayments"_s, false, true},
      {R"({"checkout_mode":" manual_usdt_fallback "})", u"manual_usdt_fallback"_s, true, false},
      {R"({"checkout_mode":" nowpayments "})", u"nowpayments"_s, false, true},
      {R"({"checkout_mode":"NOWPAYMENTS"})", u"NOWPAYMENTS"_s, false, false},
      {R"({"checkout_mode":"card"})", u"card"_s, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const auto result = CommerceCryptoCheckoutResult::fromJson(parseJson(c.json));
    EXPECT_EQ(result.checkoutMode, c.mode);
    EXPECT_EQ(result.isManualUsdtFallback(), c.manual);
    EXPECT_EQ(result.isNowpayments(), c.nowpayments);
  }
}

// An address or a page link is enough for valid NOWPayments instructions, even with no amount,
// while an amount alone is not. The QR payload prefers the invoice link, then the page link, then
// the trimmed address. A manual address switches to the manual side, where pay_address is ignored
// and the currency is USD; a manual mode without that address is not valid.
TEST(CommerceCheckoutDetailsTest, InstructionsAmountsAndQrPayload) {
  const struct {
    const char* json;
    bool nowpaymentsValid, manualValid;
    // The display amount wins over pay_amount and is trimmed, " 24.10 " to 24.10, and the manual
    // amount is trimmed as well. A plain pay_amount keeps its blanks, as in " 23.99 ".
    QString amount, currency, qr;
  } cases[] = {
      {R"({"pay_address":" TPay ","pay_amount":" 23.99 ","pay_currency":"usdttrc20"})", true, false, u" 23.99 "_s,
       u"usdttrc20"_s, u"TPay"_s},
      {R"({"pay_amount":"23.99","display_pay_amount":" 24.10 ","display_pay_currency":" USDT ",)"
       R"("payment_page_url":" https://pay.example/p "})",
       true, false, u"24.10"_s, u"USDT"_s, u"https://pay.example/p"_s},
      {R"({"payment_invoice_url":"https://pay.example/i","payment_page_url":"https://pay.example/p",)"
       R"("pay_address":"TPay"})",
       true, false, u""_s, u""_s, u"https://pay.example/i"_s},
      {R"({"pay_amount":"23.99"})", false, false, u"23.99"_s, u""_s, u""_s},
      {R"({"manual_usdt_address":" TMan ","manual_usdt_amount_usd":" 79.99 ","pay_address":"TPay"})", false, true,
       u"79.99"_s, u"USD"_s, u"TMan"_s},
      {R"({"checkout_mode":"manual_usdt_fallback","manual_usdt_amount_usd":"79.99"})", false, false, u"79.99"_s,
       u"USD"_s, u""_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const auto result = CommerceCryptoCheckoutResult::fromJson(parseJson(c.json));
    EXPECT_EQ(result.hasValidNowpaymentsInstructions(), c.nowpaymentsValid);
    EXPECT_EQ(result.hasValidManualInstructions(), c.manualValid);
    EXPECT_EQ(result.hasDisplayablePaymentDetails(), c.nowpaymentsValid || c.manualValid);
    EXPECT_EQ(result.shownPayAmount(), c.amount);
    EXPECT_EQ(result.shownPayCurrency(), c.currency);
    EXPECT_EQ(result.qrPayload(), c.qr);
  }
}

TEST(CommerceCheckoutDetailsTest, CopyWithReplacesOnlyTheGivenValues) {
  const auto original = CommerceCryptoCheckoutResult::fromJson(
      parseJson(R"({"order_id":7,"pay_amount":"1","order_status":"pending_payment","pay_address":"TPay"})"));
  CommerceCryptoCheckoutResult::Changes changes;
  changes.payAmount = u"2"_s;
  changes.orderStatus = u"active"_s;
  const auto copy = original.copyWith(changes);
  EXPECT_EQ(copy.payAmount, u"2"_s);
  EXPECT_EQ(copy.orderStatus, u"active"_s);
  // The two changed fields are put back and the whole records compared, so a change to another
  // field that equality covers would show up.
  auto expected = copy;
  expected.payAmount = original.payAmount;
  expected.orderStatus = original.orderStatus;
  EXPECT_EQ(expected, original);
  EXPECT_EQ(original.copyWith({}), original);
}

TEST(CommercePaymentRecordsTest, ReadTheirTextsAndDropIgnoredKeys) {
  const auto status = CommercePaymentStatusResult::fromJson(
      parseJson(R"({"order_id":7,"order_status":"pending_payment","pay_amount":"23.99","received_amount":10,)"
                R"("amount_delta":"13.99","attempt_status":"waiting","network":"trx"})"));
  // A default record with four texts set: order_id, attempt_status and network must leave nothing
  // behind, and the number 10 arrives as the text "10".
  CommercePaymentStatusResult expected;
  expected.orderStatus = u"pending_payment"_s;
  expected.payAmount = u"23.99"_s;
  expected.receivedAmount = u"10"_s;
  expected.amountDelta = u"13.99"_s;
  EXPECT_EQ(status, expected);
  EXPECT_EQ(CommercePaymentSubmissionResult::fromJson(parseJson(R"({"status":"payment_submitted","review_status":1})")),
            CommercePaymentSubmissionResult{u"payment_submitted"_s});
}

}  // namespace
}  // namespace brisvale
