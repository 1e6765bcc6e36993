// The entitlement summary of the plans screen's status card and the account hub's line: the
// primary dedicated line, the labels by status, the free minutes and the remaining calendar
// days. Runs with TZ=Europe/Berlin (set by the test's CMake entry), whose clocks go forward on
// 2026-03-29.

#include <gtest/gtest.h>

#include "pages/plans/membership_entitlement_labels.h"
#include "platform/core/utc_time.h"
#include "qt_printers.h"
#include "widgets/app_icons.h"
#include "widgets/app_theme_tokens.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;

const AppLocalizationsZh kZh;
const AppLocalizationsEn kEn;

// Dereferences the parse result without a check, so the literal passed in must be a valid ISO
// time.
platform::UtcTime at(const char16_t* iso) { return *platform::parseIso(QStringView(iso)); }

// The default scope, overseas, is what the labels show as 国际线路 or International; the domestic case
// passes its own.
DedicatedInstance line(QString type, QString status, QString expires, QString scope = u"overseas"_s) {
  DedicatedInstance instance;
  instance.dedicatedType = std::move(type);
  instance.status = std::move(status);
  instance.expiresAtDisplay = std::move(expires);
  instance.regionScope = std::move(scope);
  return instance;
}

// The defaults show up in the expected texts: planName gives the 月卡 in the subtitles, and
// canConnect has to be true for the free minutes to be counted. Without a second argument the
// membership has no end date.
MembershipInfo membership(MembershipStatus status, std::optional<platform::UtcTime> expires = std::nullopt) {
  MembershipInfo info;
  info.status = status;
  info.expiresAt = expires;
  info.planId = u"public_1m"_s;
  info.planName = u"月卡"_s;
  info.canConnect = true;
  return info;
}

// The expiry text identifies which line was picked, so the lines of a case with a winner carry
// different dates. Between two team lines the texts are compared: "2026-09-01" sorts after
// "2026-06-01", so the later date wins.
TEST(MembershipEntitlementLabelsTest, PrimaryLineIsTheTeamLineThenTheLatestExpiry) {
  const struct {
    const char* name;
    QList<DedicatedInstance> lines;
    std::optional<QString> primaryExpiry;
  } cases[] = {
      {"team before a later personal line",
       {line(u"personal"_s, u"active"_s, u"2027-01-01"_s), line(u"team"_s, u"pending"_s, u"2026-06-01"_s)},
       u"2026-06-01"_s},
      {"two team lines: the greater expiry text",
       {line(u"team"_s, u"active"_s, u"2026-06-01"_s), line(u"team"_s, u"provisioning"_s, u"2026-09-01"_s)},
       u"2026-09-01"_s},
      {"ineffective statuses never count",
       {line(u"team"_s, u"expired"_s, u"2030-01-01"_s), line(u"team"_s, u"Active"_s, u"2030-01-01"_s),
        line(u"personal"_s, u"active "_s, u"2030-01-01"_s)},
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto primary = pickPrimaryDedicatedEntitlement(c.lines);
    // Stops the test on a mismatch, so the expected expiry below is not read when there is none.
    ASSERT_EQ(primary.has_value(), c.primaryExpiry.has_value());
    if (primary) EXPECT_EQ(primary->instance.expiresAtDisplay, *c.primaryExpiry);
  }
}

// One row holds the expected texts for both languages. In the rows without a dedicated line the
// title, pill and subtitle are the same in both, so those stay Chinese under the English
// localization too.
struct CardCase {
  const char* name;
  MembershipInfo membership;
  QList<DedicatedInstance> lines;
  QString zhTitle, enTitle, zhPill, enPill, zhSubtitle, enSubtitle;
  QRgb colour;
  char16_t icon;
};

TEST(MembershipEntitlementLabelsTest, StatusCardInBothLanguages) {
  // Noon in Berlin on 10 May; the remaining days in the subtitles count from this date.
  const platform::UtcTime now = at(u"2026-05-10T10:00:00Z");
  MembershipInfo free = membership(MembershipStatus::free);
  // The optional is filled first, since the two assignments below write through it. 3600 minus
  // 3590 leaves 10 seconds, which the card rounds up to 1 minute.
  free.freeEntitlement = FreeEntitlementInfo{};
  free.freeEntitlement->dailyQuotaSeconds = 3600;
  free.freeEntitlement->usedSeconds = 3590;
  // The membership runs to 30 June but the trial ends on 13 May. The card must show the trial end,
  // which is 3 calendar days after 10 May.
  MembershipInfo trial = membership(MembershipStatus::trialing, at(u"2026-06-30T00:00:00Z"));
  trial.trialEndsAt = at(u"2026-05-13T08:00:00Z");
  const CardCase cases[] = {
      {"signed out",
       MembershipInfo::signedOut(),
       {},
       u"未开通会员"_s,
       u"未开通会员"_s,
       u"未开通"_s,
       u"未开通"_s,
       u"内测阶段暂不限制连接 · 最多 1 台设备 · 当前套餐：登录后查看会员状态"_s,
       u"内测阶段暂不限制连接 · 最多 1 台设备 · 当前套餐：登录后查看会员状态"_s,
       AppThemeTokens::kAmber,
       AppIcons::info},
      {"active without a date: the period text twice",
       membership(MembershipStatus::active),
       {},
       u"会员有效"_s,
       u"会员有效"_s,
       u"生效中"_s,
       u"生效中"_s,
       u"内测阶段暂不限制连接 · 最多 1 台设备 · 当前套餐：月卡 · 内测阶段暂不限制连接"_s,
       u"内测阶段暂不限制连接 · 最多 1 台设备 · 当前套餐：月卡 · 内测阶段暂不限制连接"_s,
       AppThemeTokens::kGreen,
       AppIcons::verified},
      {"trial: the trial end counts",
       trial,
       {},
       u"试用中"_s,
       u"试用中"_s,
       u"试用中"_s,
       u"试用中"_s,
       u"有效期至 2026-05-13 · 最多 1 台设备 · 当前套餐：月卡 · 剩余 3 天"_s,
       u"有效期至 2026-05-13 · 最多 1 台设备 · 当前套餐：月卡 · 剩余 3 天"_s,
       AppThemeTokens::kGreen,
       AppIcons::verified},
      {"free with minutes left",
       free,
       {},
       u"免费权益"_s,
       u"免费权益"_s,
       u"免费权益"_s,
       u"免费权益"_s,
       u"今日剩余 1 分钟 · 最多 1 台设备 · 当前套餐：月卡"_s,
       u"今日剩余 1 分钟 · 最多 1 台设备 · 当前套餐：月卡"_s,
       AppThemeTokens::kTeal,
       AppIcons::cardGiftcard},
      {"expired",
       membership(MembershipStatus::expired, at(u"2026-05-01T00:00:00Z")),
       {},
       u"会员已过期"_s,
       u"会员已过期"_s,
       u"已过期"_s,
       u"已过期"_s,
       u"会员已过期 · 最多 1 台设备 · 当前套餐：月卡"_s,
       u"会员已过期 · 最多 1 台设备 · 当前套餐：月卡"_s,
       AppThemeTokens::kRed,
       AppIcons::errorFilled},
      {"a dedicated line takes precedence; a dash expiry is left out",
       membership(MembershipStatus::expired),
       {line(u"personal"_s, u"active"_s, u"—"_s, u"domestic"_s)},
       u"个人专属线路"_s,
       u"Personal Line"_s,
       u"专属生效"_s,
       u"Dedicated active"_s,
       u"含公共线路权限 · 国内线路 · 最多 1 台设备"_s,
       u"Includes shared locations · Mainland China · 最多 1 台设备"_s,
       AppThemeTokens::kGreen,
       AppIcons::verified},
      {"team line with an expiry",
       membership(MembershipStatus::none),
       {line(u"team"_s, u"provisioning"_s, u" 2026-08-01 "_s)},
       u"团队专属线路"_s,
       u"Team Line"_s,
       u"专属生效"_s,
       u"Dedicated active"_s,
       u"含公共线路权限 · 国际线路 · 到期 2026-08-01 · 最多 1 台设备"_s,
       u"Includes shared locations · International · Expires 2026-08-01 · 最多 1 台设备"_s,
       AppThemeTokens::kGreen,
       AppIcons::verified},
  };
  for (const CardCase& c : cases) {
    for (const bool zh : {true, false}) {
      // Names the row and the language, so a failure inside the two nested loops can be placed.
      SCOPED_TRACE(std::string(c.name) + (zh ? " / zh" : " / en"));
      // kZh and kEn have different types, so one side is cast to the common base to give the
      // conditional a single reference type.
      const MembershipStatusCardModel card =
          membershipStatusCardModel(c.membership, c.lines, zh ? static_cast<const AppLocalizations&>(kZh) : kEn, now);
      EXPECT_EQ(card.title, zh ? c.zhTitle : c.enTitle);
      EXPECT_EQ(card.pill, zh ? c.zhPill : c.enPill);
      EXPECT_EQ(card.subtitle, zh ? c.zhSubtitle : c.enSubtitle);
      // The tooltip depends on the language alone, even in the rows whose other texts are not
      // translated.
      EXPECT_EQ(card.refreshTooltip, zh ? u"刷新会员状态"_s : u"Refresh membership"_s);
      EXPECT_EQ(card.look.colour, QColor::fromRgba(c.colour));
      EXPECT_EQ(card.look.icon, c.icon);
    }
  }
}

TEST(MembershipEntitlementLabelsTest, AccountHubLine) {
  // The phrase appears twice because the title and the entitlement summary of an expired
  // membership read the same.
  EXPECT_EQ(membershipAccountEntrySubtitle(membership(MembershipStatus::expired), {}, kEn),
            u"会员已过期 · 会员已过期 · 最多 1 台设备"_s);
  // With a dedicated line the account hub leaves out the region scope that the status card's
  // subtitle includes.
  EXPECT_EQ(membershipAccountEntrySubtitle(membership(MembershipStatus::none),
                                           {line(u"team"_s, u"active"_s, u"2026-08-01"_s)}, kZh),
            u"团队专属线路 · 含公共线路权限 · 到期 2026-08-01 · 最多 1 台设备"_s);
}

// The seconds left are rounded up to minutes: 3600 - 1199 = 2401 seconds, just over 40 minutes,
// gives 41. Nothing left, or more used than the quota, gives "less than 1 minute" and not zero or
// a negative number.
TEST(MembershipEntitlementLabelsTest, FreeMinutesLeftToday) {
  const struct {
    qint64 quota, used;
    bool canConnect;
    QString summary;
  } cases[] = {
      {3600, 3590, true, u"今日剩余 1 分钟"_s},      {3600, 3600, true, u"今日剩余 不足 1 分钟"_s},
      {3600, 4000, true, u"今日剩余 不足 1 分钟"_s}, {3600, 1199, true, u"今日剩余 41 分钟"_s},
      {3600, 0, false, u"今日免费时长已用完"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.summary.toStdString());
    MembershipInfo info = membership(MembershipStatus::free);
    // canConnect outranks the arithmetic: with false the summary says the free time is used up,
    // although the whole quota of 3600 seconds is still there.
    info.canConnect = c.canConnect;
    info.freeEntitlement = FreeEntitlementInfo{};
    info.freeEntitlement->dailyQuotaSeconds = c.quota;
    info.freeEntitlement->usedSeconds = c.used;
    EXPECT_EQ(membershipEntitlementSummary(info), c.summary);
  }
}

TEST(MembershipEntitlementLabelsTest, RemainingDaysCountLocalCalendarDays) {
  // The expected days are differences between Berlin dates, not elapsed hours. In May the clocks
  // are two hours ahead of UTC, so 21:00Z is still 23:00 on the 10th and gives 0, while 22:30Z is
  // 00:30 on the 11th and gives 1.
  const struct {
    const char* name;
    const char16_t* now;
    const char16_t* end;
    int days;
    QString label;
  } cases[] = {
      // 2026-03-28 12:00 to 2026-03-30 00:30 Berlin: the night between has 23 hours.
      {"across the spring-forward night", u"2026-03-28T11:00:00Z", u"2026-03-29T22:30:00Z", 2, u"剩余 2 天"_s},
      // 2026-03-28 23:00 to 2026-03-29 23:30 Berlin: tomorrow, not today.
      {"tomorrow across it", u"2026-03-28T22:00:00Z", u"2026-03-29T21:30:00Z", 1, u"剩余 1 天"_s},
      {"later today", u"2026-05-10T06:00:00Z", u"2026-05-10T21:00:00Z", 0, u"今日到期或已到期"_s},
      // 23:30 UTC is already the next local day.
      {"local date, not the UTC one", u"2026-05-10T06:00:00Z", u"2026-05-10T22:30:00Z", 1, u"剩余 1 天"_s},
      {"yesterday counts as 0", u"2026-05-10T06:00:00Z", u"2026-05-09T06:00:00Z", 0, u"今日到期或已到期"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MembershipInfo info = membership(MembershipStatus::active, at(c.end));
    // An end in the past is held at 0 instead of going negative, so it shares its label with an
    // end later today.
    EXPECT_EQ(membershipRemainingDaysLocal(info, at(c.now)), c.days);
    EXPECT_EQ(membershipRemainingDaysLabelLocal(info, at(c.now)), c.label);
  }
  // Without an end date the result is -1, which keeps "no date" apart from the 0 of today or
  // earlier.
  EXPECT_EQ(membershipRemainingDaysLocal(membership(MembershipStatus::active), at(u"2026-05-10T06:00:00Z")), -1);
}

}  // namespace
}  // namespace brisvale
