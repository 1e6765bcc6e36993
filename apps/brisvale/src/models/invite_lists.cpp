#include "models/invite_lists.h"

#include "models/account_json.h"

namespace brisvale {

namespace aj = account_json;

InviteRewardItem InviteRewardItem::fromJson(const platform::Json& object) {
  const platform::Json& map = aj::asMap(object);
  InviteRewardItem item;
  item.rewardType = aj::textOr(map, "reward_type", {});
  item.status = aj::textOr(map, "status", {});
  item.createdAt = aj::textOr(map, "created_at", {});
  item.relatedInviteeMaskedAccount = aj::nonEmptyText(map, "related_invitee_masked_account");
  item.displayText = aj::textOr(map, "display_text", {});
  return item;
}

InviteRewardsList InviteRewardsList::fromJson(const platform::Json& object) {
  InviteRewardsList list;
  for (const platform::Json* item : aj::objectItems(aj::asMap(object), "items")) {
    list.items.append(InviteRewardItem::fromJson(*item));
  }
  return list;
}

InviteChild InviteChild::fromJson(const platform::Json& object) {
  const platform::Json& map = aj::asMap(object);
  InviteChild child;
  child.maskedAccount = aj::textOr(map, "masked_account", QStringLiteral("***"));
  child.registeredAt = aj::textOr(map, "registered_at", {});
  child.firstConnectAt = aj::nonEmptyText(map, "first_connect_at");
  child.status = aj::textOr(map, "status", {});
  child.rewardStatusSummary = aj::textOr(map, "reward_status_summary", {});
  child.totalPointsFromThisInvitee = aj::wholeNumberOrZero(map, "total_points_from_this_invitee");
  child.totalDaysFromThisInvitee = aj::wholeNumberOrZero(map, "total_days_from_this_invitee");
  return child;
}

InviteChildrenList InviteChildrenList::fromJson(const platform::Json& object) {
  const platform::Json& map = aj::asMap(object);
  InviteChildrenList list;
  for (const platform::Json* item : aj::objectItems(map, "items")) list.items.append(InviteChild::fromJson(*item));
  list.total = aj::wholeNumberOrZero(map, "total");
  return list;
}

}  // namespace brisvale
