/*
 * Picks the account pill's text by testing for a paid VIP first and then going by the membership
 * status.
 */
#include "pages/home/home_header_membership_label.h"

#include "platform/core/text.h"

namespace brisvale {

namespace {

bool isPaidVip(const MembershipInfo& membership) {
  // The flag outranks the status, so an expired membership with isVip set still gets "VIP会员".
  if (membership.isVip) return true;
  switch (membership.status) {
    case MembershipStatus::active:
    case MembershipStatus::gracePeriod:
    case MembershipStatus::trialing: {
      // A missing plan id becomes an empty string and counts as not paid; trimming and
      // lower-casing make " Trial " equal "trial".
      const QString plan = platform::trimWs(membership.planId.value_or(QString())).toLower();
      return !plan.isEmpty() && plan != QLatin1String("trial") && plan != QLatin1String("velmora_free") &&
             plan != QLatin1String("free");
    }
    default:
      return false;
  }
}

}  // namespace

QString homeHeaderAccountLabelForMembership(const std::optional<MembershipInfo>& membership) {
  if (!membership) return QStringLiteral("…");
  if (isPaidVip(*membership)) return QStringLiteral("VIP会员");
  switch (membership->status) {
    case MembershipStatus::none:
    case MembershipStatus::expired:
      return QStringLiteral("免费会员");
    case MembershipStatus::free:
      // Tested before the bonus, so a used-up allowance is shown even while the sign-up bonus is
      // active.
      if (!membership->canConnect) return QStringLiteral("额度已用完");
      if (membership->freeEntitlement && membership->freeEntitlement->signupBonusActive) {
        return QStringLiteral("新用户试用");
      }
      return QStringLiteral("免费权益");
    case MembershipStatus::trialing:
    case MembershipStatus::active:
    case MembershipStatus::gracePeriod:
      return QStringLiteral("VIP会员");
  }
  return QStringLiteral("免费会员");
}

}  // namespace brisvale
