/*
 * Builds the three-tab locations page and binds its dedicated tabs to LocationsActions. Region
 * choices and plan requests are spawned as coroutines on the actions, which call back through the
 * environment overrides here: selectionChanged redraws, openRegionFirstPurchase awaits the
 * purchase flow. A line picked in the shared tab ends the page's route instead. Language and
 * catalogue arrive through the watcher, are kept in l10n_ and catalog_, and lead to refresh, which
 * rewrites texts and views from that stored state.
 */
#include "pages/locations/locations_page.h"

#include <QStackedWidget>
#include <QVBoxLayout>

#include "l10n/app_locale_provider.h"
#include "models/purchase_flow_args.h"
#include "pages/locations/dedicated_locations_tab.h"
#include "pages/locations/shared_connection_picker_body.h"
#include "pages/plans/dedicated_region_picker.h"
#include "pages/plans/purchase_flow_navigation.h"
#include "pages/plans/purchase_flow_pages.h"
#include "platform/async/spawn.h"
#include "platform/state/provider_container.h"
#include "providers/dedicated_catalog_provider.h"
#include "widgets/gradient_scaffold.h"
#include "widgets/navigator.h"
#include "widgets/scope_tab_bar.h"
#include "widgets/scroll_body.h"
#include "widgets/shown_guard.h"

namespace brisvale {

namespace {

// These indices must match both the order of the ScopeTabBar entries and the order in which the
// bodies are added to the stack, since the bar's index is passed straight to the stack.
constexpr int kSharedTab = 0;
constexpr int kPersonalTab = 1;
constexpr int kTeamTab = 2;

LinePickerInput pickerInputOf(const LocationsPageArgs& args) {
  return LinePickerInput{args.loadState.result(), args.selectedNode, args.connectedNodeId, args.connected,
                         args.showOperatorTabs};
}

int tabIndexOf(LocationPageType type) {
  switch (type) {
    case LocationPageType::personal:
      return kPersonalTab;
    case LocationPageType::team:
      return kTeamTab;
    case LocationPageType::shared:
      break;
  }
  return kSharedTab;
}

QWidget* scrolling(QWidget* content) {
  auto* body = new ScrollBody;
  body->addWidget(content);
  return body;
}

}  // namespace

// The half-built page is handed to actions_, whose constructor only stores the reference and calls
// nothing on it.
LocationsPage::LocationsPage(platform::ProviderContainer& container, const LocationsPageArgs& args, QWidget* parent)
    : QWidget(parent),
      container_(container),
      actions_(*this),
      l10n_(container.read(appLocalizationsProvider)),
      appBar_(new AppBar),
      watcher_(container) {
  setObjectName(QStringLiteral("locationsPage"));
  const int first = tabIndexOf(args.pageType);
  // The labels start empty because refresh fills them in, at first as after a language change; the
  // keys stay the same in every language.
  tabs_ = new ScopeTabBar({{QString(), QStringLiteral("locations-tab-shared")},
                           {QString(), QStringLiteral("locations-tab-personal")},
                           {QString(), QStringLiteral("locations-tab-team")}},
                          first);

  picker_ =
      new SharedConnectionPickerBody(pickerInputOf(args), l10n_, [this](const NodeInfo& node) { finishWith(node); });
  // Each tab's callbacks carry its own purchase kind, while all of them work on the one selection
  // inside actions_.
  const auto actionsFor = [this](PurchaseProductKind kind) {
    return DedicatedLocationsTab::Actions{
        [this, kind](const QString& code, DedicatedRegionGroup group) {
          platform::spawn(actions_.regionSelected(code, kind, group), QStringLiteral("locations: region"));
        },
        [this, kind](DedicatedRegionGroup group) { actions_.scopeChanged(kind, group); },
        [this, kind] { platform::spawn(actions_.viewPlans(kind), QStringLiteral("locations: view plans")); }};
  };
  personal_ = new DedicatedLocationsTab(container, PurchaseProductKind::personal, actions_.selection(),
                                        actionsFor(PurchaseProductKind::personal));
  team_ = new DedicatedLocationsTab(container, PurchaseProductKind::team, actions_.selection(),
                                    actionsFor(PurchaseProductKind::team));

  bodies_ = new QStackedWidget;
  // The picker goes in without a scroll wrapper because its lists scroll by themselves; the
  // dedicated tabs need one.
  bodies_->addWidget(picker_);
  bodies_->addWidget(scrolling(personal_));
  bodies_->addWidget(scrolling(team_));
  bodies_->setCurrentIndex(first);
  connect(tabs_, &ScopeTabBar::currentIndexChanged, bodies_, &QStackedWidget::setCurrentIndex);

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  column->addWidget(tabs_);
  column->addWidget(bodies_, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new GradientScaffold(appBar_, body, QMargins(20, 20, 20, 20)));

  watcher_.watch(appLocalizationsProvider, [this](const std::shared_ptr<const AppLocalizations>& l10n) {
    l10n_ = l10n;
    // The picker keeps its own texts, which refresh does not touch, so it gets the new language
    // separately.
    picker_->setLocalizations(l10n);
    refresh();
  });
  watcher_.watch(dedicatedCatalogProvider,
                 [this](const platform::AsyncValue<CachedLoadState<DedicatedCatalog>>& value) {
                   // Without a value, for instance before the first load, nullopt is passed on and
                   // resolveCatalogForRegions decides which catalogue the tabs show.
                   const CachedLoadState<DedicatedCatalog>* state = value.valueOrNull();
                   catalog_ = resolveCatalogForRegions(state != nullptr ? std::optional(*state) : std::nullopt);
                   refresh();
                 });
}

LocationsPage::~LocationsPage() = default;

int LocationsPage::currentTab() const { return tabs_->currentIndex(); }

DedicatedLocationsTab& LocationsPage::dedicatedTab(PurchaseProductKind kind) const {
  return kind == PurchaseProductKind::team ? *team_ : *personal_;
}

// Needs l10n_ and all child widgets in place. It rebuilds both dedicated tabs, not just the
// visible one, because a region chosen in one also shows in the other.
void LocationsPage::refresh() {
  appBar_->setTitle(locationsTitle(*l10n_));
  appBar_->setBackLabel(zhOrEn(*l10n_, QStringLiteral("返回"), QStringLiteral("Back")));
  tabs_->setLabels(locationsTabLabels(*l10n_));
  const LocationsSelection& selection = actions_.selection();
  for (DedicatedLocationsTab* tab : {personal_, team_}) {
    tab->setView(dedicatedTabViewFor(*l10n_, tab->kind(), selection, catalog_), selection);
  }
}

bool LocationsPage::isShown() const { return ShownGuard(this).isShown(); }

// Reads the provider at the moment of the call instead of using catalog_, which holds the outcome
// of resolveCatalogForRegions for display.
DedicatedCatalog LocationsPage::currentCatalog() const {
  const auto value = container_.read(dedicatedCatalogProvider);
  if (const CachedLoadState<DedicatedCatalog>* state = value.valueOrNull()) return state->data();
  return DedicatedCatalog::fallbackEmpty();
}

QCoro::Task<void> LocationsPage::openRegionFirstPurchase(PurchaseProductKind kind, std::optional<QString> regionCode,
                                                         DedicatedRegionGroup group) {
  // A local of this coroutine, so it lives in the frame until the awaited flow has completed.
  ContainerPurchaseFlowPages pages(container_);
  QCoro::Task<PurchaseRouteResult> opened =
      brisvale::openRegionFirstPurchase(this, pages, kind, std::move(regionCode), group);
  co_await std::move(opened);
}

void LocationsPage::finishWith(const NodeInfo& node) {
  // By identity: when this page is no route any more nothing is popped.
  if (Navigator* navigator = Navigator::of(this)) navigator->removeRoute(this, QVariant::fromValue(node));
}

}  // namespace brisvale
