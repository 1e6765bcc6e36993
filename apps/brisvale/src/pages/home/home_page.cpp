/*
 * Builds the home screen's widgets and keeps them in step with the watched state. The watcher
 * callbacks store their input in l10n_, snapshot_ or roundTripMs_ and call refresh(), which builds
 * a complete view model from all three and passes it to apply() only if it differs from the last
 * one. Taps go the other way, through TapActions into HomeActions, and come back as a changed
 * snapshot or notice. The actions must exist before the widgets are set up, and the widgets before
 * the watches are registered, because the callbacks use both.
 */
#include "pages/home/home_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "l10n/app_locale_provider.h"
#include "pages/home/connection_power_button.h"
#include "pages/home/container_home_environment.h"
#include "pages/home/current_node_card.h"
#include "pages/home/home_actions.h"
#include "pages/home/home_failure_compact.h"
#include "pages/home/home_header.h"
#include "pages/home/home_node_load_status.h"
#include "pages/home/home_notice_cards.h"
#include "pages/home/home_snapshot_provider.h"
#include "pages/home/home_status_line.h"
#include "pages/home/network_insight_card.h"
#include "pages/home/quick_entry_row.h"
#include "pages/home/runtime_line_issue_panel.h"
#include "platform/async/scheduler.h"
#include "platform/async/spawn.h"
#include "providers/selected_node_provider.h"
#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/automation_key.h"
#include "widgets/gradient_background.h"
#include "widgets/scroll_body.h"
#include "widgets/variant_button.h"
#include "widgets/visibility.h"

namespace brisvale {

namespace {

constexpr int kColumnWidth = 640;  // the screen's column, centred in wide windows

// A row holding `column` centred, as wide as the row up to kColumnWidth.
QWidget* centred(QWidget* column, QWidget* parent) {
  // The row is what goes into the outer layout; the column becomes its child when added below.
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  column->setMaximumWidth(kColumnWidth);
  // Expanding lets the column grow past its size hint up to the maximum set above.
  column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // The column takes the width first; the sides only what is left beyond its maximum.
  layout->addStretch(1);
  // In a row 1000 pixels wide the column's share of 1000 parts in 1002 exceeds its maximum, so it
  // stops at 640 and the two stretches split the other 360 into 180 each.
  layout->addWidget(column, 1000);
  layout->addStretch(1);
  return row;
}

}  // namespace

// The members are initialised in the order the header declares them, so environment_ is ready when
// actions_ takes a reference to it. That reference also means the environment must outlive the
// actions, which the same order gives on destruction.
HomePage::HomePage(platform::ProviderContainer& container, std::unique_ptr<HomeEnvironment> environment,
                   QWidget* parent)
    : QWidget(parent),
      container_(container),
      environment_(environment ? std::move(environment) : std::make_unique<ContainerHomeEnvironment>(container, *this)),
      actions_(std::make_unique<HomeActions>(*environment_)),
      watcher_(container) {
  setObjectName(QStringLiteral("homePage"));
  // Qt does not clear the widget before painting when this is set, so paintEvent has to cover the
  // whole rectangle.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Both actions are made before any setup method runs, because setupBody and setupQuickEntries
  // copy openNodesAction_ into their widgets at once.
  primaryAction_ = run(&HomeActions::onPrimary, "home: power button");
  openNodesAction_ = run(&HomeActions::openNodes, "home: line picker");

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, AppThemeTokens::kPagePadding, 0, AppThemeTokens::kPagePadding);
  layout->setSpacing(AppThemeTokens::kSectionGap);
  auto* top = new QWidget;
  setupHeader(*top);
  layout->addWidget(centred(top, this));
  setupBody(*this);
  layout->addWidget(body_, 1);
  auto* bottom = new QWidget;
  setupQuickEntries(*bottom);
  layout->addWidget(centred(bottom, this));

  // Language changes rebuild all texts from the snapshot already held; no provider has to deliver
  // again.
  watcher_.watch(appLocalizationsProvider, [this](const std::shared_ptr<const AppLocalizations>& l10n) {
    l10n_ = l10n;
    refresh();
  });
  watcher_.watch(homeSnapshotProvider, [this](const HomeSnapshot& snapshot) {
    snapshot_ = snapshot;
    // This runs before refresh() so that a changed line has already dropped the old line's round
    // trip, and the new model cannot show it.
    watchRoundTrip();
    refresh();
  });
  // The notice is an event rather than state: it goes straight to the actions and does not enter
  // the view model.
  watcher_.listen(selectedNodeNoticeProvider, [this](const auto& /*previous*/, const std::optional<QString>& next) {
    actions_->onSelectedNodeNotice(next);
  });
  // The mobile platform's permission prompts and notification banner have no Windows form: on
  // this platform they return at once, so nothing of them is built or listened to.
}

// Defined here because the header only forward-declares HomeActions, and unique_ptr needs the
// complete type to delete it.
HomePage::~HomePage() = default;

// Wraps a coroutine method of HomeActions as a tap action. actions_ is dereferenced at the tap,
// not here, and `what` must be Latin-1 text.
TapAction HomePage::run(QCoro::Task<void> (HomeActions::*action)(), const char* what) {
  return asyncTapAction([this, action] { return ((*actions_).*action)(); }, QString::fromLatin1(what));
}

void HomePage::setupHeader(QWidget& column) {
  auto* layout = new QVBoxLayout(&column);
  layout->setContentsMargins(AppThemeTokens::kPagePadding, 0, AppThemeTokens::kPagePadding, 0);
  header_ = new HomeHeader([this] { actions_->openAccount(); }, &column);
  layout->addWidget(header_);
}

void HomePage::setupBody(QWidget& page) {
  body_ = new ScrollBody(&page, 0);
  body_->setObjectName(QStringLiteral("homePage.body"));
  auto* column = new QWidget;
  auto* cards = new QVBoxLayout(column);
  cards->setContentsMargins(AppThemeTokens::kPagePadding, 0, AppThemeTokens::kPagePadding, 4);
  cards->setSpacing(AppThemeTokens::kSectionGap);
  body_->addWidget(centred(column, &body_->content()));

  power_ = new ConnectionPowerButton(column);
  cards->addWidget(power_, 0, Qt::AlignHCenter);
  loadingCard_ = new HomeNodeLoadingCard(column);
  cards->addWidget(loadingCard_);
  // The error card, the notice and the two failure panels are built when they first show.
  errorCard_ = LazyPart<HomeNodeLoadErrorCard>(column, [this](QWidget& slot) {
    auto* card = new HomeNodeLoadErrorCard(&slot);
    card->setRetryAction([this] { actions_->retryNodes(); });
    return card;
  });
  cards->addWidget(errorCard_.slot());
  nodeCard_ = new CurrentNodeCard(column);
  // Set once and not changed by apply(), unlike the action of the switch button below.
  nodeCard_->setAction(openNodesAction_);
  cards->addWidget(nodeCard_);
  switchButton_ = new VariantButton(QString(), "outlined", openNodesAction_, AppIcons::swapHoriz, column);
  setAutomationKey(*switchButton_, u"switch-node-button");
  switchButton_->setMinimumHeight(44);
  cards->addWidget(switchButton_);
  network_ = new NetworkInsightCard(column);
  cards->addWidget(network_);
  statusLine_ = new HomeStatusLine(column);
  cards->addWidget(statusLine_);
  loginCard_ = new LoginRequiredCard(run(&HomeActions::promptLoginRequired, "home: sign in"), column);
  cards->addWidget(loginCard_);
  noticeCard_ = LazyPart<UserNoticeCard>(
      column, [this](QWidget& slot) { return new UserNoticeCard([this] { actions_->dismissUserNotice(); }, &slot); });
  cards->addWidget(noticeCard_.slot());
  lineIssue_ = LazyPart<RuntimeLineIssuePanel>(column, [this](QWidget& slot) {
    return new RuntimeLineIssuePanel(
        RuntimeLineIssueActions{run(&HomeActions::reconnectCurrentNode, "home: reconnect"), openNodesAction_,
                                run(&HomeActions::disconnect, "home: disconnect"),
                                run(&HomeActions::showProtectionSheet, "home: protection sheet")},
        &slot);
  });
  cards->addWidget(lineIssue_.slot());
  failure_ = LazyPart<HomeFailureCompact>(column, [this](QWidget& slot) {
    // The actions are given by position, so their order must match the fields of
    // HomeFailureCompactActions. The failure details read snapshot_ at the tap and so describe the
    // connection as it is then, not as it was when the panel was built.
    return new HomeFailureCompact(
        HomeFailureCompactActions{
            primaryAction_, openNodesAction_, run(&HomeActions::openSubmitTicket, "home: submit ticket"),
            asyncTapAction([this] { return actions_->forceDisconnect(QStringLiteral("failure_panel")); },
                           QStringLiteral("home: force disconnect")),
            asyncTapAction([this] { return actions_->showFailureDetails(snapshot_.connection); },
                           QStringLiteral("home: failure details")),
            run(&HomeActions::shareDiagnostics, "home: export diagnostics")},
        &slot);
  });
  cards->addWidget(failure_.slot());
}

void HomePage::setupQuickEntries(QWidget& column) {
  auto* layout = new QVBoxLayout(&column);
  layout->setContentsMargins(AppThemeTokens::kPagePadding, 0, AppThemeTokens::kPagePadding, 0);
  quickEntries_ =
      new QuickEntryRow(QuickEntryActions{openNodesAction_, [this] { actions_->openMembership(); },
                                          [this] { actions_->openHelpCenter(); }, [this] { actions_->openAccount(); }},
                        &column);
  layout->addWidget(quickEntries_);
}

// Keeps one round-trip watch, on the key of the selected line. Without a selected line both parts
// of the key are empty, and that key is watched too.
void HomePage::watchRoundTrip() {
  // The family member of the selected line's endpoint; a new one when the line changes.
  const std::optional<NodeInfo>& node = snapshot_.selectedNode;
  const LocalNodeRttKey key{node ? node->endpointHost() : std::nullopt,
                            node ? std::optional<QString>(node->id) : std::nullopt};
  // roundTripKey_ starts unset, which differs even from a key with two empty parts, so the first
  // call always registers a watch. Later snapshots with the same line stop here and keep the
  // measured value.
  if (roundTripKey_ == key) return;
  roundTripKey_ = key;
  // Zero means that no watch has been registered yet.
  if (roundTripWatch_ != 0) watcher_.unwatch(roundTripWatch_);
  // The old value is cleared before the new watch is registered, so a value delivered during
  // registration is not wiped out.
  roundTripMs_.reset();
  roundTripWatch_ =
      watcher_.watch(localNodeRttProvider(key), [this](const platform::AsyncValue<std::optional<int>>& v) {
        // Only a value counts; loading and errors give none.
        const std::optional<int> next = v.loadedValue().value_or(std::nullopt);
        // A change from loading to error, for example, gives no value both times and needs no
        // refresh.
        if (next == roundTripMs_) return;
        roundTripMs_ = next;
        refresh();
      });
}

void HomePage::refresh() {
  // Nothing can be worded before the first localisation arrives. A snapshot that comes earlier is
  // only stored, and the language callback then calls refresh() itself.
  if (!l10n_) return;
  HomeViewModel vm = buildHomeViewModel(*l10n_, snapshot_, roundTripMs_, platform::Scheduler::instance().now());
  // applied_ lets the first model through even if it equals the default-constructed one, so the
  // widgets are set at least once.
  if (applied_ && vm == viewModel_) return;
  // apply() compares with viewModel_, so the new model may replace it only afterwards.
  apply(vm);
  viewModel_ = std::move(vm);
  applied_ = true;
  ++applyCount_;
}

// Pushes every part of the model to its widget. viewModel_ still holds the previous model here, or
// the default one on the first run, which is why the comparisons below also test applied_.
void HomePage::apply(const HomeViewModel& vm) {
  header_->setView(vm.header);
  power_->setState(vm.power.phase, vm.power.display, vm.power.label, vm.power.tunnelStillActive);
  // The action is replaced only when tappable changes; an empty TapAction takes it away.
  if (!applied_ || vm.power.tappable != viewModel_.power.tappable) {
    power_->setAction(vm.power.tappable ? primaryAction_ : TapAction{});
  }

  setShown(*loadingCard_, vm.lineArea == HomeLineArea::loading);
  loadingCard_->setTexts(vm.loading);
  // The error card follows loadError, not lineArea, so it can stand above the current line when a
  // list is present but its last load failed. The update checks the optional again and so does not
  // depend on when LazyPart runs it.
  errorCard_.apply(vm.loadError.has_value(), [&](HomeNodeLoadErrorCard& card) {
    if (vm.loadError) card.setTexts(*vm.loadError);
  });
  setShown(*nodeCard_, vm.lineArea == HomeLineArea::data);
  // The card gets its view even while hidden, so its content is current when it is shown.
  nodeCard_->setView(vm.nodeCard);

  switchButton_->setLabel(vm.switchButton.label);
  if (!applied_ || vm.switchButton.enabled != viewModel_.switchButton.enabled) {
    switchButton_->setAction(vm.switchButton.enabled ? openNodesAction_ : TapAction{});
  }
  network_->setView(vm.network);
  statusLine_->setView(vm.statusLine);

  setShown(*loginCard_, vm.loginCard.has_value());
  if (vm.loginCard) loginCard_->setTexts(*vm.loginCard);
  noticeCard_.apply(vm.notice.has_value(), [&](UserNoticeCard& card) {
    if (vm.notice) card.setView(*vm.notice);
  });
  lineIssue_.apply(vm.lineIssue.has_value(), [&](RuntimeLineIssuePanel& panel) {
    if (vm.lineIssue) panel.setTexts(*vm.lineIssue);
  });
  // vm.failure is a plain value with its own visible flag, so unlike the optionals above it needs
  // no check before use.
  failure_.apply(vm.failure.visible, [&](HomeFailureCompact& panel) { panel.setView(vm.failure); });
  quickEntries_->setLabels(vm.quickEntries);
}

void HomePage::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Paints the full rectangle on every event, as the opaque attribute set in the constructor
  // requires.
  paintAppBackground(painter, QRectF(rect()));
}

}  // namespace brisvale
