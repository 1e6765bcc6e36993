#pragma once

#include <QList>
#include <QWidget>

#include <memory>

#include "pages/plans/membership_page_actions.h"
#include "pages/plans/membership_page_model.h"
#include "platform/state/provider_watcher.h"

namespace platform {
class ProviderContainer;
}

namespace brisvale {

class CompactPlanGrid;
class ElidedLabel;
class EmptyStateCard;
class IconLabel;
class IndeterminateProgressBar;
class MembershipEntitlementStatusCard;
class PlansPageFrame;
class ProgressIndicator;
class RetryCard;
class StaleHintCard;
class VariantButton;

// The plans screen ("membershipPage"): the membership area (a thin bar while it loads, a retry
// card, or the stale hint and the status card), the hint card with "plansHint.browse" and
// "plansHint.orders", the shared plans section and the personal and team dedicated sections
// (each "plansSection.<group>": its header over a progress bar, a retry card, the empty card or
// the plan grid). Runs MembershipPageActions; follows the membership, the plan list and the
// language in place; starts its dedicated load at once.
class MembershipPage final : public QWidget {
  Q_OBJECT

 public:
  explicit MembershipPage(platform::ProviderContainer& container, QWidget* parent = nullptr);
  ~MembershipPage() override;
  Q_DISABLE_COPY_MOVE(MembershipPage)

  const MembershipPageView& view() const { return view_; }
  MembershipPageActions& actions() const { return *actions_; }

  // One product section: its header, its loading bar or indicator, its retry card, its empty
  // card and its grid.
  struct Section {
    QWidget* root = nullptr;
    IconLabel* icon = nullptr;
    ElidedLabel* title = nullptr;
    ElidedLabel* subtitle = nullptr;
    CompactPlanGrid* grid = nullptr;
    EmptyStateCard* empty = nullptr;
  };

 private:
  void build();
  void refresh();
  Section makeSection(const QString& key);
  void showSection(Section& section, const ProductSectionView& view);

  platform::ProviderContainer& container_;
  std::unique_ptr<MembershipPageActions> actions_;
  std::shared_ptr<const AppLocalizations> l10n_;
  AreaValue<CachedLoadState<MembershipInfo>> membership_;
  AreaValue<QList<PlanInfo>> plans_;
  MembershipPageView view_;
  PlansPageFrame* frame_ = nullptr;
  IndeterminateProgressBar* membershipLoading_ = nullptr;
  RetryCard* membershipRetry_ = nullptr;
  StaleHintCard* stale_ = nullptr;
  MembershipEntitlementStatusCard* statusCard_ = nullptr;
  ElidedLabel* hint_ = nullptr;
  VariantButton* browse_ = nullptr;
  VariantButton* orders_ = nullptr;
  Section shared_;
  IndeterminateProgressBar* sharedLoading_ = nullptr;
  RetryCard* sharedRetry_ = nullptr;
  ProgressIndicator* dedicatedLoading_ = nullptr;
  RetryCard* dedicatedRetry_ = nullptr;
  Section personal_;
  Section team_;
  platform::ProviderWatcher watcher_;  // last: its callbacks end first
};

}  // namespace brisvale
