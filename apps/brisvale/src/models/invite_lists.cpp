/*
 * Reads the invitation programme's two lists, rewards and invited users, from JSON. Each list
 * reader passes its elements to the item's fromJson, and missing texts and numbers become defaults
 * there, so an incomplete element stays in the list.
 */
#include "models/invite_lists.h"

#include "platform/core/lenient.h"

namespace brisvale {

InviteRewardItem InviteRewardItem::fromJson(const platform::Json& object) {
  const platform::Json& map = platform::objectOrEmpty(object);
  InviteRewardItem item;
  item.rewardType = platform::readTextOr(map, "reward_type", {});
  item.status = platform::readTextOr(map, "status", {});
  item.createdAt = platform::readTextOr(map, "created_at", {});
  // Optional, unlike the other texts here, so a caller can tell a reward without a related invitee
  // from one that has one.
  item.relatedInviteeMaskedAccount = platform::readNonEmptyText(map, "related_invitee_masked_account");
  item.displayText = platform::readTextOr(map, "display_text", {});
  return item;
}

InviteRewardsList InviteRewardsList::fromJson(const platform::Json& object) {
  InviteRewardsList list;
  for (const platform::Json* item : platform::readObjectItems(platform::objectOrEmpty(object), "items")) {
    list.items.append(InviteRewardItem::fromJson(*item));
  }
  return list;
}

InviteChild InviteChild::fromJson(const platform::Json& object) {
  const platform::Json& map = platform::objectOrEmpty(object);
  InviteChild child;
  // The fallback equals the member's initialiser, so an entry without an account still shows a
  // masked placeholder instead of a blank.
  child.maskedAccount = platform::readTextOr(map, "masked_account", QStringLiteral("***"));
  child.registeredAt = platform::readTextOr(map, "registered_at", {});
  child.firstConnectAt = platform::readNonEmptyText(map, "first_connect_at");
  child.status = platform::readTextOr(map, "status", {});
  child.rewardStatusSummary = platform::readTextOr(map, "reward_status_summary", {});
  child.totalPointsFromThisInvitee = platform::readIntOrZero(map, "total_points_from_this_invitee");
  child.totalDaysFromThisInvitee = platform::readIntOrZero(map, "total_days_from_this_invitee");
  return child;
}

InviteChildrenList InviteChildrenList::fromJson(const platform::Json& object) {
  const platform::Json& map = platform::objectOrEmpty(object);
  InviteChildrenList list;
  for (const platform::Json* item : platform::readObjectItems(map, "items"))
    list.items.append(InviteChild::fromJson(*item));
  // Taken from the answer, not from the items read: a page of 20 out of 57 gives 57. A missing
  // number gives 0 even when items were read.
  list.total = platform::readIntOrZero(map, "total");
  return list;
}

}  // namespace brisvale
