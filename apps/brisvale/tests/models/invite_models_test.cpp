// The invitation programme's profile, rewards and children.

#include <gtest/gtest.h>

#include <string>

#include "models/invite_lists.h"
#include "models/invite_profile.h"
#include "platform/core/json.h"
#include "platform/core/lenient.h"

namespace brisvale {
namespace {

using platform::parseJson;

// Text is accepted after trimming and without regard to case, so " TRUE " is on, but "yes" is not
// a known word. The values are pasted raw into the body, which is why the text cases carry their
// own JSON quotes.
TEST(InviteProfileTest, PointsEnabledTable) {
  const std::pair<const char*, bool> cases[] = {
      {R"("1")", true},    {R"(" TRUE ")", true}, {"true", true},   {"1", true},
      {R"("yes")", false}, {R"("0")", false},     {"false", false}, {"null", false},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(InviteProfile::fromJson(parseJson(std::string(R"({"points_enabled": )") + value + "}")).pointsEnabled,
              expected)
        << value;
  }
  EXPECT_FALSE(InviteProfile::fromJson(parseJson("{}")).pointsEnabled);
}

// Whole numbers may arrive as text, so "12" gives 12. Anything with a fraction part gives 0 rather
// than a rounded value: 1.5, and 2.0 as well, although it is whole. The unreadable "x" gives 0
// too.
TEST(InviteProfileTest, NumbersAndRules) {
  const auto profile = InviteProfile::fromJson(parseJson(R"({"invite_code": "AB12", "invite_link": "https://i/AB12",
      "points_balance": "12", "points_total_earned": 1.5, "total_invitees": 2.0, "pending_review_count": "x",
      "total_bonus_days_earned": 9})"));
  EXPECT_EQ(profile.inviteCode, "AB12");
  EXPECT_EQ(profile.inviteLink, "https://i/AB12");
  EXPECT_EQ(profile.pointsBalance, 12);
  EXPECT_EQ(profile.pointsTotalEarned, 0);
  EXPECT_EQ(profile.totalInvitees, 0);
  EXPECT_EQ(profile.pendingReviewCount, 0);
  EXPECT_EQ(profile.totalBonusDaysEarned, 9);
  // With no reward_rules at all the built-in rules 1, 0, 3, 0 apply. An array counts as absent and
  // gives the same, but an empty object is a real answer whose missing members each read as 0.
  EXPECT_EQ(profile.rewardRules, (InviteRewardRules{1, 0, 3, 0}));

  EXPECT_EQ(InviteProfile::fromJson(parseJson(R"({"reward_rules": {}})")).rewardRules, (InviteRewardRules{0, 0, 0, 0}));
  EXPECT_EQ(InviteProfile::fromJson(parseJson(R"({"reward_rules": []})")).rewardRules, (InviteRewardRules{1, 0, 3, 0}));
  EXPECT_EQ(InviteProfile::fromJson(parseJson(R"({"reward_rules": {"register_invitee_days": "2",
      "register_inviter_points": 10, "first_connect_inviter_days": 5, "first_connect_inviter_points": 20}})"))
                .rewardRules,
            (InviteRewardRules{2, 10, 5, 20}));
}

// An empty related account reads as unset, not as an empty text. The bare 7 becomes a default
// item, so the list keeps its three entries.
TEST(InviteListsTest, RewardItems) {
  const auto list = InviteRewardsList::fromJson(parseJson(R"({"items": [
      {"reward_type": "register", "status": "granted", "created_at": "2026-06-26T08:00:00Z",
       "related_invitee_masked_account": "a***@x.com", "display_text": "+1 天", "amount": 1},
      {"related_invitee_masked_account": ""}, 7], "total": 3})"));
  ASSERT_EQ(list.items.size(), 3);
  EXPECT_EQ(list.items[0], (InviteRewardItem{"register", "granted", "2026-06-26T08:00:00Z", "a***@x.com", "+1 天"}));
  EXPECT_EQ(list.items[1].relatedInviteeMaskedAccount, std::nullopt);
  EXPECT_EQ(list.items[2], InviteRewardItem{});
}

// The total comes from the answer and not from the list: "41" gives 41 while only two entries are
// present. An empty first_connect_at is unset, "5" reads as 5 points, and the entry that is no
// object gets the mask "***" as its account.
TEST(InviteListsTest, Children) {
  const auto list = InviteChildrenList::fromJson(parseJson(R"({"items": [
      {"masked_account": "b***", "registered_at": "2026-06-01", "first_connect_at": "", "status": "registered",
       "reward_status_summary": "待首连", "total_points_from_this_invitee": "5", "total_days_from_this_invitee": 1},
      "x"], "total": "41"})"));
  ASSERT_EQ(list.items.size(), 2);
  EXPECT_EQ(list.items[0], (InviteChild{"b***", "2026-06-01", std::nullopt, "registered", "待首连", 5, 1}));
  EXPECT_EQ(list.items[1].maskedAccount, "***");
  EXPECT_EQ(list.total, 41);
  EXPECT_EQ(InviteChild::fromJson(parseJson(R"({"first_connect_at": "2026-06-02"})")).firstConnectAt, "2026-06-02");
}

// Absent and null mean no items. A present value of another type throws, even the empty object and
// 0, so a malformed answer is not mistaken for an empty list.
TEST(InviteListsTest, ItemsThatAreNotAListFail) {
  for (const char* body : {"{}", R"({"items": null})"}) {
    EXPECT_TRUE(InviteRewardsList::fromJson(parseJson(body)).items.isEmpty()) << body;
    EXPECT_TRUE(InviteChildrenList::fromJson(parseJson(body)).items.isEmpty()) << body;
  }
  for (const char* body : {R"({"items": {}})", R"({"items": "a"})", R"({"items": 0})"}) {
    EXPECT_THROW(InviteRewardsList::fromJson(parseJson(body)), platform::JsonTypeError) << body;
    EXPECT_THROW(InviteChildrenList::fromJson(parseJson(body)), platform::JsonTypeError) << body;
  }
}

}  // namespace
}  // namespace brisvale
