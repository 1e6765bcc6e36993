/*
 * Turns a membership record and the list of dedicated lines into the texts, colour and icon that
 * sum up the user's entitlement. The labels that take the list first ask
 * pickPrimaryDedicatedEntitlement for one line, and only when it finds none does the membership's
 * status decide what they say. membershipStatusCardModel gathers the title, pill, subtitle and
 * look into one value for the card. Nothing is kept between calls, and the time is passed in, so
 * the day counts depend only on it, the membership and the system time zone.
 */
#include "pages/plans/membership_entitlement_labels.h"

#include <QDate>
#include <QStringList>

#include <algorithm>

#include "models/plan_display_rules.h"
#include "pages/plans/purchase_labels.h"
#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"

namespace brisvale {

namespace {

// fromUtf16 gets no length here, so it reads up to the terminating zero: both arguments must be
// zero-terminated, as u"" literals are.
QString pick(const AppLocalizations& l10n, const char16_t* zh, const char16_t* en) {
  return QString::fromUtf16(isZh(l10n) ? zh : en);
}

// An empty part would leave two separators in a row, so callers test the hint, the expiry and the
// days for emptiness before appending them.
QString joined(const QStringList& parts) { return parts.join(QStringLiteral(" · ")); }

QString includesShared(const AppLocalizations& l10n) {
  return pick(l10n, u"含公共线路权限", u"Includes shared locations");
}

}  // namespace

// The match is exact and case-sensitive, so "Active" does not count. A line that is still pending
// or provisioning already takes precedence over the membership.
bool isEffectiveDedicatedInstance(const DedicatedInstance& instance) {
  return instance.status == u"active" || instance.status == u"provisioning" || instance.status == u"pending";
}

// A type other than exactly "team", an empty one included, makes the line a personal one.
bool PrimaryDedicatedEntitlement::isTeam() const { return instance.dedicatedType == u"team"; }

QString PrimaryDedicatedEntitlement::vipTitle(const AppLocalizations& l10n) const {
  return isTeam() ? pick(l10n, u"团队专属线路", u"Team Line") : pick(l10n, u"个人专属线路", u"Personal Line");
}

QString PrimaryDedicatedEntitlement::expiryLabel(const AppLocalizations& l10n) const {
  // Trimmed before the test, so " — " also counts as no date, and the text shown has no outer
  // blanks.
  const QString expiry = instance.expiresAtDisplay.trimmed();
  if (expiry.isEmpty() || expiry == u"—") return {};
  return pick(l10n, u"到期 ", u"Expires ") + expiry;
}

QString PrimaryDedicatedEntitlement::regionHint(const AppLocalizations& l10n) const {
  return localizedInstanceScopeLabel(l10n, instance.regionScope);
}

QString PrimaryDedicatedEntitlement::pillLabel(const AppLocalizations& l10n) const {
  return pick(l10n, u"专属生效", u"Dedicated active");
}

// The result holds its own copy of the chosen line, so it stays valid after the list passed in is
// gone.
std::optional<PrimaryDedicatedEntitlement> pickPrimaryDedicatedEntitlement(const QList<DedicatedInstance>& instances) {
  QList<DedicatedInstance> effective;
  for (const DedicatedInstance& instance : instances) {
    if (isEffectiveDedicatedInstance(instance)) effective.append(instance);
  }
  if (effective.isEmpty()) return std::nullopt;
  // Stability matters when two lines tie on both keys: the one listed first wins, so the same list
  // gives the same line to each label that asks.
  std::stable_sort(effective.begin(), effective.end(), [](const DedicatedInstance& a, const DedicatedInstance& b) {
    const bool teamA = a.dedicatedType == u"team";
    const bool teamB = b.dedicatedType == u"team";
    if (teamA != teamB) return teamA;
    // Compared as text, not as dates: "2025-12-01" goes ahead of "2025-03-01", and an empty text
    // goes last. The strict > returns false for equal texts, as the sort requires.
    return QString::compare(a.expiresAtDisplay, b.expiresAtDisplay) > 0;
  });
  return PrimaryDedicatedEntitlement{effective.first()};
}

QString membershipPrimaryTitleLabel(const MembershipInfo& membership, const QList<DedicatedInstance>& instances,
                                    const AppLocalizations& l10n) {
  if (const auto entitlement = pickPrimaryDedicatedEntitlement(instances)) return entitlement->vipTitle(l10n);
  return membership.statusLabel();
}

QString membershipPrimaryPillLabel(const MembershipInfo& membership, const QList<DedicatedInstance>& instances,
                                   const AppLocalizations& l10n) {
  if (const auto entitlement = pickPrimaryDedicatedEntitlement(instances)) return entitlement->pillLabel(l10n);
  // With no default here, a compiler can warn when a new status has no label; the empty string
  // after the switch answers a value outside the enumerators.
  switch (membership.status) {
    case MembershipStatus::none:
      return QStringLiteral("未开通");
    case MembershipStatus::free:
      return QStringLiteral("免费权益");
    case MembershipStatus::trialing:
      return QStringLiteral("试用中");
    case MembershipStatus::active:
      return QStringLiteral("生效中");
    case MembershipStatus::expired:
      return QStringLiteral("已过期");
    case MembershipStatus::gracePeriod:
      return QStringLiteral("宽限期");
  }
  return {};
}

QString membershipPrimarySubtitle(const MembershipInfo& membership, const QList<DedicatedInstance>& instances,
                                  const AppLocalizations& l10n, platform::UtcTime now) {
  QStringList parts;
  if (const auto entitlement = pickPrimaryDedicatedEntitlement(instances)) {
    parts.append(includesShared(l10n));
    // The hint lives only inside this if, and an empty one is left out together with its
    // separator.
    if (const QString hint = entitlement->regionHint(l10n); !hint.isEmpty()) parts.append(hint);
    if (const QString expiry = entitlement->expiryLabel(l10n); !expiry.isEmpty()) parts.append(expiry);
    parts.append(membership.deviceUsageLabel());
    return joined(parts);
  }
  parts.append(membershipEntitlementSummary(membership));
  parts.append(membership.deviceUsageLabel());
  parts.append(QStringLiteral("当前套餐：") + membershipPlanDisplayName(membership.planId, membership.planName));
  const MembershipStatus status = membership.status;
  // Free is left out because its days label, without an end date, would be the same summary that
  // already opens the subtitle.
  if (status == MembershipStatus::active || status == MembershipStatus::gracePeriod ||
      status == MembershipStatus::trialing) {
    if (const QString days = membershipRemainingDaysLabelLocal(membership, now); !days.isEmpty()) parts.append(days);
  }
  return joined(parts);
}

// This line stands without a title beside it, so it opens with the line's title or the
// membership's status; region and remaining days are left out.
QString membershipAccountEntrySubtitle(const MembershipInfo& membership, const QList<DedicatedInstance>& instances,
                                       const AppLocalizations& l10n) {
  QStringList parts;
  if (const auto entitlement = pickPrimaryDedicatedEntitlement(instances)) {
    parts.append(entitlement->vipTitle(l10n));
    parts.append(includesShared(l10n));
    if (const QString expiry = entitlement->expiryLabel(l10n); !expiry.isEmpty()) parts.append(expiry);
    parts.append(membership.deviceUsageLabel());
    return joined(parts);
  }
  parts.append(membership.statusLabel());
  parts.append(membershipEntitlementSummary(membership));
  parts.append(membership.deviceUsageLabel());
  return joined(parts);
}

QString membershipEntitlementSummary(const MembershipInfo& membership) {
  switch (membership.status) {
    case MembershipStatus::free:
      // Tested first, so a used-up quota is reported even while the sign-up bonus is active.
      if (!membership.canConnect) return QStringLiteral("今日免费时长已用完");
      if (membership.freeEntitlement && membership.freeEntitlement->signupBonusActive) {
        return QStringLiteral("新用户试用 · 注册礼生效中");
      }
      if (membership.freeEntitlement) {
        // Use may run past the quota: 3600 - 4000 = -400 becomes 0, which reads "不足 1 分钟".
        const qint64 left = std::max<qint64>(
            0, membership.freeEntitlement->dailyQuotaSeconds - membership.freeEntitlement->usedSeconds);
        return QStringLiteral("今日剩余 ") + formatRemainingMinutes(left);
      }
      return QStringLiteral("免费权益可用");
    case MembershipStatus::expired:
      return QStringLiteral("会员已过期");
    // Reached by none, trialing, active and grace period.
    default:
      return membership.periodLabel();
  }
}

QString formatRemainingMinutes(qint64 seconds) {
  // Rounded up; no negative counts reach here (the caller clamps at 0).
  const qint64 minutes = seconds <= 0 ? 0 : (seconds - 1) / 60 + 1;
  // Worked through: 0 s gives 0 minutes and this text, 1 s and 60 s give 1, 61 s gives 60 / 60 + 1
  // = 2.
  if (minutes < 1) return QStringLiteral("不足 1 分钟");
  if (minutes == 1) return QStringLiteral("1 分钟");
  return QString::number(minutes) + QStringLiteral(" 分钟");
}

int membershipRemainingDaysLocal(const MembershipInfo& membership, platform::UtcTime now) {
  const std::optional<platform::UtcTime> end = membership.trialEndsAt ? membership.trialEndsAt : membership.expiresAt;
  // Real counts are clamped to 0 or more below, so -1 can only mean that there is no end date.
  if (!end) return -1;
  // Both moments become local dates before they are subtracted, so from 23:30 today to 00:30
  // tomorrow counts as 1 day, not 0.
  const QDate today = platform::toLocalDateTime(now).date();
  const QDate endDay = platform::toLocalDateTime(*end).date();
  return static_cast<int>(std::max<qint64>(0, today.daysTo(endDay)));
}

QString membershipRemainingDaysLabelLocal(const MembershipInfo& membership, platform::UtcTime now) {
  const int days = membershipRemainingDaysLocal(membership, now);
  if (days < 0) {
    return membership.status == MembershipStatus::free ? membershipEntitlementSummary(membership)
                                                       : QStringLiteral("内测阶段暂不限制连接");
  }
  // An end date in the past is clamped to 0 as well, so this text has to cover both cases.
  if (days == 0) return QStringLiteral("今日到期或已到期");
  return QStringLiteral("剩余 ") + QString::number(days) + QStringLiteral(" 天");
}

MembershipStatusLook membershipStatusLook(const MembershipInfo& membership, const QList<DedicatedInstance>& instances) {
  // fromRgba keeps the alpha of the token, which the plain QColor constructor for an RGB value
  // would drop.
  const MembershipStatusLook verified{QColor::fromRgba(AppThemeTokens::kGreen), AppIcons::verified};
  if (pickPrimaryDedicatedEntitlement(instances)) return verified;
  switch (membership.status) {
    case MembershipStatus::none:
      return {QColor::fromRgba(AppThemeTokens::kAmber), AppIcons::info};
    case MembershipStatus::free:
      return {QColor::fromRgba(AppThemeTokens::kTeal), AppIcons::cardGiftcard};
    case MembershipStatus::expired:
      return {QColor::fromRgba(AppThemeTokens::kRed), AppIcons::errorFilled};
    default:
      return verified;
  }
}

MembershipStatusCardModel membershipStatusCardModel(const MembershipInfo& membership,
                                                    const QList<DedicatedInstance>& instances,
                                                    const AppLocalizations& l10n, platform::UtcTime now) {
  // The values fill the fields by position, pill before title; three neighbours are strings, so a
  // swapped pair would still compile.
  return {membershipPrimaryPillLabel(membership, instances, l10n),
          membershipPrimaryTitleLabel(membership, instances, l10n),
          membershipPrimarySubtitle(membership, instances, l10n, now),
          pick(l10n, u"刷新会员状态", u"Refresh membership"), membershipStatusLook(membership, instances)};
}

}  // namespace brisvale
