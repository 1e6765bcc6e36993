/*
 * Reads the user's invitation profile from JSON: code and link, points, counters and the nested
 * reward rules, which have their own reader. Absent texts become empty and absent numbers 0.
 */
#include "models/invite_profile.h"

#include "platform/core/lenient.h"

namespace brisvale {

InviteRewardRules InviteRewardRules::fromJson(const platform::Json& object) {
  const platform::Json& map = platform::objectOrEmpty(object);
  InviteRewardRules rules;
  // Each amount falls back to 0 by itself, so a partial object keeps the amounts it does have.
  rules.registerInviteeDays = platform::readIntOrZero(map, "register_invitee_days");
  rules.registerInviterPoints = platform::readIntOrZero(map, "register_inviter_points");
  rules.firstConnectInviterDays = platform::readIntOrZero(map, "first_connect_inviter_days");
  rules.firstConnectInviterPoints = platform::readIntOrZero(map, "first_connect_inviter_points");
  return rules;
}

InviteProfile InviteProfile::fromJson(const platform::Json& object) {
  const platform::Json& map = platform::objectOrEmpty(object);
  InviteProfile profile;
  profile.inviteCode = platform::readTextOr(map, "invite_code", {});
  profile.inviteLink = platform::readTextOr(map, "invite_link", {});
  // A missing flag counts as off. The balances below are read regardless of it.
  profile.pointsEnabled = platform::readBool(map, "points_enabled").value_or(false);
  profile.pointsBalance = platform::readIntOrZero(map, "points_balance");
  profile.pointsTotalEarned = platform::readIntOrZero(map, "points_total_earned");
  profile.totalInvitees = platform::readIntOrZero(map, "total_invitees");
  profile.pendingReviewCount = platform::readIntOrZero(map, "pending_review_count");
  profile.totalBonusDaysEarned = platform::readIntOrZero(map, "total_bonus_days_earned");
  // Without an object the assignment is skipped and rewardRules keeps its initial value, instead
  // of receiving rules read from nothing.
  if (platform::hasObject(map, "reward_rules"))
    profile.rewardRules = InviteRewardRules::fromJson(platform::readObject(map, "reward_rules"));
  return profile;
}

}  // namespace brisvale
