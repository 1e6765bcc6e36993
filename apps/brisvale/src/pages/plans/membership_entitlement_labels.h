#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

#include "l10n/app_localizations.h"
#include "models/dedicated_instance.h"
#include "models/membership_info.h"
#include "platform/core/utc_time.h"

// The summary of the user's entitlement on the plans screen's status card and the account
// hub's membership entry: the dedicated line that represents the user (it takes precedence over
// the shared membership), and every label of the summary. Pure. Texts are Chinese unless a
// pair is given in the comments; local dates are the system zone's.
namespace brisvale {

// Status exactly "active", "provisioning" or "pending".
bool isEffectiveDedicatedInstance(const DedicatedInstance& instance);

// The dedicated line that represents the user.
struct PrimaryDedicatedEntitlement {
  DedicatedInstance instance;

  bool isTeam() const;
  // "团队专属线路" / "Team Line", else "个人专属线路" / "Personal Line".
  QString vipTitle(const AppLocalizations& l10n) const;
  // "到期 " / "Expires " and the expiry text; empty when it is blank or "—".
  QString expiryLabel(const AppLocalizations& l10n) const;
  // The scope label of the line ("domestic": Mainland China, anything else International).
  QString regionHint(const AppLocalizations& l10n) const;
  // "专属生效" / "Dedicated active".
  QString pillLabel(const AppLocalizations& l10n) const;

  bool operator==(const PrimaryDedicatedEntitlement&) const = default;
};

// The effective lines, team lines first, then by expiry text, greatest first (a stable sort);
// the first of them, or none.
std::optional<PrimaryDedicatedEntitlement> pickPrimaryDedicatedEntitlement(const QList<DedicatedInstance>& instances);

// The status card: title, pill and subtitle (parts joined by " · "; the remaining days only for
// trialing, active and grace-period memberships, measured at `now`).
QString membershipPrimaryTitleLabel(const MembershipInfo& membership, const QList<DedicatedInstance>& instances,
                                    const AppLocalizations& l10n);
QString membershipPrimaryPillLabel(const MembershipInfo& membership, const QList<DedicatedInstance>& instances,
                                   const AppLocalizations& l10n);
QString membershipPrimarySubtitle(const MembershipInfo& membership, const QList<DedicatedInstance>& instances,
                                  const AppLocalizations& l10n, platform::UtcTime now);
// The account hub's membership line.
QString membershipAccountEntrySubtitle(const MembershipInfo& membership, const QList<DedicatedInstance>& instances,
                                       const AppLocalizations& l10n);

// By status: free (quota used up, sign-up bonus, minutes left today, or free entitlements),
// expired, else the period label.
QString membershipEntitlementSummary(const MembershipInfo& membership);
// Minutes rounded up: "不足 1 分钟", "1 分钟", "N 分钟".
QString formatRemainingMinutes(qint64 seconds);

// Calendar days from today to the end date (trial end, else expiry), both local, at least 0;
// -1 without a date. Counted as dates, so a day with a clock change counts as one day.
int membershipRemainingDaysLocal(const MembershipInfo& membership, platform::UtcTime now);
// -1: the summary for a free membership, else "内测阶段暂不限制连接"; 0: "今日到期或已到期";
// n: "剩余 n 天".
QString membershipRemainingDaysLabelLocal(const MembershipInfo& membership, platform::UtcTime now);

// The status card's colour and icon: green with a verified mark for a dedicated line or a
// trialing, active or grace-period membership; orange with an information icon for none; teal
// with a gift card for free; red with an error icon for expired.
struct MembershipStatusLook {
  QColor colour;
  char16_t icon = 0;
  bool operator==(const MembershipStatusLook&) const = default;
};
MembershipStatusLook membershipStatusLook(const MembershipInfo& membership, const QList<DedicatedInstance>& instances);

// What the status card shows.
struct MembershipStatusCardModel {
  QString pill;
  QString title;
  QString subtitle;
  QString refreshTooltip;  // "刷新会员状态" / "Refresh membership"
  MembershipStatusLook look;
  bool operator==(const MembershipStatusCardModel&) const = default;
};
MembershipStatusCardModel membershipStatusCardModel(const MembershipInfo& membership,
                                                    const QList<DedicatedInstance>& instances,
                                                    const AppLocalizations& l10n, platform::UtcTime now);

}  // namespace brisvale
