// What the invitation screen shows for a state: each section's precedence, the stat tiles,
// the rule defaults, the invitee and reward cards, the points filter and "加载更多".

#include "pages/account/invite_view.h"

#include <gtest/gtest.h>

#include "qt_printers.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;
using B = InviteSectionBody;

// A state goes into buildInviteView and the tests check the finished view: which body each section
// shows, and the texts of its tiles, rules and cards. A fresh InviteState counts as loading in all
// three sections, so the tests start from this helper, which clears those flags, and set just what
// they need. The view is a plain result of the state, so it must be built again after every change
// to it.
InviteState loaded() {
  InviteState s;
  s.profileLoading = s.inviteesLoading = s.rewardsLoading = false;
  return s;
}

// Joins label and value into one string, so a single comparison covers the content, the number and
// the order of the tiles.
QStringList labels(const InviteView& view) {
  QStringList list;
  for (const InviteStat& stat : view.stats) list.append(stat.label + u"="_s + stat.value);
  return list;
}

TEST(InviteViewTest, SectionPrecedence) {
  struct Case {
    const char* name;
    InviteState state;
    B profile, invitees, rewards;
    // Not the same as having content: the block is also shown while loading and on an error, and
    // is hidden just in the empty case.
    bool profileShown;
  };
  InviteState errors = loaded();
  errors.profileError = u"p"_s;
  errors.inviteesError = u"i"_s;
  errors.rewardsError = u"r"_s;
  errors.profile = InviteProfile{};  // kept, under the error block
  InviteState empty = loaded();
  InviteState filled = loaded();
  filled.profile = InviteProfile{};
  filled.invitees = {InviteChild{}};
  // The kind is "days" on purpose. A points reward would be filtered out, as the default profile
  // has points off, and the section would then be empty.
  filled.rewards = {InviteRewardItem{u"days"_s, {}, {}, std::nullopt, {}}};
  const Case cases[] = {
      {"loading", InviteState{}, B::loading, B::loading, B::loading, true},
      {"errors", errors, B::error, B::error, B::error, true},
      {"empty", empty, B::empty, B::empty, B::empty, false},
      {"content", filled, B::content, B::content, B::content, true},
  };
  for (const Case& c : cases) {
    const InviteView view = buildInviteView(c.state);
    EXPECT_EQ(view.profileBody, c.profile) << c.name;
    EXPECT_EQ(view.inviteesBody, c.invitees) << c.name;
    EXPECT_EQ(view.rewardsBody, c.rewards) << c.name;
    EXPECT_EQ(view.profileShown, c.profileShown) << c.name;
  }
  EXPECT_EQ(buildInviteView(errors).inviteesError, u"i"_s);
}

TEST(InviteViewTest, StatsRulesAndPoints) {
  InviteState s = loaded();
  InviteProfile p;
  p.totalBonusDaysEarned = 4;
  p.totalInvitees = 2;
  s.profile = p;
  // The review tile is absent while its count is zero, and the points tiles while points are off.
  EXPECT_EQ(labels(buildInviteView(s)), (QStringList{u"累计会员天数=4"_s, u"累计邀请=2 人"_s}));
  p.pendingReviewCount = 1;
  p.pointsEnabled = true;
  p.pointsBalance = 7;
  p.pointsTotalEarned = 9;
  // The state holds its own copy of the profile, so changes to p have no effect until it is
  // assigned again.
  s.profile = p;
  EXPECT_EQ(labels(buildInviteView(s)),
            (QStringList{u"累计会员天数=4"_s, u"累计邀请=2 人"_s, u"审核中=1"_s, u"当前积分=7"_s, u"累计积分=9"_s}));
  // Without a profile (loading or failed) the rules read the defaults.
  EXPECT_EQ(buildInviteView(InviteState{}).ruleLines.size(), 3);
  EXPECT_TRUE(buildInviteView(InviteState{}).ruleLines[1].contains(u" 3 天会员"_s));
}

TEST(InviteViewTest, CardsAndTheLoadMoreButton) {
  // A fixed zone keeps the expected times independent of the machine the test runs on.
  const QTimeZone utc(0);
  InviteState s = loaded();
  InviteChild child;
  child.maskedAccount = u"c***@example.com"_s;
  child.registeredAt = u"not a time"_s;
  child.status = u"qualified"_s;
  s.invitees = {child};
  // One row is held out of a total of two, so there is more to load. With the total set to 1
  // further down, the button goes.
  s.inviteeTotal = 2;
  s.rewards = {InviteRewardItem{u"points"_s, u"granted"_s, u""_s, u""_s, u"+10"_s}};
  InviteView view = buildInviteView(s, utc);
  ASSERT_EQ(view.invitees.size(), 1);
  EXPECT_EQ(view.invitees[0],
            (InviteChildCard{u"c***@example.com"_s, u"注册时间：not a time"_s, u"首次连接：未完成首次连接"_s,
                             u"状态：已完成连接"_s, QString(), u"奖励发放中"_s}));
  EXPECT_TRUE(view.loadMoreShown);
  // Points rewards are hidden while points are off (also without a profile).
  EXPECT_EQ(view.rewardsBody, B::empty);

  InviteProfile points;
  points.pointsEnabled = true;
  s.profile = points;
  s.inviteeTotal = 1;
  s.rewards.append(
      InviteRewardItem{u"days"_s, u"pending_review"_s, u"2026-01-31T20:05:00Z"_s, u"d***@example.com"_s, QString()});
  view = buildInviteView(s, utc);
  EXPECT_FALSE(view.loadMoreShown);
  ASSERT_EQ(view.rewards.size(), 2);
  // The empty time turns into "-" and the empty friend account into no line at all.
  EXPECT_EQ(view.rewards[0], (InviteRewardCard{u"+10"_s, u"已发放 · -"_s, std::nullopt}));
  // With no reward text to use as a title the general one is taken. The time stays 20:05 because
  // the zone is UTC.
  EXPECT_EQ(view.rewards[1],
            (InviteRewardCard{u"邀请奖励"_s, u"审核中 · 2026-01-31 20:05"_s, u"好友：d***@example.com"_s}));
}

}  // namespace
}  // namespace brisvale
