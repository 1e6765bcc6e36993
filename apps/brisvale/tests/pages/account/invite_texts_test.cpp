// The invitation screen's texts: rule lines (argument order, defaults, points), visibility,
// reward details, status labels, times, the share text, the hub's line and the error texts.

#include "pages/account/invite_texts.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "qt_printers.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;

// Each test passes literal values to the text functions and compares whole strings, so wording,
// punctuation and order are all fixed. The functions cover three kinds of input: known values get
// a text of their own, unknown ones are mostly passed through as received, and empty or absent
// ones get a placeholder or default. The profile-based overloads are checked against the same rule
// lines as the plain ones.
TEST(InviteTextsTest, RuleLines) {
  const QString review = u"• 部分奖励可能进入审核，通过后会自动发放"_s;
  // Distinct values catch the argument order.
  EXPECT_EQ(
      inviteRewardRuleLines(2, 5, 7, 11, true),
      (QStringList{u"• 好友使用你的邀请码注册，好友可获得 2 天会员体验"_s, u"• 好友首次成功连接后，你可获得 5 天会员"_s,
                   u"• 好友注册成功，你可获得 7 积分"_s, u"• 好友首次连接成功，你可获得 11 积分"_s, review}));
  // A reward of zero points loses its line, leaving two lines about days and the review line.
  EXPECT_EQ(inviteRewardRuleLines(2, 5, 0, 0, true).size(), 3);
  // The last argument turns points off as a whole: 7 and 11 are given, yet both lines are gone.
  EXPECT_EQ(inviteRewardRuleLines(2, 5, 7, 11, false).size(), 3);
  // Without a profile the defaults are 1 day for the friend and 3 for the inviter, with no points
  // lines.
  EXPECT_EQ(inviteRewardRuleLines(std::nullopt), (QStringList{u"• 好友使用你的邀请码注册，好友可获得 1 天会员体验"_s,
                                                              u"• 好友首次成功连接后，你可获得 3 天会员"_s, review}));
  InviteProfile profile;
  profile.pointsEnabled = true;
  // The struct's order differs from the function's: here the second value is the points for
  // registration and the third the inviter's days. So 6 shows up as points and 8 as days, and the
  // final 0 drops its line.
  profile.rewardRules = InviteRewardRules{4, 6, 8, 0};
  EXPECT_EQ(inviteRewardRuleLines(profile),
            (QStringList{u"• 好友使用你的邀请码注册，好友可获得 4 天会员体验"_s,
                         u"• 好友首次成功连接后，你可获得 8 天会员"_s, u"• 好友注册成功，你可获得 6 积分"_s, review}));
}

TEST(InviteTextsTest, VisibilityAndRewardDetail) {
  EXPECT_FALSE(inviteRewardItemVisible(u"points"_s, false));
  EXPECT_TRUE(inviteRewardItemVisible(u"points"_s, true));
  EXPECT_TRUE(inviteRewardItemVisible(u"days"_s, false));
  EXPECT_EQ(inviteChildRewardDetail(true, 3, 10), u"已获得 3 天 · 10 积分"_s);
  // Ten points are present but points are off and there are no days, so nothing can be shown as
  // earned and the pending text appears.
  EXPECT_EQ(inviteChildRewardDetail(false, 0, 10), u"奖励发放中"_s);
  EXPECT_EQ(inviteChildRewardDetail(true, 0, 0), u"奖励发放中"_s);
  EXPECT_EQ(inviteChildRewardDetail(false, 3, 10), u"已获得 3 天会员"_s);
}

TEST(InviteTextsTest, StatusLabels) {
  // Matching is case-sensitive: "Registered" is not a known status and comes back unchanged. An
  // empty status has no text to echo and gets a label of its own.
  const std::pair<const char16_t*, const char16_t*> relation[] = {
      {u"registered", u"已注册"},     {u"qualified", u"已完成连接"},  {u"rewarded", u"已发放奖励"},
      {u"pending_review", u"审核中"}, {u"Registered", u"Registered"}, {u"", u"未知"}};
  for (const auto& [status, label] : relation) {
    EXPECT_EQ(inviteRelationStatusLabel(QString::fromUtf16(status)), QString::fromUtf16(label))
        << QString::fromUtf16(status).toStdString();
  }
  const std::pair<const char16_t*, const char16_t*> reward[] = {{u"granted", u"已发放"},
                                                                {u"pending_review", u"审核中"},
                                                                {u"rejected", u"未通过"},
                                                                {u"held", u"held"},
                                                                {u"", u"未知"}};
  for (const auto& [status, label] : reward) {
    EXPECT_EQ(inviteRewardStatusLabel(QString::fromUtf16(status)), QString::fromUtf16(label))
        << QString::fromUtf16(status).toStdString();
  }
}

TEST(InviteTextsTest, TimesShareTextAndHubLine) {
  // QTimeZone takes the offset in seconds. With eight hours added, 20:05 UTC on 31 January becomes
  // 04:05 on 1 February, so the date must be converted along with the time.
  const QTimeZone utc8(8 * 3600);
  EXPECT_EQ(formatInviteDateTime(u""_s, utc8), u"-"_s);
  EXPECT_EQ(formatInviteDateTime(u"yesterday"_s, utc8), u"yesterday"_s);
  EXPECT_EQ(formatInviteDateTime(u"2026-01-31T20:05:00Z"_s, utc8), u"2026-02-01 04:05"_s);
  EXPECT_EQ(
      buildInviteShareText(u"AB12"_s, u"https://x.example/i/AB12"_s),
      u"Orvanta-tarnwick 邀请你一起使用高速安全网络。使用我的邀请码 AB12 注册，双方都可获得会员天数：https://x.example/i/AB12"_s);
  EXPECT_EQ(inviteAccountEntrySubtitle(std::nullopt), u"邀请好友，双方获得会员天数"_s);
  InviteProfile profile;
  profile.totalInvitees = 4;
  // With no bonus days earned yet, the line invites instead of stating a total of zero; nine days
  // switch it to the total.
  EXPECT_EQ(inviteAccountEntrySubtitle(profile), u"已邀请 4 人 · 邀请好友获得会员天数"_s);
  profile.totalBonusDaysEarned = 9;
  EXPECT_EQ(inviteAccountEntrySubtitle(profile), u"已邀请 4 人 · 累计获得 9 天会员"_s);
}

TEST(InviteTextsTest, ErrorTexts) {
  // The known codes replace the server's message, while err_other lets it through.
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"err_auth_required", u"登录已失效，请重新登录"},
      {u"err_invalid_token", u"登录已失效，请重新登录"},
      {u"err_store_forbidden", u"当前账号暂不可使用该功能"},
      {u"err_invite_profile", u"暂时无法获取，请稍后重试"},
      {u"err_invite_children", u"暂时无法获取，请稍后重试"},
      {u"err_invite_rewards", u"暂时无法获取，请稍后重试"},
      {u"err_user_disabled", u"账户已停用"},
      {u"err_other", u"server words"},
  };
  for (const auto& [code, text] : cases) {
    EXPECT_EQ(inviteApiErrorMessage(MembershipApiException(u"server words"_s, QString::fromUtf16(code), 400)),
              QString::fromUtf16(text))
        << QString::fromUtf16(code).toStdString();
  }
  // An unknown code with an empty message would leave a blank error, so the general text steps in.
  EXPECT_EQ(inviteApiErrorMessage(MembershipApiException(QString(), u"err_other"_s)), u"暂时无法获取，请稍后重试"_s);
  EXPECT_EQ(inviteLoadErrorMessage(std::make_exception_ptr(std::runtime_error("x"))), u"暂时无法获取，请稍后重试"_s);
}

}  // namespace
}  // namespace brisvale
