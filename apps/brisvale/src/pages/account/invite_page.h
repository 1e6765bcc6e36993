#pragma once

#include <QWidget>

#include <optional>

#include "pages/account/invite_actions.h"

namespace platform {
class ProviderContainer;
}

namespace brisvale {

class ContentSectionHeader;
class ElidedLabel;
class FlowLayout;
class GlassCard;
class IconButton;
class IndeterminateProgressBar;
class ProgressIndicator;
class RetryBlock;
class SelectableTextBlock;
class SpinnerButton;
class VariantButton;

// The invitation screen (Chinese only): the invite code and link with copy and share, the
// reward rules, the invited friends page by page ("加载更多") and the reward records; each
// section loads, fails and retries on its own. The app bar's refresh (and F5) reloads all
// three, its spinner staying until all three have finished. Starts loading when first shown.
// Built once, updated in place; the cards of the lists are made again when their lists change.
//
// Keys: "invite-refresh", "invite-copy-code", "invite-copy-link", "invite-share",
// "invite-load-more", "invite-profile-retry", "invite-invitees-retry", "invite-rewards-retry";
// "invite-profile-card", "invite-child-<index>", "invite-reward-<index>".
class InvitePage final : public QWidget {
  Q_OBJECT

 public:
  // What `seams` leaves empty: the container's account client, the clipboard, a share sheet
  // of the text with its copy button, the snack bars.
  explicit InvitePage(platform::ProviderContainer& container, std::optional<InviteActions::Seams> seams = std::nullopt,
                      QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(InvitePage)

  const InviteActions& actions() const { return actions_; }
  // The refresh of all three sections (also the app bar's action).
  void refresh();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  InviteActions::Seams bound(InviteActions::Seams seams);
  QCoro::Task<void> showShareSheet(QString text);
  QWidget* setupProfile();
  QWidget* setupRules();
  QWidget* setupInvitees();
  QWidget* setupRewards();
  void show(const InviteState& state);
  void updateProfile(const InviteView& previous);
  void updateRules(const InviteView& previous);
  void updateInvitees(const InviteView& previous);
  void updateRewards(const InviteView& previous);

  platform::ProviderContainer& container_;
  InviteActions actions_;
  InviteView view_;
  bool started_ = false;
  bool built_ = false;
  IconButton* refresh_ = nullptr;
  ProgressIndicator* refreshing_ = nullptr;
  GlassCard* profileCard_ = nullptr;
  IndeterminateProgressBar* profileProgress_ = nullptr;
  RetryBlock* profileRetry_ = nullptr;
  QWidget* profileContent_ = nullptr;
  SelectableTextBlock* code_ = nullptr;
  SelectableTextBlock* link_ = nullptr;
  VariantButton* copyCode_ = nullptr;
  VariantButton* copyLink_ = nullptr;
  VariantButton* share_ = nullptr;
  QWidget* stats_ = nullptr;
  QWidget* ruleLines_ = nullptr;
  GlassCard* inviteesLoading_ = nullptr;
  GlassCard* inviteesErrorCard_ = nullptr;
  RetryBlock* inviteesRetry_ = nullptr;
  GlassCard* inviteesEmpty_ = nullptr;
  QWidget* inviteeCards_ = nullptr;
  SpinnerButton* loadMore_ = nullptr;
  GlassCard* rewardsLoading_ = nullptr;
  GlassCard* rewardsErrorCard_ = nullptr;
  RetryBlock* rewardsRetry_ = nullptr;
  GlassCard* rewardsEmpty_ = nullptr;
  QWidget* rewardCards_ = nullptr;
};

}  // namespace brisvale
