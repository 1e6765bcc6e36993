#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "l10n/app_locale.h"
#include "l10n/app_localizations.h"
#include "models/dedicated_instance.h"
#include "models/invite_profile.h"
#include "models/membership_info.h"
#include "models/user_info.h"
#include "platform/state/async_value.h"
#include "services/cache/cached_load_state.h"

// What the account hub shows for its provider values and the active language: every text,
// which part is visible, and what each entry and button does. Pure.
namespace brisvale {

// What a tap on the hub does.
enum class AccountHubAction {
  signIn,
  registration,
  refreshAccount,
  signOut,
  copyUserId,
  membership,
  invite,
  security,
  devices,
  orders,
  language,
  helpCenter,
  about,
  retryUser,
  retryMembership,
};

// The provider values the hub follows.
struct AccountHubInputs {
  platform::AsyncValue<CachedLoadState<UserInfo>> user;
  platform::AsyncValue<CachedLoadState<MembershipInfo>> membership;
  platform::AsyncValue<QList<DedicatedInstance>> instances;
  platform::AsyncValue<bool> loggedIn;
  std::optional<AppLocale> localeChoice;  // none: follow the system
  // Read only while signed in.
  platform::AsyncValue<std::optional<InviteProfile>> invite;
  bool operator==(const AccountHubInputs&) const = default;
};

// A section that loads: the bar, the error card, or the value (kept while it reloads).
enum class AccountHubPhase { loading, error, value };

struct AccountHubEntry {
  QString key;  // automation key
  char16_t icon = 0;
  QString title;
  QString subtitle;
  std::optional<AccountHubAction> action;  // none: the entry does not react
  bool divider = false;
  bool operator==(const AccountHubEntry&) const = default;
};

struct AccountHubButton {
  QString key;
  QString label;
  char16_t icon = 0;
  AccountHubAction action = AccountHubAction::signIn;
  bool operator==(const AccountHubButton&) const = default;
};

struct AccountHubUserCard {
  bool authenticated = false;
  char16_t avatarIcon = 0;
  QString name;
  QString detail;
  QString userId;     // what "复制" copies; empty when signed out
  QString idLine;     // "用户 ID：" and the id; empty when signed out
  QString copyLabel;  // "复制" / "Copy"
  AccountHubButton primary;
  AccountHubButton secondary;
};

struct AccountHubView {
  QString title;
  QString backLabel;
  QString retryLabel;  // "重试" in both languages

  AccountHubPhase userPhase = AccountHubPhase::loading;
  QString userErrorTitle;
  QString userErrorText;
  std::optional<QString> userStaleText;
  AccountHubUserCard user;

  QString membershipHeading;
  AccountHubPhase membershipPhase = AccountHubPhase::loading;
  QString membershipErrorTitle;
  QString membershipErrorText;
  std::optional<QString> membershipStaleText;
  QString membershipTitle;
  QString membershipSubtitle;

  std::optional<AccountHubEntry> invite;  // only while signed in
  QString accountHeading;
  QList<AccountHubEntry> accountEntries;
  QString settingsHeading;
  QList<AccountHubEntry> settingsEntries;
  QString betaNotice;
};

AccountHubView buildAccountHubView(const AccountHubInputs& inputs, const AppLocalizations& l10n);

}  // namespace brisvale
