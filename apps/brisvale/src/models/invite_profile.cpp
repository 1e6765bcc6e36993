#include "models/invite_profile.h"

#include "models/account_json.h"

namespace brisvale {

namespace aj = account_json;

InviteRewardRules InviteRewardRules::fromJson(const platform::Json& object) {
  const platform::Json& map = aj::asMap(object);
  InviteRewardRules rules;
  rules.registerInviteeDays = aj::wholeNumberOrZero(map, "register_invitee_days");
  rules.registerInviterPoints = aj::wholeNumberOrZero(map, "register_inviter_points");
  rules.firstConnectInviterDays = aj::wholeNumberOrZero(map, "first_connect_inviter_days");
  rules.firstConnectInviterPoints = aj::wholeNumberOrZero(map, "first_connect_inviter_points");
  return rules;
}

InviteProfile InviteProfile::fromJson(const platform::Json& object) {
  const platform::Json& map = aj::asMap(object);
  InviteProfile profile;
  profile.inviteCode = aj::textOr(map, "invite_code", {});
  profile.inviteLink = aj::textOr(map, "invite_link", {});
  profile.pointsEnabled = aj::readBool(map, "points_enabled", false);
  profile.pointsBalance = aj::wholeNumberOrZero(map, "points_balance");
  profile.pointsTotalEarned = aj::wholeNumberOrZero(map, "points_total_earned");
  profile.totalInvitees = aj::wholeNumberOrZero(map, "total_invitees");
  profile.pendingReviewCount = aj::wholeNumberOrZero(map, "pending_review_count");
  profile.totalBonusDaysEarned = aj::wholeNumberOrZero(map, "total_bonus_days_earned");
  if (aj::hasObject(map, "reward_rules"))
    profile.rewardRules = InviteRewardRules::fromJson(aj::objectAt(map, "reward_rules"));
  return profile;
}

}  // namespace brisvale
