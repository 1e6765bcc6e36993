/*
 * Builds the payment page's widgets once and afterwards only rewrites their texts, colours,
 * visibility and actions. User input goes to the actions object, which changes its state and calls
 * back into refresh(); that computes a new view and copies it into the widgets. A language change
 * takes the same path. The actions object and the cards must exist before a view can be applied,
 * and refresh() does nothing until then. The automatic checkout is queued by the constructor, so
 * it runs only when control is back in the event loop.
 */
#include "pages/plans/commerce_payment_shell_page.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QShortcut>
#include <QVBoxLayout>

#include "l10n/app_locale_provider.h"
#include "pages/plans/payment_page_opener.h"
#include "pages/plans/plans_page_frame.h"
#include "platform/async/scheduler.h"
#include "platform/async/spawn.h"
#include "platform/state/provider_container.h"
#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/automation_key.h"
#include "widgets/elided_label.h"
#include "widgets/flow_layout.h"
#include "widgets/form_text_field.h"
#include "widgets/glass_card.h"
#include "widgets/gradient_scaffold.h"
#include "widgets/icon_button.h"
#include "widgets/navigator.h"
#include "widgets/payment_qr_panel.h"
#include "widgets/primary_action_button.h"
#include "widgets/progress_indicator.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/scroll_body.h"
#include "widgets/selectable_text_block.h"
#include "widgets/variant_button.h"
#include "widgets/visibility.h"

namespace brisvale {
namespace {

// Adding the label to the layout also gives it a parent, the widget the layout belongs to, so
// nobody else deletes it. Without a colour the label keeps its default.
ElidedLabel* line(QBoxLayout& layout, AppTextStyle style, std::optional<QColor> colour = std::nullopt) {
  auto* label = new ElidedLabel(QString(), style);
  if (colour) label->setColour(*colour);
  layout.addWidget(label);
  return label;
}

// The text, shown only when there is one.
void setLine(ElidedLabel* label, const QString& text) {
  label->setText(text);
  setShown(*label, !text.isEmpty());
}

// Margins are zeroed because a layout otherwise adds the style's own, on top of the spacing of the
// card around it.
QVBoxLayout* column(QWidget* owner, int spacing = 8) {
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

// `page` is read before the first wait only: the opener checks itself that the page is still
// shown once the address has been handed over.
QCoro::Task<void> openFrom(const QWidget* page, QString url, QString failureMessage) {
  const bool opened = co_await openPaymentPage(page, std::move(url), std::move(failureMessage));
  Q_UNUSED(opened);  // a refused address does nothing; a failing opener shows its snack bar
}

// Fills in only the commerce calls. The other seams stay empty on purpose: the constructor below
// replaces empty ones with its defaults.
CommercePaymentActions::Seams containerSeams(platform::ProviderContainer& container) {
  CommercePaymentActions::Seams seams;
  seams.commerce = CommercePaymentSeams::of(container);
  return seams;
}

}  // namespace

CommercePaymentShellPage::CommercePaymentShellPage(platform::ProviderContainer& container, const CommerceOrder& order,
                                                   bool directUsdt,
                                                   const std::optional<CryptoGatewayEligibility>& eligibility,
                                                   QWidget* parent)
    : CommercePaymentShellPage(container, order, directUsdt, eligibility, containerSeams(container), parent) {}

// The order of the steps matters: complete the seams, create the actions from them, build the
// widgets, then start watching the language.
CommercePaymentShellPage::CommercePaymentShellPage(platform::ProviderContainer& container, const CommerceOrder& order,
                                                   bool directUsdt,
                                                   const std::optional<CryptoGatewayEligibility>& eligibility,
                                                   CommercePaymentActions::Seams seams, QWidget* parent)
    : QWidget(parent), container_(container), watcher_(container) {
  setObjectName(QStringLiteral("paymentPage"));
  // Set unconditionally, so a screen seam passed in by the caller is replaced. The copy, open and
  // time seams keep a supplied value.
  seams.screen = pageScreenSeams(this, [this] { refresh(); });
  if (!seams.copyText) {
    seams.copyText = [](const QString& text) { QGuiApplication::clipboard()->setText(text); };
  }
  if (!seams.openUrl) {
    // Called by actions_, which the page owns, as the payment page is asked for.
    seams.openUrl = [this](QString url) {
      // This lambda is not a coroutine itself. It reads the failure text now and hands address and
      // text by value to openFrom, whose own frame holds them during the wait.
      const std::shared_ptr<const AppLocalizations> l10n = AppLocalizations::of(this);
      return openFrom(this, std::move(url), paymentPageFailureText(*l10n));
    };
  }
  if (!seams.now) seams.now = [] { return platform::Scheduler::instance().now(); };
  actions_ = std::make_unique<CommercePaymentActions>(
      order, CommercePaymentTerms{.directUsdt = directUsdt, .eligibility = eligibility}, std::move(seams));
  // The handlers created in here reach `actions_` and `pull_` through `this` when they run, so
  // they need those members only at the time of use.
  build();
  // Registered after build() because the callback fills widgets. Until it has delivered a
  // localisation, refresh() has no texts and returns.
  watcher_.watch(appLocalizationsProvider, [this](const std::shared_ptr<const AppLocalizations>& l10n) {
    l10n_ = l10n;
    refresh();
  });
  // After the first frame, once the page is a route (the shown guard knows it); a page never
  // pushed asks for nothing.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // The page is the context object of the queued call, so Qt drops the call if the page is
        // deleted before it is delivered.
        if (Navigator::of(this) != nullptr) {
          platform::spawn(actions_->_maybeAutoPreparePayment(), QStringLiteral("payment auto checkout"));
        }
      },
      Qt::QueuedConnection);
}

CommercePaymentShellPage::~CommercePaymentShellPage() = default;

// The cards are appended from top to bottom, so the order of the setup calls is the order on
// screen. The start card comes last, and refresh() relies on that.
void CommercePaymentShellPage::build() {
  frame_ = new PlansPageFrame(this);
  QVBoxLayout* layout = column(this, 0);
  layout->addWidget(frame_);

  refreshButton_ = new IconButton(AppIcons::refresh, QString());
  // Button, keyboard shortcut and pull gesture share one PullToRefresh, so there is a single way
  // into _refreshOrder. `pull_` is created further down, but the lambda reads it only when
  // pressed.
  refreshButton_->setAction([this] { pull_->trigger(); });
  setAutomationKey(*refreshButton_, u"payment.refresh");
  frame_->appBar().addAction(refreshButton_);
  // QKeySequence::Refresh stands for the platform's usual refresh keys, so no key is fixed here.
  auto* shortcut = new QShortcut(QKeySequence::Refresh, this);
  connect(shortcut, &QShortcut::activated, this, [this] { pull_->trigger(); });

  ScrollBody& body = frame_->body();
  pull_ = new PullToRefresh(body, [this] { return actions_->_refreshOrder(); });
  setupOrderCard(body);
  setupPaymentCard(body);
  setupStartCard(body);
}

// Creates two cards: the order card, which stays visible, and the unavailable card, which takes
// the place of the payment card.
void CommercePaymentShellPage::setupOrderCard(ScrollBody& body) {
  auto* content = new QWidget;
  QVBoxLayout* col = column(content, 6);
  productName_ = line(*col, AppTextStyle::titleMedium);
  priceLine_ = line(*col, AppTextStyle::bodyLarge);
  orderNoLine_ = line(*col, AppTextStyle::bodyMedium, AppThemeTokens::mutedText());
  // No colour here, as it depends on whether the order is still available; refresh() sets it with
  // each view.
  deadlineLine_ = line(*col, AppTextStyle::bodyMedium);
  statusLine_ = line(*col, AppTextStyle::labelLarge, paymentAccentColour());
  auto* card = new GlassCard(content);
  setAutomationKey(*card, u"payment.order");
  body.addWidget(card);

  auto* unavailable = new QWidget;
  QVBoxLayout* unavailableColumn = column(unavailable);
  unavailableText_ = line(*unavailableColumn, AppTextStyle::bodyMedium, paymentWarningColour());
  unavailableCard_ = new GlassCard(unavailable);
  unavailableCard_->setBorderColour(AppThemeTokens::withOpacity(paymentWarningColour(), 45));
  setAutomationKey(*unavailableCard_, u"payment.unavailable");
  body.addWidget(unavailableCard_);
}

// The lines of each possible body are created together, and refresh() shows those that apply.
// Nothing is created or deleted later, so the member pointers stay valid while the page lives.
void CommercePaymentShellPage::setupPaymentCard(ScrollBody& body) {
  auto* content = new QWidget;
  QVBoxLayout* col = column(content, 10);
  notDirectText_ = line(*col, AppTextStyle::bodyMedium, paymentWarningColour());
  heading_ = line(*col, AppTextStyle::titleMedium);
  providerNote_ = line(*col, AppTextStyle::bodySmall, paymentMutedColour());
  providerSteps_ = line(*col, AppTextStyle::bodyMedium);
  progress_ = new ProgressIndicator;
  col->addWidget(progress_, 0, Qt::AlignHCenter);
  incompleteText_ = line(*col, AppTextStyle::bodyMedium, paymentWarningColour());
  // Appends the details at this point of the column, between the warning line and the rejection
  // line; moving the call moves them on screen.
  setupDetails(*col);
  rejectedText_ = line(*col, AppTextStyle::labelLarge, paymentWarningColour());
  paymentCard_ = new GlassCard(content);
  setAutomationKey(*paymentCard_, u"payment.card");
  body.addWidget(paymentCard_);
}

// The details sit in one widget, so a single setShown hides the instructions, their buttons and
// the hash form together.
void CommercePaymentShellPage::setupDetails(QBoxLayout& outer) {
  details_ = new QWidget;
  QVBoxLayout* col = column(details_, 8);
  intro_ = line(*col, AppTextStyle::bodyMedium);
  qr_ = new PaymentQrPanel(kQrSide);
  setAutomationKey(*qr_, u"payment.qr");
  col->addWidget(qr_, 0, Qt::AlignHCenter);
  payLabel_ = line(*col, AppTextStyle::bodySmall, paymentMutedColour());
  amount_ = line(*col, AppTextStyle::headlineMedium, paymentAccentColour());
  roundedNote_ = line(*col, AppTextStyle::bodySmall, paymentMutedColour());
  amountNote_ = line(*col, AppTextStyle::bodySmall, paymentMutedColour());
  networkLine_ = line(*col, AppTextStyle::bodyMedium);
  networkWarning_ = line(*col, AppTextStyle::bodySmall, paymentWarningColour());
  addressLabel_ = line(*col, AppTextStyle::bodySmall, paymentMutedColour());
  address_ = new SelectableTextBlock;
  address_->useMonospace(14);
  setAutomationKey(*address_, u"payment.address");
  col->addWidget(address_);
  receivedLine_ = line(*col, AppTextStyle::bodyMedium);
  deltaLine_ = line(*col, AppTextStyle::bodyMedium, paymentMutedColour());

  auto* buttons = new QWidget;
  auto* row = new FlowLayout(buttons, FlowLayout::Alignment::start, 8, 8);
  row->setContentsMargins(0, 4, 0, 0);
  // Creates a button without label or action; applyDetails supplies both. It also serves the
  // button that opens the payment page, despite its name.
  const auto copyButton = [&](const char16_t* key, char16_t icon) {
    auto* button = new VariantButton(QString(), "outlined-compact", {}, icon);
    setAutomationKey(*button, key);
    row->addWidget(button);
    return button;
  };
  copyAmount_ = copyButton(u"payment.copyAmount", AppIcons::contentCopy);
  copyAddress_ = copyButton(u"payment.copyAddress", AppIcons::contentCopy);
  openPage_ = copyButton(u"payment.openPage", AppIcons::openInNew);
  col->addWidget(buttons);

  // A widget of its own within the details, because the form can disappear while the instructions
  // around it stay.
  hashForm_ = new QWidget;
  QVBoxLayout* form = column(hashForm_, 8);
  form->setContentsMargins(0, 8, 0, 0);
  hashField_ = new FormTextField(QString(), FormTextFieldOptions{.enterAction = FormEnterAction::submit});
  setAutomationKey(hashField_->input(), u"payment.hashInput");
  form->addWidget(hashField_);
  hashNote_ = line(*form, AppTextStyle::bodySmall, paymentMutedColour());
  submitHash_ = new PrimaryActionButton(QString());
  setAutomationKey(*submitHash_, u"payment.submitHash");
  form->addWidget(submitHash_);
  // One handler for the button and for Enter in the field, so both pass the same checks. The
  // field's text is read when it runs, not when it is bound.
  const auto submit = [this] {
    platform::spawn(actions_->_submitManualPayment(hashField_->text()), QStringLiteral("payment submission"));
  };
  submitHash_->setAction(submit);
  connect(hashField_, &FormTextField::submitted, this, submit);
  col->addWidget(hashForm_);
  outer.addWidget(details_);
}

// Button and progress indicator share the card, and at most one of them is visible. Both go when
// the card is hidden.
void CommercePaymentShellPage::setupStartCard(ScrollBody& body) {
  auto* content = new QWidget;
  QVBoxLayout* col = column(content);
  startButton_ = new PrimaryActionButton(QString());
  // Bound once and never removed while busy: the button is hidden then, and _preparePayment
  // refuses a second start itself.
  startButton_->setAction(
      asyncTapAction([this] { return actions_->_preparePayment(); }, QStringLiteral("payment checkout")));
  setAutomationKey(*startButton_, u"payment.startButton");
  col->addWidget(startButton_);
  startProgress_ = new ProgressIndicator;
  setAutomationKey(*startProgress_, u"payment.startProgress");
  col->addWidget(startProgress_, 0, Qt::AlignHCenter);
  startCard_ = new GlassCard(content);
  setAutomationKey(*startCard_, u"payment.start");
  body.addWidget(startCard_);
}

void CommercePaymentShellPage::refresh() {
  // The localisation is missing until the watcher delivers it, and the actions until the
  // constructor has made them. `startCard_` is the last widget build() creates, so once it is set
  // the others exist too.
  if (!l10n_ || !actions_ || startCard_ == nullptr) return;
  // The whole view is computed anew each time, so no caller has to say what changed. This also
  // lets a passed deadline take effect at the next refresh, whatever caused it.
  view_ = buildCommercePaymentView(actions_->state(), actions_->terms(), actions_->now(), *l10n_);
  frame_->appBar().setTitle(view_.title);
  frame_->appBar().setBackLabel(view_.backLabel);
  refreshButton_->setToolTip(view_.refreshLabel);

  setLine(productName_, view_.productName);
  setLine(priceLine_, view_.priceLine);
  setLine(orderNoLine_, view_.orderNoLine);
  setLine(deadlineLine_, view_.deadlineLine);
  deadlineLine_->setColour(view_.deadlineColour);
  setLine(statusLine_, view_.statusLabel);
  statusLine_->setColour(view_.statusColour);

  setShown(*unavailableCard_, view_.unavailable);
  setLine(unavailableText_, view_.unavailableText);
  // The two cards exclude each other. The start card needs no test of its own here, since an
  // unavailable view leaves its slot hidden.
  setShown(*paymentCard_, !view_.unavailable);

  // For an order that cannot be paid here the note is the only line of the card; the heading and
  // the lines below receive empty texts or are hidden.
  const bool direct = view_.body != PaymentBody::notDirect;
  setLine(notDirectText_, direct ? QString() : view_.notDirectText);
  setLine(heading_, direct ? view_.heading : QString());
  setLine(providerNote_, view_.providerNote);
  setLine(providerSteps_, view_.providerSteps);
  // The waiting body alone shows nothing under the heading; the indicator needs a running request
  // as well.
  setShown(*progress_, view_.body == PaymentBody::waiting && view_.progressShown);
  setLine(incompleteText_, view_.body == PaymentBody::incomplete ? view_.incompleteText : QString());
  setShown(*details_, view_.body == PaymentBody::details);
  // In the other bodies `details` holds only defaults. Applying them would be wasted work, as the
  // widget is hidden anyway.
  if (view_.body == PaymentBody::details) applyDetails(view_.details);
  setLine(rejectedText_, view_.rejectedText);

  // `empty` and `hidden` both take the card away; they differ only in the view.
  setShown(*startCard_, view_.start == StartPaymentSlot::button || view_.start == StartPaymentSlot::progress);
  startButton_->setLabel(view_.startLabel);
  setShown(*startButton_, view_.start == StartPaymentSlot::button);
  setShown(*startProgress_, view_.start == StartPaymentSlot::progress);
}

// Runs on each refresh with details on show, so the buttons are bound again each time to the
// current texts and addresses.
void CommercePaymentShellPage::applyDetails(const PaymentDetailsView& d) {
  setLine(intro_, d.intro);
  qr_->setContent(d.qrPayload, d.qrCaption);
  setLine(payLabel_, d.payLabel);
  setLine(amount_, d.amount);
  setLine(roundedNote_, d.roundedNote);
  setLine(amountNote_, d.amountNote);
  setLine(networkLine_, d.networkLine);
  setLine(networkWarning_, d.networkWarning);
  setLine(addressLabel_, d.addressLabel);
  address_->setText(d.address);
  setShown(*address_, !d.address.isEmpty());
  setLine(receivedLine_, d.receivedLine);
  setLine(deltaLine_, d.deltaLine);

  // `d` is referenced only during this call. The action gets its own copies of value and message,
  // because it stays on the button after the call and the next refresh overwrites `view_`.
  const auto bindCopy = [this, &d](VariantButton* button, const PaymentCopyButtonView& copy) {
    button->setLabel(copy.label);
    setShown(*button, copy.shown);
    if (d.buttonsEnabled) {
      button->setAction(
          [this, value = copy.value, message = copy.copiedMessage] { actions_->_copyToClipboard(value, message); });
    } else {
      // While a request runs the former action is removed, so a press cannot use the previous
      // value.
      button->setAction({});
    }
  };
  bindCopy(copyAmount_, d.copyAmount);
  bindCopy(copyAddress_, d.copyAddress);
  openPage_->setLabel(d.openPageLabel);
  setShown(*openPage_, d.openPageShown);
  // The address is copied into the action, and _openPaymentPage takes it by value, so rebinding
  // the button during a wait does not pull it away from a running call.
  if (d.buttonsEnabled && d.openPageShown) {
    openPage_->setAction(asyncTapAction([this, url = d.openPageUrl] { return actions_->_openPaymentPage(url); },
                                        QStringLiteral("payment page")));
  } else {
    openPage_->setAction({});
  }

  // Label and hint are rewritten but the field's text is not, so a half-typed hash survives a
  // refresh or a language change.
  setShown(*hashForm_, d.hashFormShown);
  hashField_->setLabel(d.hashLabel);
  hashField_->input().setPlaceholderText(d.hashHint);
  setLine(hashNote_, d.hashNote);
  submitHash_->setLabel(d.submitLabel);
  // Follows the shared busy state, so the button also shows busy during an order refresh, not only
  // during its own submission.
  submitHash_->setBusy(d.submitBusy);
}

}  // namespace brisvale
