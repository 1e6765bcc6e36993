// The payment screen as values: the rules on the order and its checkout, and what the screen
// shows for each state (unavailable, not payable here, waiting, automatic and manual
// instructions, incomplete instructions, refused), in both languages.

#include <gtest/gtest.h>

#include "../../models/fixed_zone.h"
#include "commerce_payment_test_support.h"
#include "l10n/app_localizations.h"
#include "pages/plans/commerce_payment_model.h"
#include "qt_printers.h"

namespace brisvale {
namespace {

using platform::Json;
using testing::commerceOrder;
using testing::invoiceCheckout;
using testing::manualCheckout;
using testing::manualOrder;
using testing::paymentNow;
using namespace Qt::Literals::StringLiterals;

// Most expected texts below are written out; the rounded-amount note is read from these objects,
// so that check covers which text is chosen and not its wording.
const AppLocalizationsEn en;
const AppLocalizationsZh zh;

// Leaves the payment status empty; a test that needs one sets it on the returned state.
CommercePaymentState stateOf(CommerceOrder order, std::optional<CommerceCryptoCheckoutResult> checkout = {},
                             bool busy = false) {
  return {.order = std::move(order), .busy = busy, .checkout = std::move(checkout), .paymentStatus = {}};
}

TEST(CommercePaymentModelTest, RulesOnTheOrderAndItsCheckout) {
  // Given as the terms of a plan, this makes an order whose own provider is automatic expect a
  // manual transfer.
  const CryptoGatewayEligibility manualPlan{false, true, std::nullopt};
  const struct {
    const char* name;
    CommercePaymentState state;
    CommercePaymentTerms terms;
    // expectsManual comes from the order and its terms alone, while manualFallback follows the
    // checkout once there is one. So in the "automatic checkout" row the first stays true and the
    // second turns false. autoPrepare needs a manual order that is pending, within its deadline,
    // payable here and without a checkout. canSubmit needs a pending order and a manual checkout
    // with an address, and a blank address counts as none. The mode is compared exactly, so
    // capitals match neither kind.
    bool expectsManual, manualFallback, nowpaymentsAuto, canSubmit, autoPrepare;
  } cases[] = {
      {"manual provider, pending", stateOf(manualOrder()), {true, {}}, true, true, false, false, true},
      {"manual provider, in review",
       stateOf(manualOrder({{"status", "pending_review"}})),
       {true, {}},
       true,
       true,
       false,
       false,
       false},
      {"manual provider, not payable here", stateOf(manualOrder()), {false, {}}, true, true, false, false, false},
      {"manual provider, past its deadline",
       stateOf(manualOrder({{"expires_at", "2026-07-01T09:59:00Z"}})),
       {true, {}},
       true,
       true,
       false,
       false,
       false},
      {"plan offers the manual transfer", stateOf(commerceOrder()), {true, manualPlan}, true, true, false, false, true},
      {"automatic order waits for the button", stateOf(commerceOrder()), {true, {}}, false, false, false, false, false},
      {"automatic checkout",
       stateOf(commerceOrder(), invoiceCheckout()),
       {true, manualPlan},
       true,
       false,
       true,
       false,
       false},
      {"manual checkout", stateOf(manualOrder(), manualCheckout()), {true, {}}, true, true, false, true, false},
      {"manual checkout, order submitted",
       stateOf(manualOrder({{"status", "payment_submitted"}}), manualCheckout()),
       {true, {}},
       true,
       true,
       false,
       false,
       false},
      {"manual checkout without an address",
       stateOf(manualOrder(),
               manualCheckout({{"manual_usdt_address", " "}, {"checkout_mode", "manual_usdt_fallback"}})),
       {true, {}},
       true,
       true,
       false,
       false,
       false},
      {"mode in capitals: neither kind",
       stateOf(commerceOrder(), invoiceCheckout({{"checkout_mode", "NOWPAYMENTS"}})),
       {true, {}},
       false,
       false,
       false,
       false,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(expectsManualUsdtUi(c.state.order, c.terms), c.expectsManual);
    EXPECT_EQ(isManualFallback(c.state, c.terms), c.manualFallback);
    EXPECT_EQ(isNowpaymentsAuto(c.state), c.nowpaymentsAuto);
    // Of the five rules, this one and the next take the time, since a passed deadline ends both
    // submitting and asking by itself.
    EXPECT_EQ(canSubmitManual(c.state, paymentNow()), c.canSubmit);
    EXPECT_EQ(shouldAutoPreparePayment(c.state, c.terms, paymentNow()), c.autoPrepare);
  }
}

TEST(CommercePaymentModelTest, NetworkAndAmountNote) {
  EXPECT_EQ(paymentNetworkLabel(manualCheckout()), u"TRC20"_s);
  // A network named by the server is trimmed and shown as it is; no list of known networks is
  // applied.
  EXPECT_EQ(paymentNetworkLabel(manualCheckout({{"manual_usdt_network", " ERC20 "}})), u"ERC20"_s);
  // A blank network on an automatic checkout falls back to TRON, so the label is not left empty.
  EXPECT_EQ(paymentNetworkLabel(invoiceCheckout({{"network", "  "}})), u"TRON"_s);
  EXPECT_EQ(paymentNetworkLabel(invoiceCheckout({{"network", "BSC"}})), u"BSC"_s);

  // QString() compares equal to an empty string, so a null and an empty note both pass.
  EXPECT_EQ(cryptoAmountNote(std::nullopt, en), QString());
  EXPECT_EQ(cryptoAmountNote(invoiceCheckout(), zh), zh.commercePaymentRoundedAmountNote());
  // A note sent by the server is trimmed and replaces the app's own text; the plain invoice above
  // gets the localized one.
  EXPECT_EQ(cryptoAmountNote(invoiceCheckout({{"payment_amount_note", " Pay 23.7 "}}), en), u"Pay 23.7"_s);
}

TEST(CommercePaymentModelTest, TheOrderCardInBothLanguages) {
  // The deadlines are shown in local time, so the expected texts hold only in a fixed zone. 20:30
  // here is 12:30 UTC.
  const testing::FixedZone zone("CST-8");
  const CommercePaymentTerms terms{true, std::nullopt};
  const CommercePaymentView zhView = buildCommercePaymentView(stateOf(commerceOrder()), terms, paymentNow(), zh);
  EXPECT_EQ(zhView.title, u"USDT 付款"_s);
  // Checks the price and the separator only; what follows the slash is left open, and the full
  // line is printed on failure.
  EXPECT_TRUE(zhView.priceLine.startsWith(u"$89.99 / "_s)) << zhView.priceLine.toStdString();
  EXPECT_EQ(zhView.orderNoLine, u"订单编号: CM-2026-7002"_s);
  EXPECT_EQ(zhView.deadlineLine, u"请在 2026-07-01 20:30 前完成付款"_s);
  EXPECT_EQ(zhView.statusLabel, u"待支付"_s);
  // A QColor built from a QRgb ignores the alpha byte and is opaque, so just the red, green and
  // blue parts are compared.
  EXPECT_EQ(zhView.statusColour, QColor(0xFF00D4FF));
  EXPECT_FALSE(zhView.unavailable);

  // The status is still pending here and the deadline alone, 09:00 UTC or 17:00 local, makes the
  // order unavailable. The deadline line stays on the card in its own colour, the start button
  // goes, and a text sends the user to create a new order.
  const CommercePaymentView enView = buildCommercePaymentView(
      stateOf(commerceOrder({{"expires_at", "2026-07-01T09:00:00Z"}})), terms, paymentNow(), en);
  EXPECT_EQ(enView.deadlineLine, u"Complete payment by 2026-07-01 17:00"_s);
  EXPECT_EQ(enView.deadlineColour, QColor(0xFFFFB347));
  EXPECT_TRUE(enView.unavailable);
  EXPECT_EQ(enView.unavailableText,
            u"This order is no longer available for payment. Please create a new order from "
            u"the membership page."_s);
  EXPECT_EQ(enView.start, StartPaymentSlot::hidden);

  // A JSON null deadline leaves the line empty and does not produce a sentence with a gap in it.
  const CommercePaymentView noDeadline =
      buildCommercePaymentView(stateOf(commerceOrder({{"expires_at", nullptr}})), terms, paymentNow(), en);
  EXPECT_EQ(noDeadline.deadlineLine, QString());
}

TEST(CommercePaymentModelTest, WhatThePaymentAndStartCardsShow) {
  const CommercePaymentTerms direct{true, std::nullopt};
  // The columns after unavailable describe the payment and start cards. For a row with unavailable
  // set they are placeholders, as the loop stops before comparing them. Empty terms mean not
  // payable here, which replaces the whole payment body and hides the start slot. An order waiting
  // for its checkout has the button or, while busy, the progress in that slot; with a checkout
  // present the slot is empty. A refused order still shows its instructions, together with the
  // refusal.
  const struct {
    const char* name;
    CommercePaymentState state;
    CommercePaymentTerms terms;
    bool unavailable;
    PaymentBody body;
    QString heading;
    bool progress;
    StartPaymentSlot start;
    QString rejected;
  } cases[] = {
      {"waiting for the button",
       stateOf(commerceOrder()),
       direct,
       false,
       PaymentBody::waiting,
       u"USDT automatic payment"_s,
       false,
       StartPaymentSlot::button,
       {}},
      {"checkout running",
       stateOf(commerceOrder(), {}, true),
       direct,
       false,
       PaymentBody::waiting,
       u"USDT automatic payment"_s,
       true,
       StartPaymentSlot::progress,
       {}},
      {"manual expected",
       stateOf(manualOrder()),
       direct,
       false,
       PaymentBody::waiting,
       u"Manual USDT payment"_s,
       false,
       StartPaymentSlot::button,
       {}},
      {"not payable here",
       stateOf(commerceOrder()),
       {},
       false,
       PaymentBody::notDirect,
       {},
       false,
       StartPaymentSlot::hidden,
       {}},
      {"automatic instructions",
       stateOf(commerceOrder(), invoiceCheckout()),
       direct,
       false,
       PaymentBody::details,
       u"USDT automatic payment"_s,
       false,
       StartPaymentSlot::empty,
       {}},
      {"incomplete instructions",
       stateOf(commerceOrder(), invoiceCheckout({{"pay_address", ""}, {"payment_invoice_url", ""}})),
       direct,
       false,
       PaymentBody::incomplete,
       u"USDT automatic payment"_s,
       false,
       StartPaymentSlot::empty,
       {}},
      {"refused", stateOf(manualOrder({{"status", "rejected"}}), manualCheckout()), direct, false, PaymentBody::details,
       u"Manual USDT payment"_s, false, StartPaymentSlot::hidden, u"Not approved"_s},
      {"expired",
       stateOf(commerceOrder({{"status", "expired"}}), invoiceCheckout()),
       direct,
       true,
       PaymentBody::waiting,
       {},
       false,
       StartPaymentSlot::hidden,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CommercePaymentView view = buildCommercePaymentView(c.state, c.terms, paymentNow(), en);
    EXPECT_EQ(view.unavailable, c.unavailable);
    if (c.unavailable) continue;  // nothing of the payment and start cards
    EXPECT_EQ(view.body, c.body);
    // The long texts are compared only for the body that shows them, which saves two more columns
    // in the table.
    if (c.body == PaymentBody::notDirect) {
      EXPECT_EQ(view.notDirectText,
                u"USDT automatic payment is not available for this plan. Please choose a "
                u"quarterly or yearly plan."_s);
    }
    if (c.body == PaymentBody::incomplete) {
      EXPECT_EQ(view.incompleteText, u"Payment details are incomplete. Tap Start payment to refresh."_s);
    }
    EXPECT_EQ(view.heading, c.heading);
    EXPECT_EQ(view.progressShown, c.progress);
    EXPECT_EQ(view.start, c.start);
    EXPECT_EQ(view.rejectedText, c.rejected);
  }
}

TEST(CommercePaymentModelTest, AutomaticInstructionsWithTheLatestStatus) {
  // The status is added on top of the checkout, as it is when a status call has answered after an
  // automatic checkout.
  CommercePaymentState state = stateOf(commerceOrder(), invoiceCheckout());
  state.paymentStatus = testing::paymentStatus({{"received_amount", " 10 "}, {"amount_delta", "13.7"}});
  const CommercePaymentView view = buildCommercePaymentView(state, {true, std::nullopt}, paymentNow(), en);
  EXPECT_EQ(view.providerNote, u"Payment order created by NOWPayments"_s);
  // A reference into the named view above, which lives to the end of the test.
  const PaymentDetailsView& d = view.details;
  // For an invoice the code holds the page to open, not the deposit address; the address is shown
  // as text beside it.
  EXPECT_EQ(d.qrPayload, u"https://pay.example/invoice/7001"_s);
  EXPECT_EQ(d.qrCaption, u"Scan to pay"_s);
  EXPECT_EQ(d.amount, u"23.7 USDT"_s);
  EXPECT_EQ(d.roundedNote, u"Rounded amount"_s);
  EXPECT_EQ(d.amountNote, en.commercePaymentRoundedAmountNote());
  EXPECT_EQ(d.address, u"TLa2f6VPqDgRE67v1736s7bJ8Ray5wYjU7"_s);
  // The received amount arrives as " 10 " and is trimmed before the unit is added, so no double
  // space appears.
  EXPECT_EQ(d.receivedLine, u"Received: 10 USDT"_s);
  EXPECT_EQ(d.deltaLine, u"Difference: 13.7 USDT"_s);
  // What is copied is the bare number, without the unit shown on screen, so it can be pasted into
  // a wallet's amount field.
  EXPECT_EQ(d.copyAmount.value, u"23.7"_s);
  EXPECT_TRUE(d.copyAddress.shown);
  EXPECT_TRUE(d.openPageShown);
  EXPECT_EQ(d.openPageUrl, u"https://pay.example/invoice/7001"_s);
  EXPECT_TRUE(d.buttonsEnabled);
  EXPECT_FALSE(d.hashFormShown);

  // Only a page address: the page opens; no deposit address: no copy button for it.
  state.checkout = invoiceCheckout({{"pay_address", " "},
                                    {"payment_invoice_url", ""},
                                    {"payment_page_url", "https://pay.example/p/7001"},
                                    {"display_pay_amount", "23.61"}});
  // Busy disables the buttons but does not take the instructions away.
  state.busy = true;
  // The details are copied out because the view itself is a temporary that ends with this
  // statement.
  const PaymentDetailsView busy = buildCommercePaymentView(state, {true, std::nullopt}, paymentNow(), en).details;
  EXPECT_FALSE(busy.copyAddress.shown);
  EXPECT_EQ(busy.openPageUrl, u"https://pay.example/p/7001"_s);
  EXPECT_EQ(busy.roundedNote, QString());  // the same amount as asked for
  EXPECT_FALSE(busy.buttonsEnabled);
}

TEST(CommercePaymentModelTest, ManualInstructionsInChinese) {
  const CommercePaymentView view =
      buildCommercePaymentView(stateOf(manualOrder(), manualCheckout()), {true, std::nullopt}, paymentNow(), zh);
  // Stops here if the body is another one, since the details compared below belong to this body.
  ASSERT_EQ(view.body, PaymentBody::details);
  // A manual transfer involves no payment provider, so the provider note stays empty.
  EXPECT_EQ(view.providerNote, QString());
  const PaymentDetailsView& d = view.details;
  EXPECT_EQ(d.intro, u"此套餐金额较低，暂不支持 USDT 自动付款。你可以转账到以下地址，提交交易哈希后由客服确认开通。"_s);
  // With no invoice page to open, the code holds the receiving address itself, the same text as
  // the address line below.
  EXPECT_EQ(d.qrPayload, u"TQ5Xk1cK2p8v3LrY7mN9bH4sW6dF8gJ2aE"_s);
  // The manual amount is the order's price with its dollar sign; the copied value below drops the
  // sign and is just 89.99.
  EXPECT_EQ(d.amount, u"$89.99"_s);
  EXPECT_EQ(d.networkLine, u"网络: USDT-TRC20"_s);
  EXPECT_EQ(d.networkWarning, u"请勿使用其他网络转账；请按页面金额转账。"_s);
  EXPECT_EQ(d.address, u"TQ5Xk1cK2p8v3LrY7mN9bH4sW6dF8gJ2aE"_s);
  EXPECT_EQ(d.copyAmount.value, u"89.99"_s);
  // The message shown after copying travels with the button, already in the screen's language, so
  // the copy action needs no texts of its own.
  EXPECT_EQ(d.copyAmount.copiedMessage, u"金额已复制"_s);
  EXPECT_EQ(d.copyAddress.copiedMessage, u"地址已复制"_s);
  EXPECT_FALSE(d.openPageShown);
  // The hash field replaces the page button here: the transfer is reported by its hash, which the
  // user enters by hand.
  EXPECT_TRUE(d.hashFormShown);
  EXPECT_EQ(d.hashHint, u"填写链上交易哈希（TxID）"_s);
  EXPECT_EQ(d.submitLabel, u"提交交易哈希"_s);
}

}  // namespace
}  // namespace brisvale
