#pragma once

#include <QWidget>

#include <memory>
#include <optional>

#include "l10n/app_localizations.h"
#include "pages/home/home_environment.h"
#include "pages/home/home_view_model.h"
#include "platform/state/provider_watcher.h"
#include "services/local_node_rtt_service.h"
#include "widgets/lazy_part.h"
#include "widgets/tappable.h"

namespace brisvale {

class ConnectionPowerButton;
class CurrentNodeCard;
class HomeActions;
class HomeFailureCompact;
class HomeHeader;
class HomeNodeLoadErrorCard;
class HomeNodeLoadingCard;
class HomeStatusLine;
class LoginRequiredCard;
class NetworkInsightCard;
class QuickEntryRow;
class RuntimeLineIssuePanel;
class ScrollBody;
class UserNoticeCard;
class VariantButton;

// The connect screen and the application's only home: the header with the account pill, the
// power button, the line area (loading card, error card, current line), the switch-line
// button, the network card, the status line, the sign-in, notice, line-issue and failure cards,
// and the quick entries. Built once; every change of what it watches (homeSnapshotProvider, the
// language, the selected line's round trip) recomputes the view model and updates the widgets
// in place, so scrolling and focus stay. Its actions run through the spawn boundary.
class HomePage final : public QWidget {
  Q_OBJECT

 public:
  // `environment`: none binds the actions to the container and this page's window.
  explicit HomePage(platform::ProviderContainer& container, std::unique_ptr<HomeEnvironment> environment = nullptr,
                    QWidget* parent = nullptr);
  ~HomePage() override;
  Q_DISABLE_COPY_MOVE(HomePage)

  const HomeViewModel& viewModel() const { return viewModel_; }
  HomeActions& actions() const { return *actions_; }
  // How many times the widgets were updated (a change of the view model).
  int applyCount() const { return applyCount_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void setupHeader(QWidget& column);
  void setupBody(QWidget& column);
  void setupQuickEntries(QWidget& column);
  void watchRoundTrip();
  void refresh();
  void apply(const HomeViewModel& vm);
  TapAction run(QCoro::Task<void> (HomeActions::*action)(), const char* what);

  platform::ProviderContainer& container_;
  std::unique_ptr<HomeEnvironment> environment_;
  std::unique_ptr<HomeActions> actions_;
  std::shared_ptr<const AppLocalizations> l10n_;
  HomeSnapshot snapshot_;
  std::optional<int> roundTripMs_;
  std::optional<LocalNodeRttKey> roundTripKey_;
  platform::ProviderWatcher::WatchId roundTripWatch_{};
  HomeViewModel viewModel_;
  bool applied_ = false;
  int applyCount_ = 0;

  HomeHeader* header_ = nullptr;
  ScrollBody* body_ = nullptr;
  ConnectionPowerButton* power_ = nullptr;
  HomeNodeLoadingCard* loadingCard_ = nullptr;
  LazyPart<HomeNodeLoadErrorCard> errorCard_;
  CurrentNodeCard* nodeCard_ = nullptr;
  VariantButton* switchButton_ = nullptr;
  NetworkInsightCard* network_ = nullptr;
  HomeStatusLine* statusLine_ = nullptr;
  LoginRequiredCard* loginCard_ = nullptr;
  LazyPart<UserNoticeCard> noticeCard_;
  LazyPart<RuntimeLineIssuePanel> lineIssue_;
  LazyPart<HomeFailureCompact> failure_;
  QuickEntryRow* quickEntries_ = nullptr;
  TapAction primaryAction_;
  TapAction openNodesAction_;
  platform::ProviderWatcher watcher_;  // last: its callbacks end first
};

}  // namespace brisvale
