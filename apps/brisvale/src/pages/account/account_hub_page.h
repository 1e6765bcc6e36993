#pragma once

#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

#include "pages/account/account_hub_actions.h"
#include "pages/account/account_hub_view.h"
#include "platform/state/provider_watcher.h"
#include "widgets/tappable.h"

namespace platform {
class ProviderContainer;
}

namespace brisvale {

class AccountGroupedEntry;
class AppBar;
class ContentSectionHeader;
class ElidedLabel;
class GlassCard;
class IconDisc;
class IndeterminateProgressBar;
class PrimaryActionButton;
class RetryCard;
class StaleHintCard;
class StatusPill;
class VariantButton;

// The account hub ("accountPage", Chinese or English): the user section (a bar while it loads,
// "accountHub.userRetry", or the stale hint and the user card with "accountHub.copyUserId" and
// two buttons), the membership section ("accountHub.membershipRetry" or the card
// "accountHub.membership"), the invite entry while signed in, the account and settings entries
// ("accountHub.<security | devices | orders | language | help | about>") and the beta notice.
// Holds no state of its own: follows accountHubSourcesProvider and the language in place; the
// pages it opens are pushed above it.
class AccountPage final : public QWidget {
  Q_OBJECT

 public:
  explicit AccountPage(platform::ProviderContainer& container, QWidget* parent = nullptr);
  ~AccountPage() override;
  Q_DISABLE_COPY_MOVE(AccountPage)

  const AccountHubView& view() const { return view_; }
  AccountHubActions& actions() const { return *actions_; }

 private:
  void build();
  QWidget* buildUserCard();
  QWidget* buildMembershipCard();
  void refresh();
  void applyEntry(AccountGroupedEntry& entry, const AccountHubEntry& view);
  TapAction tapOf(const std::optional<AccountHubAction>& action);

  platform::ProviderContainer& container_;
  std::unique_ptr<AccountHubActions> actions_;
  std::shared_ptr<const AppLocalizations> l10n_;
  AccountHubInputs inputs_;
  AccountHubView view_;
  bool watching_ = false;  // false while the watches are set up

  AppBar* appBar_ = nullptr;
  IndeterminateProgressBar* userLoading_ = nullptr;
  RetryCard* userRetry_ = nullptr;
  StaleHintCard* userStale_ = nullptr;
  GlassCard* userCard_ = nullptr;
  IconDisc* avatar_ = nullptr;
  ElidedLabel* name_ = nullptr;
  ElidedLabel* detail_ = nullptr;
  QWidget* idStrip_ = nullptr;
  ElidedLabel* idLine_ = nullptr;
  VariantButton* copy_ = nullptr;
  PrimaryActionButton* primary_ = nullptr;
  VariantButton* secondary_ = nullptr;
  ContentSectionHeader* membershipHeading_ = nullptr;
  IndeterminateProgressBar* membershipLoading_ = nullptr;
  RetryCard* membershipRetry_ = nullptr;
  StaleHintCard* membershipStale_ = nullptr;
  GlassCard* membershipCard_ = nullptr;
  ElidedLabel* membershipTitle_ = nullptr;
  ElidedLabel* membershipSubtitle_ = nullptr;
  QWidget* inviteCard_ = nullptr;
  AccountGroupedEntry* invite_ = nullptr;
  ContentSectionHeader* accountHeading_ = nullptr;
  QList<AccountGroupedEntry*> accountEntries_;
  ContentSectionHeader* settingsHeading_ = nullptr;
  QList<AccountGroupedEntry*> settingsEntries_;
  StatusPill* beta_ = nullptr;
  platform::ProviderWatcher watcher_;  // last: its callbacks end first
};

}  // namespace brisvale
