#pragma once

#include <QColor>
#include <QString>

#include <optional>

#include "l10n/app_localizations.h"
#include "models/commerce_models.h"
#include "models/plan_info.h"
#include "platform/core/utc_time.h"

// The payment screen of one commerce order as values: what it knows (the order as last known,
// the checkout, the latest payment status, whether a request runs), the rules on it and every
// text, colour and visibility it shows. Pure.
namespace brisvale {

// What the screen holds.
struct CommercePaymentState {
  CommerceOrder order;
  bool busy = false;
  std::optional<CommerceCryptoCheckoutResult> checkout;
  std::optional<CommercePaymentStatusResult> paymentStatus;
};

// What the screen was opened with, fixed for its life.
struct CommercePaymentTerms {
  bool directUsdt = false;  // the order may be paid here
  std::optional<CryptoGatewayEligibility> eligibility;
};

// The order with only its status replaced.
CommerceOrder copyWithStatus(const CommerceOrder& order, const QString& status);

// The order's provider is "manual_usdt", or the plan offers the manual transfer.
bool expectsManualUsdtUi(const CommerceOrder& order, const CommercePaymentTerms& terms);
// With a checkout its manual-fallback verdict; without one expectsManualUsdtUi.
bool isManualFallback(const CommercePaymentState& state, const CommercePaymentTerms& terms);
// A checkout exists and is an automatic invoice.
bool isNowpaymentsAuto(const CommercePaymentState& state);
// A checkout with valid manual instructions, the order "pending_payment" and still available.
bool canSubmitManual(const CommercePaymentState& state, platform::UtcTime now);
// "pending_payment", available, direct payment allowed, no checkout yet, a manual transfer
// expected: the screen asks for the instructions by itself once it is shown.
bool shouldAutoPreparePayment(const CommercePaymentState& state, const CommercePaymentTerms& terms,
                              platform::UtcTime now);
// A manual fallback's network, trimmed, or "TRC20"; else the invoice's network, or "TRON".
QString paymentNetworkLabel(const CommerceCryptoCheckoutResult& checkout);
// The checkout's amount note, trimmed, or the localisation's rounding note; empty without one.
QString cryptoAmountNote(const std::optional<CommerceCryptoCheckoutResult>& checkout, const AppLocalizations& l10n);

// A copy button: its label, the text it copies and the snack bar after it.
struct PaymentCopyButtonView {
  bool shown = false;
  QString label;
  QString value;
  QString copiedMessage;

  bool operator==(const PaymentCopyButtonView&) const = default;
};

// The instructions of a checkout, automatic or manual; an empty text is not shown.
struct PaymentDetailsView {
  QString intro;  // manual: why the transfer is manual
  QString qrPayload;
  QString qrCaption;
  QString payLabel;
  QString amount;       // large, bold, accent
  QString roundedNote;  // muted
  QString amountNote;   // muted
  QString networkLine;
  QString networkWarning;  // warning colour
  QString addressLabel;
  QString address;  // selectable
  QString receivedLine;
  QString deltaLine;  // muted
  PaymentCopyButtonView copyAmount;
  PaymentCopyButtonView copyAddress;
  bool openPageShown = false;
  QString openPageLabel;
  QString openPageUrl;
  bool buttonsEnabled = false;
  // The transaction hash form (manual, while it can be submitted).
  bool hashFormShown = false;
  QString hashLabel;
  QString hashHint;
  QString hashNote;  // muted
  QString submitLabel;
  bool submitBusy = false;

  bool operator==(const PaymentDetailsView&) const = default;
};

enum class PaymentBody {
  notDirect,   // only the note that the plan cannot be paid here
  waiting,     // no checkout: nothing, or a progress indicator while busy
  details,     // the instructions of the checkout
  incomplete,  // a checkout without usable instructions: one warning line
};

enum class StartPaymentSlot { hidden, button, progress, empty };

struct CommercePaymentView {
  QString title;
  QString backLabel;
  QString refreshLabel;

  // The order card.
  QString productName;
  QString priceLine;
  QString orderNoLine;
  QString deadlineLine;  // empty: none
  QColor deadlineColour;
  QString statusLabel;
  QColor statusColour;

  // The unavailable card in place of the payment and start cards.
  bool unavailable = false;
  QString unavailableText;

  // The payment card.
  PaymentBody body = PaymentBody::waiting;
  QString notDirectText;
  QString heading;
  QString providerNote;   // muted; empty: none
  QString providerSteps;  // empty: none
  bool progressShown = false;
  QString incompleteText;
  PaymentDetailsView details;
  QString rejectedText;  // empty: none

  // The "Start payment" card.
  StartPaymentSlot start = StartPaymentSlot::hidden;
  QString startLabel;
};

// The accent (amounts, the status), the warning colour (deadlines passed, refusals, cautions)
// and the muted colour (secondary notes).
QColor paymentAccentColour();
QColor paymentWarningColour();
QColor paymentMutedColour();

// Texts the actions show.
QString paymentGenericErrorText(const AppLocalizations& l10n);
QString paymentIncompleteText(const AppLocalizations& l10n);
QString paymentHashHintText(const AppLocalizations& l10n);
QString paymentSubmittedText(const AppLocalizations& l10n);
QString paymentPageFailureText(const AppLocalizations& l10n);

CommercePaymentView buildCommercePaymentView(const CommercePaymentState& state, const CommercePaymentTerms& terms,
                                             platform::UtcTime now, const AppLocalizations& l10n);

}  // namespace brisvale
