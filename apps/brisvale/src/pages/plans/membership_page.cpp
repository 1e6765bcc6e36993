/*
 * Shows the plans screen: the membership status, a hint with two links, the shared plans, and the
 * personal and team dedicated plans. Watched providers deliver the locale, the membership and the
 * plans, while the dedicated state is held by actions_. Each change ends in refresh(), which
 * builds a new view_ from all of them and writes it into widgets that build() created once. Taps
 * go the other way, into actions_, which reaches the providers and the navigator through the seams
 * set up in the constructor. The widgets and actions_ must therefore exist before the watches
 * start.
 */
#include "pages/plans/membership_page.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "controllers/auth_actions.h"
#include "l10n/app_locale_provider.h"
#include "pages/plans/membership_entitlement_status_card.h"
#include "pages/plans/plan_cards.h"
#include "pages/plans/plans_page_frame.h"
#include "pages/plans/plans_screen_sources.h"
#include "pages/plans/purchase_flow_pages.h"
#include "platform/async/scheduler.h"
#include "platform/async/spawn.h"
#include "platform/state/provider_container.h"
#include "providers/account_notifiers.h"
#include "providers/account_providers.h"
#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/automation_key.h"
#include "widgets/elided_label.h"
#include "widgets/empty_state_card.h"
#include "widgets/glass_card.h"
#include "widgets/gradient_scaffold.h"
#include "widgets/indeterminate_progress_bar.h"
#include "widgets/navigator.h"
#include "widgets/progress_indicator.h"
#include "widgets/scroll_body.h"
#include "widgets/shown_guard.h"
#include "widgets/status_cards.h"
#include "widgets/variant_button.h"
#include "widgets/visibility.h"

namespace brisvale {

namespace {

// A value is tested before an error, so a state that carries both is shown as ready. With neither,
// the area keeps its default phase.
template <typename T>
AreaValue<T> areaOf(const platform::AsyncValue<T>& value) {
  AreaValue<T> area;
  if (value.hasValue()) {
    area.phase = AreaPhase::ready;
    area.value = *value.valueOrNull();
  } else if (value.hasError()) {
    area.phase = AreaPhase::failed;
    area.errorText = value.errorText();
  }
  return area;
}

}  // namespace

MembershipPage::MembershipPage(platform::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), watcher_(container) {
  setObjectName(QStringLiteral("membershipPage"));
  MembershipPageActions::Seams seams;
  // Lets the actions have the screen redrawn when their own state, such as the dedicated area,
  // changes.
  seams.screen = pageScreenSeams(this, [this] { refresh(); });
  seams.makeStore = container.read(plansStoreFactoryProvider);
  // The capture refers to the container itself, not to the constructor's parameter, so it stays
  // usable after the constructor returns for as long as the container lives.
  seams.refreshAccount = [&container] { container.read(authActionsProvider)->refresh(); };
  seams.refreshMembership = [&container] {
    platform::spawn(container.notifier(membershipInfoProvider).refresh(), "membership retry");
  };
  seams.reloadSharedPlans = [&container] { container.invalidate(planListProvider); };
  seams.invalidateInstances = [&container] { container.invalidate(dedicatedInstancesProvider); };
  seams.nodesLoadState = [&container]() -> QCoro::Task<NodesLoadState> { return container.future(nodesLoadProvider); };
  seams.openLocations = [this](LocationsPageArgs args) {
    // Looked up at the time of the tap, since the page may not be inside a navigator when it is
    // constructed. Without one, the tap does nothing.
    if (Navigator* navigator = Navigator::of(this)) {
      navigator->pushWithoutResult(container_.read(pageFactoriesProvider).locationsPage(container_, args));
    }
  };
  seams.openOrders = [this] {
    if (Navigator* navigator = Navigator::of(this)) {
      navigator->pushWithoutResult(container_.read(pageFactoriesProvider).ordersPage(container_));
    }
  };
  // The arguments are taken by value so that they live in the coroutine's frame across the wait.
  // After the wait only the local result is used, not the page.
  seams.pushConfirmation = [this](PurchaseFlowContext context,
                                  QList<DedicatedTeam> teams) -> QCoro::Task<PurchaseRouteResult> {
    Navigator* navigator = Navigator::of(this);
    if (navigator == nullptr) co_return std::nullopt;
    QWidget* page = container_.read(pageFactoriesProvider).orderConfirmationPage(container_, context, teams);
    QCoro::Task<QVariant> pushing = navigator->push(page);
    const QVariant result = co_await std::move(pushing);
    // A page closed without an answer need not return a bool. Calling toBool() on an empty result
    // would give false, so the type test keeps "no answer" apart from a real false.
    if (result.typeId() == QMetaType::Bool) co_return result.toBool();
    co_return std::nullopt;
  };
  seams.pushWizard = [this](PurchaseFlowArgs args) -> QCoro::Task<PurchaseRouteResult> {
    // Lives in the coroutine's frame. Awaiting the push here, rather than returning its task,
    // keeps this object alive until the purchase flow has ended.
    ContainerPurchaseFlowPages pages(container_);
    QCoro::Task<PurchaseRouteResult> pushing = pushPurchaseFlowPage(this, pages, std::move(args));
    const PurchaseRouteResult result = co_await std::move(pushing);
    co_return result;
  };
  actions_ = std::make_unique<MembershipPageActions>(std::move(seams));
  // Comes before the watches because refresh() writes to the widgets, and their pointers are set
  // here.
  build();
  watcher_.watch(appLocalizationsProvider, [this](const std::shared_ptr<const AppLocalizations>& l10n) {
    l10n_ = l10n;
    refresh();
  });
  // Both areas are stored before the one refresh, so the view is not built from a new membership
  // and old plans.
  watcher_.watch(plansScreenSourcesProvider, [this](const PlansScreenSources& sources) {
    membership_ = areaOf(sources.membership);
    plans_ = areaOf(sources.plans);
    refresh();
  });
  // Started last, when widgets and watches are in place to show its progress. The dedicated retry
  // card runs the same action.
  platform::spawn(actions_->loadDedicated(), "plans screen load");
}

MembershipPage::~MembershipPage() = default;

// The root has no parent until build() adds it to the body. The returned Section holds plain
// pointers to widgets inside that root. Globe icon and empty texts are placeholders until
// showSection fills them.
MembershipPage::Section MembershipPage::makeSection(const QString& key) {
  Section section;
  section.root = new QWidget;
  setAutomationKey(*section.root, key);
  auto* column = new QVBoxLayout(section.root);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(8);
  section.icon = new IconLabel(AppIcons::publicGlobe, 20, AppThemeTokens::accent(), section.root);
  section.title = new ElidedLabel(QString(), AppTextStyle::titleMedium, section.root);
  section.title->setMaxLines(1);
  titleRow->addWidget(section.icon, 0, Qt::AlignVCenter);
  titleRow->addWidget(section.title, 1);
  column->addLayout(titleRow);
  section.subtitle = new ElidedLabel(QString(), AppTextStyle::bodySmall, section.root);
  section.subtitle->setMaxLines(2);
  column->addWidget(section.subtitle);
  section.grid = new CompactPlanGrid(true, section.root);
  column->addWidget(section.grid);
  section.empty = new EmptyStateCard(QString(), QString(), AppIcons::info, section.root);
  column->addWidget(section.empty);
  return section;
}

// Creates the whole screen from top to bottom with empty texts and each possible state side by
// side. Later updates only show, hide and fill these widgets, and the order of the addWidget calls
// is the order on screen.
void MembershipPage::build() {
  frame_ = new PlansPageFrame(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame_);
  ScrollBody& body = frame_->body();

  membershipLoading_ = new IndeterminateProgressBar;
  setAutomationKey(*membershipLoading_, u"membership.loading");
  body.addWidget(membershipLoading_);
  membershipRetry_ = new RetryCard(QString(), QString(), QString(), [this] { actions_->retryMembership(); });
  setAutomationKey(*membershipRetry_, u"membership.retry");
  body.addWidget(membershipRetry_);
  stale_ = new StaleHintCard(QString());
  body.addWidget(stale_);
  // Starts with an empty model; refresh() gives it a real one when the membership area is ready.
  statusCard_ = new MembershipEntitlementStatusCard(
      {}, asyncTapAction([this] { return actions_->refreshStatus(); }, QStringLiteral("membership refresh")));
  body.addWidget(statusCard_);

  auto* hint = new QWidget;
  auto* hintColumn = new QVBoxLayout(hint);
  hintColumn->setContentsMargins(0, 0, 0, 0);
  hintColumn->setSpacing(6);
  hint_ = new ElidedLabel(QString(), AppTextStyle::bodyMedium, hint);
  hint_->setMaxLines(2);
  hint_->setColour(AppThemeTokens::mutedText());
  setAutomationKey(*hint_, u"plansHint.text");
  auto* links = new QHBoxLayout;
  links->setSpacing(4);
  browse_ = new VariantButton(
      QString(), "text",
      asyncTapAction([this] { return actions_->browseLocations(); }, QStringLiteral("browse locations")), std::nullopt,
      hint);
  // Maximum keeps the link no wider than its label needs; the stretch after the two links takes up
  // the rest of the row.
  browse_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  setAutomationKey(*browse_, u"plansHint.browse");
  orders_ = new VariantButton(
      QString(), "text", [this] { actions_->viewOrders(); }, std::nullopt, hint);
  orders_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  setAutomationKey(*orders_, u"plansHint.orders");
  links->addWidget(browse_);
  links->addWidget(orders_);
  links->addStretch(1);
  hintColumn->addWidget(hint_);
  hintColumn->addLayout(links);
  body.addWidget(new GlassCard(hint, QMargins(16, 12, 16, 8)));

  shared_ = makeSection(QStringLiteral("plansSection.shared"));
  sharedLoading_ = new IndeterminateProgressBar(shared_.root);
  sharedRetry_ = new RetryCard(
      QString(), QString(), QString(), [this] { actions_->retrySharedPlans(); }, shared_.root);
  setAutomationKey(*sharedRetry_, u"plansSection.shared.retry");
  // Appended to the section's own column, so the bar and the retry card appear under the shared
  // title. Personal and team have one load in common, and so one indicator and one retry card
  // outside their sections.
  shared_.root->layout()->addWidget(sharedLoading_);
  shared_.root->layout()->addWidget(sharedRetry_);
  body.addWidget(shared_.root);

  dedicatedLoading_ = new ProgressIndicator;
  setAutomationKey(*dedicatedLoading_, u"plansDedicated.loading");
  body.addWidget(dedicatedLoading_, 0, Qt::AlignHCenter);
  dedicatedRetry_ =
      new RetryCard(QString(), QString(), QString(),
                    asyncTapAction([this] { return actions_->loadDedicated(); }, QStringLiteral("plans screen retry")));
  setAutomationKey(*dedicatedRetry_, u"plansDedicated.retry");
  body.addWidget(dedicatedRetry_);
  personal_ = makeSection(QStringLiteral("plansSection.personal"));
  team_ = makeSection(QStringLiteral("plansSection.team"));
  body.addWidget(personal_.root);
  body.addWidget(team_.root);
  // Takes the spare height when the content is shorter than the window, so the sections stay
  // together at the top.
  body.contentLayout().addStretch(1);
  // A change of width does not run refresh(), so the grids are told directly. showSection sets the
  // same value on each refresh, which covers the width at the start.
  connect(frame_, &PlansPageFrame::wideChanged, this, [this](bool wide) {
    for (Section* section : {&shared_, &personal_, &team_}) section->grid->setWideWindow(wide);
  });
}

void MembershipPage::showSection(Section& section, const ProductSectionView& view) {
  section.icon->setGlyph(view.icon);
  section.title->setText(view.title);
  section.subtitle->setText(view.subtitle);
  // The grid needs a ready area, no empty text and at least one card. A ready section without
  // cards and without an empty text shows neither grid nor empty card.
  const bool grid = view.phase == AreaPhase::ready && !view.emptyText && !view.cards.isEmpty();
  setShown(*section.grid, grid);
  section.grid->setWideWindow(frame_->isWide());
  const QString key = view.key;
  // Captures the section's key, not the view, because refresh() replaces view_. The tap is then
  // resolved against the view that is current when it happens.
  section.grid->setCards(view.cards, [this, shown = ShownGuard(this), key](int index) {
    if (!shown) return;
    if (key == view_.shared.key) {
      // The cards and the items to buy are separate lists, so the index from the grid is checked
      // against the items before use.
      if (index < 0 || index >= view_.shared.sharedItems.size()) return;
      platform::spawn(actions_->purchasePublicPlan(view_.shared.sharedItems[index]), "shared plan purchase");
      return;
    }
    for (const ProductSectionView& section : view_.dedicated) {
      // A section with another key, or with too few items, is passed over; if no section fits, the
      // tap has no effect.
      if (section.key != key || index < 0 || index >= section.dedicatedItems.size()) continue;
      platform::spawn(actions_->purchaseDedicated(section.dedicatedItems[index]), "dedicated purchase");
    }
  });
  setShown(*section.empty, view.phase == AreaPhase::ready && view.emptyText.has_value());
  // Without an empty text the card is cleared as well, so no old text remains in it while it is
  // hidden.
  section.empty->setTexts(QString(), view.emptyText.value_or(QString()));
}

void MembershipPage::refresh() {
  // May be called before the first locale arrives or before actions_ is set; there is nothing to
  // build a view from then, and the first locale callback draws the screen.
  if (!l10n_ || !actions_) return;
  // Rebuilt as a whole each time, so the parts of the screen agree with each other. The current
  // time is read here once and passed in.
  view_ = buildMembershipPageView(membership_, plans_, actions_->dedicated(), *l10n_,
                                  platform::Scheduler::instance().now());
  frame_->appBar().setTitle(view_.title);
  frame_->appBar().setBackLabel(zhOrEn(*l10n_, QStringLiteral("返回"), QStringLiteral("Back")));

  const MembershipAreaView& membership = view_.membership;
  setShown(*membershipLoading_, membership.phase == AreaPhase::loading);
  setShown(*membershipRetry_, membership.phase == AreaPhase::failed);
  membershipRetry_->setTexts(membership.retryTitle, membership.errorText, view_.retryLabel);
  // Appears together with the status card, not instead of it: the area is ready but carries a text
  // about stale data.
  setShown(*stale_, membership.phase == AreaPhase::ready && membership.staleText.has_value());
  stale_->setText(membership.staleText.value_or(QString()));
  setShown(*statusCard_, membership.phase == AreaPhase::ready);
  // Outside the ready phase the hidden card keeps its last model instead of being overwritten.
  if (membership.phase == AreaPhase::ready) statusCard_->setModel(membership.card);

  hint_->setText(view_.hintText);
  browse_->setLabel(view_.browseLabel);
  orders_->setLabel(view_.ordersLabel);

  showSection(shared_, view_.shared);
  setShown(*sharedLoading_, view_.shared.phase == AreaPhase::loading);
  setShown(*sharedRetry_, view_.shared.phase == AreaPhase::failed);
  sharedRetry_->setTexts(view_.shared.retryTitle, view_.shared.errorText, view_.retryLabel);

  setShown(*dedicatedLoading_, view_.dedicatedPhase == AreaPhase::loading);
  setShown(*dedicatedRetry_, view_.dedicatedPhase == AreaPhase::failed);
  dedicatedRetry_->setTexts(view_.dedicatedRetryTitle, view_.dedicatedErrorText, view_.retryLabel);
  // The pointer leads into view_.dedicated and is valid only until view_ is next replaced, so it
  // is used within this call and not stored.
  const auto sectionOf = [this](const QString& key) -> const ProductSectionView* {
    for (const ProductSectionView& section : view_.dedicated) {
      if (section.key == key) return &section;
    }
    return nullptr;
  };
  // The keys must equal those in the view, since they alone tie a section's data to its widgets. A
  // section the view does not contain is hidden whole, title included, and its contents are left
  // as they were.
  for (auto [section, key] :
       {std::pair{&personal_, u"plansSection.personal"}, std::pair{&team_, u"plansSection.team"}}) {
    const ProductSectionView* shown = sectionOf(QString::fromUtf16(key));
    setShown(*section->root, shown != nullptr);
    if (shown) showSection(*section, *shown);
  }
}

}  // namespace brisvale
