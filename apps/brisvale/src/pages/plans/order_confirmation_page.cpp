/*
 * Shows the order confirmation and ties its button to OrderConfirmationActions. The constructor
 * wires the seams, creates the actions, builds the widgets once and then watches the language, the
 * user and the catalogue. Each watcher stores its value and calls refresh(), as does the callback
 * handed to the actions. refresh() builds a fresh view from the stored values and the actions'
 * state and copies it into the widgets, so no widget holds state that the next redraw needs.
 */
#include "pages/plans/order_confirmation_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "l10n/app_locale_provider.h"
#include "pages/plans/plans_page_frame.h"
#include "pages/plans/purchase_labels.h"
#include "platform/state/provider_container.h"
#include "providers/account_notifiers.h"
#include "providers/dedicated_catalog_provider.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/automation_key.h"
#include "widgets/divider.h"
#include "widgets/elided_label.h"
#include "widgets/glass_card.h"
#include "widgets/gradient_scaffold.h"
#include "widgets/navigator.h"
#include "widgets/plain_label.h"
#include "widgets/primary_action_button.h"
#include "widgets/scroll_body.h"
#include "widgets/visibility.h"

namespace brisvale {

namespace {

// A rounded pill in the accent around a label of at most two lines.
class AccentPill final : public QWidget {
 public:
  // label is reparented to the pill, so the caller can create it without a parent. The Maximum
  // policy keeps the pill from growing wider than its text needs.
  explicit AccentPill(ElidedLabel* label, QWidget* parent = nullptr) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 3, 10, 3);
    label->setParent(this);
    layout->addWidget(label);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-pixel outline on whole pixels and inside the widget. A
    // widget 24 high gives a box of 23 and a radius of 11.5; one 40 high gives 39, and 19.5 is
    // capped at 14.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = std::min<qreal>(box.height() / 2, 14);
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    painter.fillPath(shape, AppThemeTokens::withOpacity(AppThemeTokens::accent(), 14));
    painter.setPen(QPen(AppThemeTokens::withOpacity(AppThemeTokens::accent(), 50), 1));
    painter.drawPath(shape);
  }
};

QFont emojiFont(int pixelSize) {
  QFont font;
  font.setFamilies({QStringLiteral("Noto Color Emoji"), QStringLiteral("Segoe UI Emoji")});
  font.setPixelSize(pixelSize);
  return font;
}

}  // namespace

OrderConfirmationPage::OrderConfirmationPage(platform::ProviderContainer& container, PurchaseFlowContext context,
                                             QList<DedicatedTeam> teams, QWidget* parent)
    : QWidget(parent), container_(container), watcher_(container) {
  setObjectName(QStringLiteral("orderConfirmationPage"));
  OrderConfirmationActions::Seams seams;
  seams.screen = pageScreenSeams(this, [this] { refresh(); });
  seams.makeStore = container.read(plansStoreFactoryProvider);
  seams.chooseTeam = [this](QList<DedicatedTeam> offered) {
    return showDedicatedTeamSelectionDialog(this, std::move(offered));
  };
  seams.close = [this](bool result) {
    // Removes the route that holds this page, not simply the top one, and passes result along with
    // it. Without a navigator nothing happens.
    if (Navigator* navigator = Navigator::of(this)) navigator->removeRoute(navigator->routeOf(this), result);
  };
  actions_ = std::make_unique<OrderConfirmationActions>(std::move(context), std::move(teams), std::move(seams));
  // refresh() uses both actions_ and the widgets, so they have to exist before the first watch can
  // call it.
  build();
  watcher_.watch(appLocalizationsProvider, [this](const std::shared_ptr<const AppLocalizations>& l10n) {
    l10n_ = l10n;
    refresh();
  });
  watcher_.watch(currentUserProvider, [this](const platform::AsyncValue<CachedLoadState<UserInfo>>& user) {
    // With no value, user_ is cleared and the account row falls back to the dash.
    user_ = user.hasValue() ? std::optional<UserInfo>(user.value().data()) : std::nullopt;
    refresh();
  });
  watcher_.watch(
      dedicatedCatalogProvider, [this](const platform::AsyncValue<CachedLoadState<DedicatedCatalog>>& catalog) {
        // The value is held in catalog_, so refresh() can pass a pointer to it; without a value
        // that pointer is null.
        catalog_ = catalog.hasValue() ? std::optional<DedicatedCatalog>(catalog.value().data()) : std::nullopt;
        refresh();
      });
}

OrderConfirmationPage::~OrderConfirmationPage() = default;

void OrderConfirmationPage::build() {
  frame_ = new PlansPageFrame(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame_);

  auto* hero = new QWidget;
  auto* heroColumn = new QVBoxLayout(hero);
  heroColumn->setContentsMargins(0, 0, 0, 0);
  heroColumn->setSpacing(6);
  region_ = new ElidedLabel(QString(), AppTextStyle::headlineMedium, hero);
  setAutomationKey(*region_, u"orderConfirmation.region");
  region_->setMaxLines(2);
  scopeRow_ = new QWidget(hero);
  auto* scopeLayout = new QHBoxLayout(scopeRow_);
  scopeLayout->setContentsMargins(0, 0, 0, 4);
  scopeLayout->setSpacing(8);
  flag_ = new PlainLabel(scopeRow_);
  flag_->setFont(emojiFont(20));
  setAutomationKey(*flag_, u"orderConfirmation.flag");
  auto* pillText = new ElidedLabel(QString(), AppTextStyle::labelLarge);
  pillText->setColour(AppThemeTokens::accent());
  pillText->setMaxLines(2);
  // scopePill_ is the text inside the pill, not the pill itself. refresh() therefore hides
  // scopeRow_, which takes the pill and the flag with it.
  scopePill_ = pillText;
  setAutomationKey(*scopePill_, u"orderConfirmation.scope");
  scopeLayout->addWidget(flag_, 0, Qt::AlignVCenter);
  scopeLayout->addWidget(new AccentPill(pillText, scopeRow_), 0, Qt::AlignVCenter);
  scopeLayout->addStretch(1);
  price_ = new ElidedLabel(QString(), AppTextStyle::headlineMedium, hero);
  setAutomationKey(*price_, u"orderConfirmation.price");
  price_->setColour(AppThemeTokens::accent());
  period_ = new ElidedLabel(QString(), AppTextStyle::bodySmall, hero);
  setAutomationKey(*period_, u"orderConfirmation.period");
  heroColumn->addWidget(region_);
  heroColumn->addWidget(scopeRow_);
  heroColumn->addWidget(price_);
  heroColumn->addWidget(period_);
  frame_->body().addWidget(new GlassCard(hero, purchaseSummaryCardPadding()));

  auto* details = new QWidget;
  auto* detailsColumn = new QVBoxLayout(details);
  detailsColumn->setContentsMargins(0, 0, 0, 0);
  detailsColumn->setSpacing(10);
  // One row for each entry of OrderConfirmationView::rows; the two counts must stay equal. The
  // dividers stand between rows, so five rows get four.
  for (int i = 0; i < 5; ++i) {
    if (i > 0) detailsColumn->addWidget(new Divider(0));
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* label = new ElidedLabel(QString(), AppTextStyle::bodyMedium, details);
    label->setColour(AppThemeTokens::mutedText());
    auto* value = new ElidedLabel(QString(), AppTextStyle::bodyMedium, details);
    value->setAlignment(Qt::AlignRight);
    value->setMaxLines(3);
    // The stretch factors share the row 2 to 3: about 120 and 180 of 300 pixels left after the
    // spacing.
    row->addWidget(label, 2);
    row->addWidget(value, 3);
    detailsColumn->addLayout(row);
    rowLabels_.append(label);
    rowValues_.append(value);
  }
  frame_->body().addWidget(new GlassCard(details, QMargins(16, 14, 16, 14)));

  button_ = new PrimaryActionButton(QString());
  setAutomationKey(*button_, u"orderConfirmation.confirm");
  frame_->body().addWidget(button_);
}

void OrderConfirmationPage::refresh() {
  // The language is the one watched value without a fallback, so nothing is drawn until it has
  // arrived.
  if (!l10n_) return;
  view_ = buildOrderConfirmationView(actions_->context(), user_, catalog_ ? &*catalog_ : nullptr, *l10n_,
                                     actions_->isSubmitting(), actions_->createdOrderId());
  frame_->appBar().setTitle(view_.title);
  frame_->appBar().setBackLabel(zhOrEn(*l10n_, QStringLiteral("返回"), QStringLiteral("Back")));
  setShown(*region_, view_.regionLabel.has_value());
  region_->setText(view_.regionLabel.value_or(QString()));
  setShown(*scopeRow_, view_.scopeLabel.has_value());
  setShown(*flag_, view_.flag.has_value());
  flag_->setText(view_.flag.value_or(QString()));
  scopePill_->setText(view_.scopeLabel.value_or(QString()));
  price_->setText(view_.price);
  period_->setText(view_.period);
  // Bounded by both lists, so a difference in length reads past neither the view nor the widgets.
  for (qsizetype i = 0; i < view_.rows.size() && i < rowLabels_.size(); ++i) {
    rowLabels_[i]->setText(view_.rows[i].label);
    rowValues_[i]->setText(view_.rows[i].value);
    setAutomationKey(*rowValues_[i], view_.rows[i].key);
  }
  button_->setLabel(view_.buttonLabel);
  // A busy view gets an empty action, so taps do nothing; confirm() has its own test as well, for
  // a press that comes before the redraw.
  button_->setAction(
      view_.busy ? TapAction()
                 : asyncTapAction([this] { return actions_->confirm(); }, QStringLiteral("order confirmation")));
  button_->setBusy(view_.busy);
}

}  // namespace brisvale
