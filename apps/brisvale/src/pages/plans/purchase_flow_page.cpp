/*
 * Shows the purchase wizard as one column of widgets that is built once and then only filled,
 * shown or hidden. Everything on screen follows from the actions' state, the shared plan list, the
 * catalogue and the localisation. A change in one of these ends in refresh(), which computes a new
 * PurchaseFlowView and applies it to the widgets. Taps on cards and regions go the other way, into
 * PurchaseFlowActions, which reaches navigation, the timer and the account through the seams set
 * in the constructor.
 */
#include "pages/plans/purchase_flow_page.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "controllers/auth_actions.h"
#include "l10n/app_locale_provider.h"
#include "pages/plans/dedicated_scoped_region_panel.h"
#include "pages/plans/plan_cards.h"
#include "pages/plans/plans_page_frame.h"
#include "pages/plans/plans_screen_sources.h"
#include "pages/plans/purchase_flow_pages.h"
#include "pages/plans/purchase_labels.h"
#include "pages/plans/summary_rows.h"
#include "platform/async/spawn.h"
#include "platform/state/provider_container.h"
#include "providers/account_providers.h"
#include "providers/dedicated_catalog_provider.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/automation_key.h"
#include "widgets/elided_label.h"
#include "widgets/glass_card.h"
#include "widgets/gradient_scaffold.h"
#include "widgets/plain_label.h"
#include "widgets/progress_indicator.h"
#include "widgets/scroll_body.h"
#include "widgets/shown_guard.h"
#include "widgets/visibility.h"

namespace brisvale {

namespace {

QFont emojiFont(int pixelSize) {
  QFont font;
  font.setFamilies({QStringLiteral("Noto Color Emoji"), QStringLiteral("Segoe UI Emoji")});
  font.setPixelSize(pixelSize);
  return font;
}

GlassCard* textCard(ElidedLabel* text) { return new GlassCard(text, QMargins(16, 14, 16, 14)); }

}  // namespace

// The order matters: the seams are complete before the actions take them, the widgets exist before
// a watcher can call refresh(), and the actions start last, when state changes can already be
// shown.
PurchaseFlowPage::PurchaseFlowPage(platform::ProviderContainer& container, PurchaseFlowArgs args, QWidget* parent)
    : QWidget(parent), container_(container), watcher_(container) {
  setObjectName(QStringLiteral("purchaseFlowPage"));
  PurchaseFlowActions::Seams seams;
  seams.screen = pageScreenSeams(this, [this] { refresh(); });
  seams.makeStore = container.read(plansStoreFactoryProvider);
  seams.openConfirmation = [this](QList<DedicatedOrder> orders, PurchaseFlowContext context,
                                  QList<DedicatedTeam> teams) -> QCoro::Task<PurchaseRouteResult> {
    // The page factory lives in this coroutine's frame, so the reference passed on stays valid
    // until the awaited confirmation completes.
    ContainerPurchaseFlowPages pages(container_);
    co_return co_await pushFlowOrderConfirmation(this, pages, std::move(orders), std::move(context), std::move(teams));
  };
  seams.close = [this](PurchaseRouteResult result) {
    if (Navigator* navigator = Navigator::of(this)) {
      // Names this page's own route rather than whichever is on top. None is sent as an invalid
      // QVariant, which pushRoute reads back as none; true arrives as true.
      navigator->removeRoute(navigator->routeOf(this), result ? QVariant(*result) : QVariant());
    }
  };
  seams.refreshAccount = [&container] { container.read(authActionsProvider)->refresh(); };
  // A zero timer runs the function on a later turn of the event loop. With the page as its context
  // object, the call is dropped if the page is destroyed first.
  seams.afterFrame = [this](std::function<void()> run) { QTimer::singleShot(0, this, std::move(run)); };
  actions_ = std::make_unique<PurchaseFlowActions>(std::move(args), std::move(seams));
  build();
  watcher_.watch(appLocalizationsProvider, [this](const std::shared_ptr<const AppLocalizations>& l10n) {
    l10n_ = l10n;
    refresh();
  });
  watcher_.watch(plansScreenSourcesProvider, [this](const PlansScreenSources& sources) {
    const platform::AsyncValue<QList<PlanInfo>>& plans = sources.plans;
    // The value is tested before the error, so a list that is present is shown even if an error is
    // reported with it. Without a value the plans are emptied and only the phase tells failure
    // from loading.
    if (plans.hasValue()) {
      shared_ = {SharedPlanList::Phase::ready, *plans.valueOrNull()};
    } else {
      shared_ = {plans.hasError() ? SharedPlanList::Phase::failed : SharedPlanList::Phase::loading, {}};
    }
    refresh();
  });
  watcher_.watch(dedicatedCatalogProvider,
                 [this](const platform::AsyncValue<CachedLoadState<DedicatedCatalog>>& catalog) {
                   // Loading and failure look the same here: without a value the empty fallback
                   // stands in, so the view can be built at any time.
                   catalog_ = catalog.hasValue() ? catalog.valueOrNull()->data() : DedicatedCatalog::fallbackEmpty();
                   refresh();
                 });
  actions_->start();
}

PurchaseFlowPage::~PurchaseFlowPage() = default;

void PurchaseFlowPage::handleBack() { actions_->handleBack(); }

// The order of the addWidget calls is the order on the page. The body widgets all sit in the
// column together, and refresh() picks which of them is visible.
void PurchaseFlowPage::build() {
  frame_ = new PlansPageFrame(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame_);
  ScrollBody& body = frame_->body();

  auto* region = new QWidget;
  auto* halves = new QHBoxLayout(region);
  halves->setContentsMargins(0, 0, 0, 0);
  halves->setSpacing(12);
  auto* locationHalf = new QHBoxLayout;
  locationHalf->setSpacing(6);
  regionFlag_ = new PlainLabel(region);
  regionFlag_->setFont(emojiFont(18));
  setAutomationKey(*regionFlag_, u"purchaseRegion.flag");
  regionLocation_ = new ElidedLabel(QString(), AppTextStyle::bodyMedium, region);
  regionLocation_->setMaxLines(2);
  setAutomationKey(*regionLocation_, u"purchaseRegion.location");
  // Aligned to the top so the flag stays beside the first line when the location wraps to two.
  locationHalf->addWidget(regionFlag_, 0, Qt::AlignTop);
  locationHalf->addWidget(regionLocation_, 1);
  regionType_ = new ElidedLabel(QString(), AppTextStyle::bodyMedium, region);
  regionType_->setMaxLines(2);
  setAutomationKey(*regionType_, u"purchaseRegion.type");
  // Equal stretch factors give the location and the type the same share of the width.
  halves->addLayout(locationHalf, 1);
  halves->addWidget(regionType_, 1);
  regionCard_ = new GlassCard(region, QMargins(16, 14, 16, 14));
  body.addWidget(regionCard_);

  summaryRows_ = new SummaryRows;
  summaryCard_ = new GlassCard(summaryRows_, purchaseSummaryCardPadding());
  body.addWidget(summaryCard_);

  auto* hint = new QWidget;
  auto* hintColumn = new QVBoxLayout(hint);
  hintColumn->setContentsMargins(0, 0, 0, 0);
  hintColumn->setSpacing(10);
  hint_ = new ElidedLabel(QString(), AppTextStyle::bodyMedium, hint);
  hint_->setColour(AppThemeTokens::mutedText());
  setAutomationKey(*hint_, u"purchaseFlow.hint");
  hintBusy_ = new ProgressIndicator(hint, 20);
  hintColumn->addWidget(hint_);
  hintColumn->addWidget(hintBusy_, 0, Qt::AlignLeft);
  hintCard_ = new GlassCard(hint, QMargins(16, 14, 16, 14));
  body.addWidget(hintCard_);

  loading_ = new ProgressIndicator;
  setAutomationKey(*loading_, u"purchaseFlow.loading");
  body.addWidget(loading_, 0, Qt::AlignHCenter);
  message_ = new ElidedLabel(QString(), AppTextStyle::bodyMedium);
  message_->setMaxLines(6);
  setAutomationKey(*message_, u"purchaseFlow.message");
  messageCard_ = textCard(message_);
  body.addWidget(messageCard_);
  grid_ = new CompactPlanGrid(false);
  body.addWidget(grid_);
  // An empty holder that keeps the region panel's place in the column; the panel itself is made in
  // refresh(), when the region step is first shown.
  regionHost_ = new QWidget;
  auto* regionLayout = new QVBoxLayout(regionHost_);
  regionLayout->setContentsMargins(0, 0, 0, 0);
  body.addWidget(regionHost_);
  // The stretch takes the spare height, so the cards stay together at the top of a tall window.
  body.contentLayout().addStretch(1);
  connect(frame_, &PlansPageFrame::wideChanged, this, [this](bool wide) { grid_->setWideWindow(wide); });
}

// Recomputes the whole view and applies it, so callers need not say what changed. Calls that come
// before the localisation or the actions exist do nothing; a later call catches up because it
// reads the stored inputs afresh.
void PurchaseFlowPage::refresh() {
  if (!l10n_ || !actions_) return;
  const PurchaseFlowState& state = actions_->state();
  // Kept in a member because the grid's tap callback looks its items up here, after this call has
  // returned.
  view_ = buildPurchaseFlowView(state, shared_, catalog_, *l10n_);
  frame_->appBar().setTitle(view_.title);
  frame_->appBar().setBackLabel(zhOrEn(*l10n_, QStringLiteral("返回"), QStringLiteral("Back")));

  setShown(*regionCard_, view_.region.has_value());
  if (view_.region) {
    setShown(*regionFlag_, view_.region->flag.has_value());
    regionFlag_->setText(view_.region->flag.value_or(QString()));
    regionLocation_->setText(view_.region->location);
    regionType_->setText(view_.region->type);
    regionType_->setColour(view_.region->typeInAccent ? AppThemeTokens::accent() : AppThemeTokens::text());
  }
  setShown(*summaryCard_, !view_.summary.isEmpty());
  QList<SummaryRows::Row> rows;
  for (const PurchaseSummaryLine& line : view_.summary)
    rows.append({line.key, line.label, line.value, line.emphasised});
  // Set even when empty, so rows of an earlier choice do not linger in the hidden card.
  summaryRows_->setRows(rows);
  setShown(*hintCard_, view_.hint.has_value());
  hint_->setText(view_.hint.value_or(QString()));
  setShown(*hintBusy_, view_.hintBusy);

  // At most one body widget is visible, since each is tied to different values of the same enum.
  // With PurchaseFlowBody::none all of them are hidden and the hint card stands alone.
  setShown(*loading_, view_.body == PurchaseFlowBody::loading);
  setShown(*messageCard_, view_.body == PurchaseFlowBody::message);
  message_->setText(view_.bodyText);
  const bool grid = view_.body == PurchaseFlowBody::sharedPlans || view_.body == PurchaseFlowBody::dedicatedPlans;
  setShown(*grid_, grid);
  if (grid) {
    // The current width is read here as well, because the signal connected in build() only reports
    // changes.
    grid_->setWideWindow(frame_->isWide());
    // The index is resolved against the view at the time of the tap, not the one the cards were
    // made from. That is why the body kind and the range are checked again: index 3 with three
    // items left is ignored.
    grid_->setCards(view_.cards, [this, shown = ShownGuard(this)](int index) {
      if (!shown) return;
      if (view_.body == PurchaseFlowBody::sharedPlans && index >= 0 && index < view_.sharedItems.size()) {
        actions_->selectPublicPlan(view_.sharedItems[index]);
      } else if (view_.body == PurchaseFlowBody::dedicatedPlans && index >= 0 && index < view_.dedicatedItems.size()) {
        actions_->selectDedicatedProduct(view_.dedicatedItems[index]);
      }
    });
  }
  const bool regionStep = view_.body == PurchaseFlowBody::regionPanel;
  setShown(*regionHost_, regionStep);
  if (regionStep) {
    DedicatedScopedRegionPanel::Fields fields;
    fields.kind = state.args.kind();
    fields.selectedRegionCode = state.args.regionCode();
    fields.initialScope = state.args.regionScope();
    fields.onRegionSelected = [this, shown = ShownGuard(this)](const QString& code, DedicatedRegionGroup group) {
      if (shown) actions_->selectRegion(code, group);
    };
    // Shown again after another step: a new panel, as on its first showing (tab, expansion).
    if (regionPanel_ != nullptr && !regionStepShown_) {
      // deleteLater() destroys the panel only once control is back in the event loop, so it is
      // first taken out of the layout and hidden; otherwise the old and new panels would share the
      // host for a moment. Clearing the pointer makes the next branch build the new one.
      regionHost_->layout()->removeWidget(regionPanel_);
      regionPanel_->hide();
      regionPanel_->deleteLater();
      regionPanel_ = nullptr;
    }
    if (regionPanel_ == nullptr) {
      regionPanel_ = new DedicatedScopedRegionPanel(container_, std::move(fields), regionHost_);
      regionHost_->layout()->addWidget(regionPanel_);
    } else {
      // Still on the region step: the same panel is kept and only given the new fields, so a
      // refresh does not replace it under the user.
      regionPanel_->setFields(std::move(fields));
    }
  }
  // Written last, as the test above needs the value from the previous refresh. Going region,
  // plans, region: the plans refresh stores false, so the return finds an old panel with false and
  // replaces it; a second refresh on the region step finds true and keeps it.
  regionStepShown_ = regionStep;
}

}  // namespace brisvale
