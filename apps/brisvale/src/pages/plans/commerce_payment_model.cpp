/*
 * Turns the payment state, the opening terms and a given time into the texts, colours and
 * visibility flags of the page. Small predicates decide what an order or a checkout permits, and
 * the actions ask some of the same ones before they send, so screen and requests agree. The view
 * builder fills the order card first, returns early for an unavailable or not directly payable
 * order, and only then looks at the checkout to choose manual or automatic details. It reads no
 * clock and keeps nothing between calls.
 */
#include "pages/plans/commerce_payment_model.h"

#include "models/plan_display_rules.h"
#include "pages/plans/commerce_order_rules.h"
#include "pages/plans/order_status_labels.h"
#include "pages/plans/plan_price_labels.h"
#include "pages/plans/purchase_labels.h"
#include "platform/core/text.h"
#include "widgets/app_theme_tokens.h"

namespace brisvale {
namespace {

// Compared exactly as stored, without trimming or case folding: "Pending_Payment" would get
// neither the start card nor the hash form.
constexpr char16_t kPendingPayment[] = u"pending_payment";

// Both texts are built on each call and zhOrEn picks one by the localisation, so a language change
// needs only a new view.
QString pick(const AppLocalizations& l10n, const char16_t* zh, const char16_t* en) {
  return zhOrEn(l10n, QString::fromUtf16(zh), QString::fromUtf16(en));
}

bool unavailable(const CommercePaymentState& state, platform::UtcTime now) {
  return isCommerceOrderUnavailable(state.order, now);
}

// "12.5" and "USDT" give "12.5 USDT". Meant for display; the copy buttons receive the bare amount.
QString withCurrency(const QString& amount, const QString& currency) { return amount + u' ' + currency; }

PaymentCopyButtonView copyAmountButton(const AppLocalizations& l10n, const QString& value) {
  return {.shown = true,
          .label = pick(l10n, u"复制金额", u"Copy amount"),
          .value = value,
          .copiedMessage = pick(l10n, u"金额已复制", u"Amount copied")};
}

// Hidden when the address is blank. The value is passed on untrimmed, since _copyToClipboard trims
// before it copies.
PaymentCopyButtonView copyAddressButton(const AppLocalizations& l10n, const QString& value) {
  return {.shown = !platform::trimWs(value).isEmpty(),
          .label = pick(l10n, u"复制地址", u"Copy address"),
          .value = value,
          .copiedMessage = pick(l10n, u"地址已复制", u"Address copied")};
}

// Needs a checkout in the state: it is dereferenced without a test. The copy and page buttons are
// off while a request runs.
void addCommonDetails(PaymentDetailsView& details, const CommercePaymentState& state, const AppLocalizations& l10n) {
  details.qrPayload = state.checkout->qrPayload();
  details.qrCaption = pick(l10n, u"扫码付款", u"Scan to pay");
  details.payLabel = pick(l10n, u"请支付此金额", u"Pay this amount");
  details.addressLabel = pick(l10n, u"付款地址", u"Payment address");
  details.buttonsEnabled = !state.busy;
}

// Called only for a checkout with valid automatic instructions, so the optional is known to be
// set.
PaymentDetailsView automaticDetails(const CommercePaymentState& state, const AppLocalizations& l10n) {
  const CommerceCryptoCheckoutResult& checkout = *state.checkout;
  PaymentDetailsView details;
  addCommonDetails(details, state, l10n);
  // One currency serves the amount to pay, the received amount and the difference, so the three
  // lines can be compared.
  const QString currency = checkout.shownPayCurrency();
  details.amount = withCurrency(checkout.shownPayAmount(), currency);
  // The note appears only when a separate display amount differs from the amount to pay: "10.5"
  // against "10.43" shows it, " 10.5" against "10.5" does not, as both are trimmed first. An empty
  // display amount gives no note.
  const QString display = platform::trimWs(checkout.displayPayAmount);
  if (!display.isEmpty() && display != platform::trimWs(checkout.payAmount)) {
    details.roundedNote = pick(l10n, u"已上浮取整金额", u"Rounded amount");
  }
  details.amountNote = cryptoAmountNote(state.checkout, l10n);
  details.address = checkout.payAddress;
  // Before the first status answer both lines stay empty and are hidden. With "3" received in USDT
  // the line reads "Received: 3 USDT"; a blank amount leaves its own line out without affecting
  // the other.
  if (state.paymentStatus) {
    const QString received = platform::trimWs(state.paymentStatus->receivedAmount);
    if (!received.isEmpty()) {
      details.receivedLine =
          pick(l10n, u"已收到", u"Received") + QStringLiteral(": ") + withCurrency(received, currency);
    }
    const QString delta = platform::trimWs(state.paymentStatus->amountDelta);
    if (!delta.isEmpty()) {
      details.deltaLine = pick(l10n, u"差额", u"Difference") + QStringLiteral(": ") + withCurrency(delta, currency);
    }
  }
  // Copies the same number the card shows, without the currency, so that it can be pasted into an
  // amount field.
  details.copyAmount = copyAmountButton(l10n, checkout.shownPayAmount());
  details.copyAddress = copyAddressButton(l10n, checkout.payAddress);
  const QString invoice = checkout.paymentInvoiceUrl;
  const QString page = checkout.paymentPageUrl;
  details.openPageShown = !platform::trimWs(invoice).isEmpty() || !platform::trimWs(page).isEmpty();
  details.openPageLabel = pick(l10n, u"打开付款页面", u"Open payment page");
  if (details.openPageShown) details.openPageUrl = invoice.isEmpty() ? page : invoice;
  return details;
}

// `now` matters only for the hash form. The instructions themselves do not depend on the time.
PaymentDetailsView manualDetails(const CommercePaymentState& state, platform::UtcTime now,
                                 const AppLocalizations& l10n) {
  const CommerceCryptoCheckoutResult& checkout = *state.checkout;
  PaymentDetailsView details;
  addCommonDetails(details, state, l10n);
  details.intro =
      pick(l10n, u"此套餐金额较低，暂不支持 USDT 自动付款。你可以转账到以下地址，提交交易哈希后由客服确认开通。",
           u"This plan is below the automatic USDT payment minimum. You can send USDT to the address "
           u"below and submit the transaction hash for manual confirmation.");
  const QString amount = platform::trimWs(checkout.manualUsdtAmountUsd);
  const QString address = platform::trimWs(checkout.manualUsdtAddress);
  // The dollar sign is for display only: "9.90" is shown as "$9.90" but copied as "9.90" below.
  details.amount = u'$' + amount;
  // Gives "Network: USDT-TRC20" when the checkout names no network, by the default in
  // paymentNetworkLabel.
  details.networkLine = pick(l10n, u"网络", u"Network") + QStringLiteral(": USDT-") + paymentNetworkLabel(checkout);
  details.networkWarning = pick(l10n, u"请勿使用其他网络转账；请按页面金额转账。",
                                u"Do not use another network. Send the exact amount shown on this page.");
  details.address = address;
  details.copyAmount = copyAmountButton(l10n, amount);
  details.copyAddress = copyAddressButton(l10n, address);
  // Overrides the blank test of copyAddressButton, so it has to follow that call, which replaces
  // the whole button view.
  details.copyAddress.shown = true;
  // Stricter than valid instructions: the order must also be pending and not past its deadline.
  // After a report that changes the status the address stays visible while the form goes.
  details.hashFormShown = canSubmitManual(state, now);
  details.hashLabel = pick(l10n, u"交易哈希", u"Transaction hash");
  details.hashHint = paymentHashHintText(l10n);
  details.hashNote = pick(l10n, u"客服确认后开通", u"Activated after support confirmation");
  details.submitLabel = pick(l10n, u"提交交易哈希", u"Submit transaction hash");
  details.submitBusy = state.busy;
  return details;
}

}  // namespace

// The result is a finished copy, so a caller may assign it back to the very order it passed in.
CommerceOrder copyWithStatus(const CommerceOrder& order, const QString& status) {
  CommerceOrder copy = order;
  copy.status = status;
  return copy;
}

// Missing eligibility counts as no manual transfer; then only the order's provider decides.
bool expectsManualUsdtUi(const CommerceOrder& order, const CommercePaymentTerms& terms) {
  return order.isManualUsdtProvider() || (terms.eligibility && terms.eligibility->supportsManualUsdtFallback);
}

// An existing checkout outweighs the expectation: if a manual order gets an automatic checkout,
// the page carries the automatic heading.
bool isManualFallback(const CommercePaymentState& state, const CommercePaymentTerms& terms) {
  return state.checkout ? state.checkout->isManualUsdtFallback() : expectsManualUsdtUi(state.order, terms);
}

bool isNowpaymentsAuto(const CommercePaymentState& state) { return state.checkout && state.checkout->isNowpayments(); }

bool canSubmitManual(const CommercePaymentState& state, platform::UtcTime now) {
  return state.checkout && state.checkout->hasValidManualInstructions() && state.order.status == kPendingPayment &&
         !unavailable(state, now);
}

// Does not test `busy`; the caller does. Because a stored checkout makes it false, a usable answer
// is not asked for a second time.
bool shouldAutoPreparePayment(const CommercePaymentState& state, const CommercePaymentTerms& terms,
                              platform::UtcTime now) {
  return state.order.status == kPendingPayment && !unavailable(state, now) && terms.directUsdt && !state.checkout &&
         expectsManualUsdtUi(state.order, terms);
}

QString paymentNetworkLabel(const CommerceCryptoCheckoutResult& checkout) {
  // The two defaults differ by kind of checkout. " TRC20 " from a manual one is returned as
  // "TRC20", and an all-blank text counts as missing in both branches.
  if (checkout.isManualUsdtFallback()) {
    const QString network = platform::trimWs(checkout.manualUsdtNetwork);
    return network.isEmpty() ? QStringLiteral("TRC20") : network;
  }
  return platform::trimWs(checkout.network).isEmpty() ? QStringLiteral("TRON") : checkout.network;
}

QString cryptoAmountNote(const std::optional<CommerceCryptoCheckoutResult>& checkout, const AppLocalizations& l10n) {
  // An empty result hides the line. A checkout with a blank note is a different case and gets the
  // general rounding note.
  if (!checkout) return {};
  const QString note = platform::trimWs(checkout->paymentAmountNote);
  return note.isEmpty() ? l10n.commercePaymentRoundedAmountNote() : note;
}

// fromRgba keeps the alpha part of the token, which the QColor constructor taking a QRgb would
// ignore.
QColor paymentAccentColour() { return QColor::fromRgba(AppThemeTokens::kCyan); }
QColor paymentWarningColour() { return QColor::fromRgba(AppThemeTokens::kAmber); }
QColor paymentMutedColour() { return AppThemeTokens::mutedText(); }

QString paymentGenericErrorText(const AppLocalizations& l10n) {
  return pick(l10n, u"网络异常，请稍后重试。", u"Something went wrong. Please try again later.");
}

// Quotes the start button's label in both languages. If `startLabel` in the view changes, this
// text has to change with it.
QString paymentIncompleteText(const AppLocalizations& l10n) {
  return pick(l10n, u"付款信息不完整，请点「开始付款」重新获取。",
              u"Payment details are incomplete. Tap Start payment to refresh.");
}

// Serves twice: as the placeholder of the hash field and as the message when the typed hash is too
// short.
QString paymentHashHintText(const AppLocalizations& l10n) {
  return pick(l10n, u"填写链上交易哈希（TxID）", u"Enter the on-chain transaction hash (TxID)");
}

QString paymentSubmittedText(const AppLocalizations& l10n) {
  return pick(l10n, u"已提交，确认后将开通权益。", u"Submitted. We will confirm after review.");
}

QString paymentPageFailureText(const AppLocalizations& l10n) {
  return pick(l10n, u"无法打开付款页面，请稍后重试。", u"Could not open the payment page. Please try again later.");
}

// Each early return relies on the defaults of the view: what is not set by then stays empty or
// hidden.
CommercePaymentView buildCommercePaymentView(const CommercePaymentState& state, const CommercePaymentTerms& terms,
                                             platform::UtcTime now, const AppLocalizations& l10n) {
  CommercePaymentView view;
  view.title = pick(l10n, u"USDT 付款", u"USDT payment");
  view.backLabel = pick(l10n, u"返回", u"Back");
  view.refreshLabel = pick(l10n, u"刷新", u"Refresh");

  const CommerceOrder& order = state.order;
  // Evaluated once, so that the deadline's colour and the unavailable card cannot disagree within
  // one view.
  const bool isUnavailable = unavailable(state, now);
  view.productName = commerceProductLabel(l10n, order.productCode);
  const PlanDisplaySlot slot = planDisplaySlotForCode(order.productCode);
  view.priceLine =
      formatUsdPricePeriod(l10n, localizedPublicPlanPeriod(l10n, slot), order.amountCents, order.productCode);
  view.orderNoLine = pick(l10n, u"订单编号", u"Order no.") + QStringLiteral(": ") + order.orderNo;
  // An order without a deadline leaves the line empty, and the page hides it.
  if (const std::optional<QString> deadline = commerceOrderExpiresDisplay(order.expiresAt)) {
    view.deadlineLine = zhOrEn(l10n, QStringLiteral("请在 ") + *deadline + QStringLiteral(" 前完成付款"),
                               QStringLiteral("Complete payment by ") + *deadline);
  }
  view.deadlineColour = isUnavailable ? paymentWarningColour() : AppThemeTokens::text();
  view.statusLabel = friendlyOrderStatusLabel(l10n, order.status);
  view.statusColour = paymentAccentColour();

  view.unavailable = isUnavailable;
  view.unavailableText = pick(l10n, u"该订单已无法继续付款，请返回会员页重新下单。",
                              u"This order is no longer available for payment. Please create a new order from the "
                              u"membership page.");
  // `start` is still hidden and `progressShown` false here, so no payment can be begun from this
  // view.
  if (isUnavailable) return view;

  // The start card stays hidden here as well, matching _preparePayment, which refuses when direct
  // payment is off.
  if (!terms.directUsdt) {
    view.body = PaymentBody::notDirect;
    view.notDirectText = pick(l10n, u"此套餐暂不支持 USDT 自动付款，请选择季卡或年卡。",
                              u"USDT automatic payment is not available for this plan. Please choose a quarterly or "
                              u"yearly plan.");
    return view;
  }

  // Before a checkout this is an expectation, afterwards a fact, so the heading may change when
  // the answer arrives.
  const bool manual = isManualFallback(state, terms);
  view.heading = manual ? pick(l10n, u"USDT 人工付款", u"Manual USDT payment")
                        : pick(l10n, u"USDT 自动付款", u"USDT automatic payment");
  if (isNowpaymentsAuto(state)) {
    view.providerNote = pick(l10n, u"由 NOWPayments 创建支付订单", u"Payment order created by NOWPayments");
    view.providerSteps = pick(l10n, u"请按下方步骤完成 USDT 付款，仅信任本页展示的地址与金额。",
                              u"Follow the steps below to pay with USDT. Only use the address and amount shown on "
                              u"this page.");
  }
  // Filled whatever the body is; the page shows it only for PaymentBody::incomplete.
  view.incompleteText = paymentIncompleteText(l10n);
  if (!state.checkout) {
    view.body = PaymentBody::waiting;
    // Any counted request shows the indicator, a refresh of the order included.
    view.progressShown = state.busy;
  } else if (state.checkout->isManualUsdtFallback()) {
    // The details are built only after this test, because the builders rely on it. A checkout that
    // fails it gives the warning line instead of half-filled instructions.
    const bool valid = state.checkout->hasValidManualInstructions();
    view.body = valid ? PaymentBody::details : PaymentBody::incomplete;
    if (valid) view.details = manualDetails(state, now, l10n);
  } else {
    const bool valid = state.checkout->hasValidNowpaymentsInstructions();
    view.body = valid ? PaymentBody::details : PaymentBody::incomplete;
    if (valid) view.details = automaticDetails(state, l10n);
  }
  if (order.status == u"rejected") view.rejectedText = pick(l10n, u"未通过", u"Not approved");

  if (order.status == kPendingPayment) {
    // For a pending order: no checkout and idle gives the button, a running request the progress
    // indicator, a stored checkout an empty slot. With another status the slot keeps its default,
    // hidden.
    view.start =
        state.checkout ? StartPaymentSlot::empty : (state.busy ? StartPaymentSlot::progress : StartPaymentSlot::button);
  }
  view.startLabel = pick(l10n, u"开始付款", u"Start payment");
  return view;
}

}  // namespace brisvale
