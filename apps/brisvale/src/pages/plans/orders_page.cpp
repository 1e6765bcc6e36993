/*
 * Shows the orders screen and keeps it in step with its inputs. Changes of the language, the
 * policy, the plan list or the actions' state all end in refresh(), which rebuilds the whole view
 * value and writes it into widgets that build() made once. User input runs the other way: a tap, a
 * pull or F5 calls the actions, which change their state and report back through the screen seam,
 * and that leads to refresh() again.
 */
#include "pages/plans/orders_page.h"

#include <QShortcut>
#include <QVBoxLayout>

#include "l10n/app_locale_provider.h"
#include "pages/page_factories.h"
#include "pages/plans/commerce_order_rules.h"
#include "pages/plans/orders_panel.h"
#include "pages/plans/plans_page_frame.h"
#include "pages/plans/plans_screen_sources.h"
#include "platform/async/spawn.h"
#include "platform/state/provider_container.h"
#include "providers/account_providers.h"
#include "providers/commerce_providers.h"
#include "widgets/app_icons.h"
#include "widgets/automation_key.h"
#include "widgets/gradient_scaffold.h"
#include "widgets/icon_button.h"
#include "widgets/navigator.h"
#include "widgets/progress_indicator.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/scroll_body.h"
#include "widgets/status_cards.h"
#include "widgets/visibility.h"

namespace brisvale {

// The phases exclude one another, and loading wins over an error. The panel is built for the ready
// phase only; in the other two it keeps its default, empty value.
OrdersPageView buildOrdersPageView(const OrdersState& state, const DistributionPolicy& policy,
                                   const CryptoEligibilityByCode& eligibility, const AppLocalizations& l10n) {
  OrdersPageView view;
  view.title = zhOrEn(l10n, QStringLiteral("订单"), QStringLiteral("Orders"));
  view.backLabel = zhOrEn(l10n, QStringLiteral("返回"), QStringLiteral("Back"));
  view.retryLabel = zhOrEn(l10n, QStringLiteral("重试"), QStringLiteral("Retry"));
  view.refreshLabel = zhOrEn(l10n, QStringLiteral("刷新"), QStringLiteral("Refresh"));
  if (state.loading) {
    view.phase = OrdersPhase::loading;
  } else if (state.error) {
    view.phase = OrdersPhase::failed;
    view.errorText = *state.error;
  } else {
    view.phase = OrdersPhase::ready;
    // Commerce orders pass the policy's filter before the panel builder sees them; the builder
    // then also asks the policy whether to show that section at all.
    OrdersPanelInput input{.orders = state.orders,
                           .commerceOrders = filterCommerceOrdersForPolicy(policy, state.commerceOrders),
                           .instances = state.instances,
                           .policy = policy,
                           .eligibility = eligibility,
                           .requestsExpanded = state.requestsExpanded,
                           .membershipExpanded = state.membershipExpanded};
    view.panel = buildOrdersPanelView(input, l10n);
  }
  return view;
}

// policy_ is read up front because the language watch is registered before the policy watch, and a
// refresh it causes already needs the container's policy.
OrdersPage::OrdersPage(platform::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), policy_(container.read(distributionPolicyProvider)), watcher_(container) {
  setObjectName(QStringLiteral("ordersPage"));
  OrdersPageActions::Seams seams;
  seams.screen = pageScreenSeams(this, [this] { refresh(); });
  seams.makeStore = container.read(plansStoreFactoryProvider);
  seams.openPayment = [this](const CommerceOrder& order, bool directUsdt,
                             const std::optional<CryptoGatewayEligibility>& eligibility) {
    // The navigator is looked up when a card is tapped, since the page has no route yet while it
    // is being constructed. Without a navigator nothing opens.
    if (Navigator* navigator = Navigator::of(this)) {
      navigator->pushWithoutResult(
          container_.read(pageFactoriesProvider).paymentPage(container_, order, directUsdt, eligibility));
    }
  };
  actions_ = std::make_unique<OrdersPageActions>(std::move(seams));
  // The widgets have to exist before the watches are set up, because the watch callbacks end in
  // refresh(), which writes to them.
  build();
  watcher_.watch(appLocalizationsProvider, [this](const std::shared_ptr<const AppLocalizations>& l10n) {
    l10n_ = l10n;
    refresh();
  });
  watcher_.watch(distributionPolicyProvider, [this](const DistributionPolicy& policy) {
    policy_ = policy;
    refresh();
  });
  watcher_.watch(plansScreenSourcesProvider, [this](const PlansScreenSources& sources) {
    const platform::AsyncValue<QList<PlanInfo>>& plans = sources.plans;
    // While the plan list has no value the map is empty, so orders that are not manual transfers
    // fall back to the policy's default for direct payment.
    eligibility_ = plans.hasValue() ? cryptoEligibilityByCode(*plans.valueOrNull()) : CryptoEligibilityByCode{};
    refresh();
  });
  // Right after the page is pushed (its route known to the shown guard); a page never shown
  // asks for nothing.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // The queued call has the page as its context object, so Qt drops it if the page is
        // deleted first.
        if (Navigator::of(this) != nullptr) platform::spawn(actions_->load(), QStringLiteral("orders load"));
      },
      Qt::QueuedConnection);
}

OrdersPage::~OrdersPage() = default;

// Texts are left empty here and filled in by refresh(). panel_ is assigned after the other widgets
// that refresh() uses, so a non-null panel_ tells it that they exist too; keep that order when
// adding a widget.
void OrdersPage::build() {
  frame_ = new PlansPageFrame(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame_);
  // One action serves the button, the shortcut and the error card, so the three start the same
  // load.
  const TapAction reload = asyncTapAction([this] { return actions_->load(); }, QStringLiteral("orders reload"));
  refreshButton_ = new IconButton(AppIcons::refresh, QString());
  refreshButton_->setAction(reload);
  setAutomationKey(*refreshButton_, u"orders.refresh");
  frame_->appBar().addAction(refreshButton_);
  auto* shortcut = new QShortcut(QKeySequence::Refresh, this);
  connect(shortcut, &QShortcut::activated, this, reload);

  ScrollBody& body = frame_->body();
  // Pulling the list down loads again; the refresh button and F5 are its desktop forms.
  pull_ = new PullToRefresh(body, [this] { return actions_->load(); });
  loading_ = new ProgressIndicator;
  setAutomationKey(*loading_, u"orders.loading");
  body.addWidget(loading_, 0, Qt::AlignHCenter);
  retry_ = new RetryCard(QString(), QString(), QString(), reload);
  setAutomationKey(*retry_, u"orders.retry");
  body.addWidget(retry_);
  panel_ = new OrdersPanel({.toggleRequests = [this] { actions_->toggleRequests(); },
                            .toggleMembership = [this] { actions_->toggleMembership(); },
                            .openCommerceOrder =
                                [this](const OrderCardView& card) {
                                  // A card carries the order's id but not its product code, which
                                  // the eligibility map is keyed by, so the order is looked up in
                                  // the current state. A card whose order is no longer there does
                                  // nothing.
                                  const CommerceOrder* order = nullptr;
                                  for (const CommerceOrder& o : actions_->state().commerceOrders) {
                                    if (o.orderId == card.orderId) order = &o;
                                  }
                                  if (order == nullptr) return;
                                  // value() gives an empty optional for a product code without an
                                  // entry. The actions find the order again by its id before
                                  // opening the payment screen.
                                  actions_->openCommerceOrder(card.orderId, card.directUsdt,
                                                              eligibility_.value(order->productCode));
                                }});
  body.addWidget(panel_);
  body.contentLayout().addStretch(1);
}

void OrdersPage::refresh() {
  // Calls that come before the first language value return here; nothing is lost, as the language
  // callback stores its value and refreshes again.
  if (!l10n_ || !actions_ || panel_ == nullptr) return;
  view_ = buildOrdersPageView(actions_->state(), policy_, eligibility_, *l10n_);
  frame_->appBar().setTitle(view_.title);
  frame_->appBar().setBackLabel(view_.backLabel);
  refreshButton_->setToolTip(view_.refreshLabel);
  setShown(*loading_, view_.phase == OrdersPhase::loading);
  setShown(*retry_, view_.phase == OrdersPhase::failed);
  retry_->setTexts(QString(), view_.errorText, view_.retryLabel);
  setShown(*panel_, view_.phase == OrdersPhase::ready);
  // Outside the ready phase view_.panel is empty, so it is not handed to the hidden panel.
  if (view_.phase == OrdersPhase::ready) panel_->setView(view_.panel);
}

}  // namespace brisvale
