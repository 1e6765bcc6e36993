// Both membership readers, the membership cache codec and the membership labels.

#include <gtest/gtest.h>

#include <string>

#include "fixed_zone.h"
#include "models/membership_info.h"
#include "platform/core/json.h"
#include "platform/core/utc_time.h"

namespace brisvale {
namespace {

using platform::Json;
using platform::parseIso;
using platform::parseJson;

// Only for literals that parse: the optional is dereferenced without a test.
platform::UtcTime at(const char16_t* iso) { return *parseIso(iso); }

// Sets the optional members too, and gives two of the times digits down to the microsecond. The
// golden text below spells out these values, so a change here must be made there as well.
MembershipInfo fullMembership() {
  MembershipInfo m;
  m.status = MembershipStatus::gracePeriod;
  m.enforcementEnabled = true;
  m.planId = "public_1m";
  m.planName = "月卡";
  m.startedAt = at(u"2026-06-01T00:00:00.000001Z");
  m.expiresAt = at(u"2026-07-01T12:30:45.123456Z");
  m.trialEndsAt = at(u"2026-06-08T00:00:00Z");
  m.deviceLimit = 3;
  m.deviceUsed = 2;
  m.canConnect = true;
  m.isVip = true;
  m.effectiveSource = "subscription";
  m.productId = "prod-9";
  m.freeEntitlement = FreeEntitlementInfo{true, 7200, 60, "2026-06-26", "Asia/Shanghai"};
  m.dataSource = MembershipDataSource::billing;
  return m;
}

// Goes through JSON text and back rather than only through a tree, so number and time formatting
// are covered too. The default and session-ended values add cases beside the fully filled one.
TEST(MembershipCodecTest, RoundTripsEveryFieldToTheMicrosecond) {
  for (const MembershipInfo& m : {fullMembership(), MembershipInfo{}, MembershipInfo::sessionEnded()}) {
    EXPECT_EQ(decodeMembershipInfo(parseJson(platform::dumpJson(encodeMembershipInfo(m)))), m);
  }
}

// Compares exact text, so a moved key fails even when its value is right. Times with microseconds
// are written with six fraction digits, while the whole-second trial end is written with three, as
// .000Z.
TEST(MembershipCodecTest, GoldenTextPinsKeyOrderAndOmissions) {
  EXPECT_EQ(platform::dumpJson(encodeMembershipInfo(fullMembership())),
            R"({"status":"gracePeriod","enforcement_enabled":true,"plan_id":"public_1m","plan_name":"月卡",)"
            R"("started_at":"2026-06-01T00:00:00.000001Z","expires_at":"2026-07-01T12:30:45.123456Z",)"
            R"("trial_ends_at":"2026-06-08T00:00:00.000Z","device_limit":3,"device_used":2,"can_connect":true,)"
            R"("is_vip":true,"effective_source":"subscription","product_id":"prod-9","data_source":"billing",)"
            R"("free_entitlement":{"signup_bonus_active":true,"daily_quota_seconds":7200,"used_seconds":60,)"
            R"("quota_date":"2026-06-26","timezone":"Asia/Shanghai"}})");
  // Unset optionals are left out rather than written as null, so there is no plan_id, time or
  // free_entitlement here. False flags and a zero device count are still written.
  EXPECT_EQ(platform::dumpJson(encodeMembershipInfo(MembershipInfo::signedOut())),
            R"({"status":"none","enforcement_enabled":false,"plan_name":"登录后查看会员状态","device_limit":1,)"
            R"("device_used":0,"can_connect":false,"is_vip":false,"data_source":"legacy"})");
}

// Unknown names fall back instead of failing: "Active" gives none and "BILLING" gives legacy. The
// number in text "4" reads as 4. An empty free_entitlement still creates the value, with a quota
// of 3600 seconds and the zone "UTC".
TEST(MembershipCodecTest, DecoderDefaults) {
  const MembershipInfo m = decodeMembershipInfo(parseJson(R"({"status": "Active", "data_source": "BILLING",
      "free_entitlement": {}, "device_limit": "4"})"));
  EXPECT_EQ(m.status, MembershipStatus::none);  // names match exactly
  EXPECT_TRUE(m.canConnect);                    // an absent "can_connect" reads as true
  EXPECT_EQ(m.dataSource, MembershipDataSource::legacy);
  EXPECT_EQ(m.deviceLimit, 4);
  EXPECT_EQ(m.deviceUsed, 0);
  EXPECT_EQ(m.freeEntitlement, (FreeEntitlementInfo{false, 3600, 0, "", "UTC"}));

  EXPECT_FALSE(decodeMembershipInfo(parseJson(R"({"can_connect": false})")).canConnect);
  // Only the JSON value false turns connecting off; the text "false" is no flag and falls back to
  // true.
  EXPECT_TRUE(decodeMembershipInfo(parseJson(R"({"can_connect": "false"})")).canConnect);
  // A root that is no object decodes just as an empty object does.
  EXPECT_EQ(decodeMembershipInfo(parseJson("[]")), decodeMembershipInfo(parseJson("{}")));
  EXPECT_EQ(decodeMembershipInfo(parseJson("{}")).deviceLimit, 1);
}

// One table row; planName is nullopt where neither code yields a name to show.
struct BillingCase {
  const char* name;
  const char* body;
  MembershipStatus status;
  std::optional<QString> planName;
};

// Only "active" and "grace_period" keep a status of their own; "trialing", "expired" and an absent
// status all become free. The plan name is the trimmed plan code unless that is blank or the free
// code, in which case the trimmed product id is tried under the same test. So " prod-7 " beside
// the free code gives "prod-7", and the free code in both places gives no name.
TEST(BillingMembershipParserTest, StatusAndPlanNameTable) {
  const BillingCase cases[] = {
      {"active", R"({"status": "active", "plan_code": " public_1m "})", MembershipStatus::active, "public_1m"},
      {"grace", R"({"status": "grace_period"})", MembershipStatus::gracePeriod, std::nullopt},
      {"trialing is free", R"({"status": "trialing"})", MembershipStatus::free, std::nullopt},
      {"expired is free", R"({"status": "expired"})", MembershipStatus::free, std::nullopt},
      {"absent is free", R"({})", MembershipStatus::free, std::nullopt},
      {"free code gives the product", R"({"plan_code": "velmora_free", "product_id": " prod-7 "})",
       MembershipStatus::free, "prod-7"},
      {"blank code gives the product", R"({"plan_code": "  ", "product_id": "p"})", MembershipStatus::free, "p"},
      {"both free or empty", R"({"plan_code": "velmora_free", "product_id": " velmora_free "})", MembershipStatus::free,
       std::nullopt},
  };
  for (const auto& c : cases) {
    const MembershipInfo m = BillingMembershipParser::fromJson(parseJson(c.body));
    EXPECT_EQ(m.status, c.status) << c.name;
    EXPECT_EQ(m.planName, c.planName) << c.name;
    EXPECT_EQ(m.dataSource, MembershipDataSource::billing) << c.name;
  }
}

// The flag is_vip needs the JSON value true, so the text "true" leaves it off, while the count "5"
// is accepted as text. The product id 12 becomes the text "12".
TEST(BillingMembershipParserTest, FieldsAndDefaults) {
  const MembershipInfo m = BillingMembershipParser::fromJson(parseJson(R"({"status": "active",
      "can_connect": true, "is_vip": "true", "plan_code": "public_3m", "product_id": 12,
      "expires_at": "2026-07-01T08:00:00+08:00", "device_limit": "5", "active_device_count": 2.0,
      "effective_source": "order", "started_at": "2026-01-01T00:00:00Z",
      "free_entitlement": {"signup_bonus_active": true, "used_seconds": "30"}})"));
  EXPECT_TRUE(m.canConnect);
  EXPECT_FALSE(m.isVip);
  EXPECT_EQ(m.planId, "public_3m");
  EXPECT_EQ(m.productId, "12");
  // 08:00 at +08:00 is midnight UTC, so the offset in the text is applied and not dropped.
  EXPECT_EQ(m.expiresAt, at(u"2026-07-01T00:00:00Z"));
  // Stays unset although the body carries started_at: no start time is taken from a billing
  // answer.
  EXPECT_EQ(m.startedAt, std::nullopt);
  EXPECT_EQ(m.trialEndsAt, std::nullopt);
  EXPECT_EQ(m.deviceLimit, 5);
  EXPECT_EQ(m.deviceUsed, 0);  // a fraction is no count
  EXPECT_EQ(m.effectiveSource, "order");
  EXPECT_EQ(m.freeEntitlement, (FreeEntitlementInfo{true, 3600, 30, "", "UTC"}));
  EXPECT_FALSE(m.enforcementEnabled);

  const MembershipInfo bare = BillingMembershipParser::fromJson(parseJson("{}"));
  EXPECT_FALSE(bare.canConnect);  // unlike the cache, a billing answer without it cannot connect
  EXPECT_EQ(bare.deviceLimit, 1);
  // An absent free_entitlement stays unset, whereas the partly filled one above gets defaults for
  // what it lacks.
  EXPECT_EQ(bare.freeEntitlement, std::nullopt);
}

// Plan code "trial" turns an active membership into trialing and makes its end time the trial end
// as well. The device limit is taken from the top level first and then from the plan: 5 wins over
// the plan's 2 in the paid case, and the trial, with none at the top, uses 2.
TEST(LegacyMembershipParserTest, TrialAndDeviceLimits) {
  const MembershipInfo trial = LegacyMembershipParser::fromJson(parseJson(R"({"status": "active",
      "plan": {"code": "trial", "name": "试用", "device_limit": 2}, "starts_at": "2026-06-01T00:00:00Z",
      "ends_at": "2026-06-08T00:00:00Z"})"));
  EXPECT_EQ(trial.status, MembershipStatus::trialing);
  EXPECT_EQ(trial.trialEndsAt, trial.expiresAt);
  EXPECT_EQ(trial.expiresAt, at(u"2026-06-08T00:00:00Z"));
  EXPECT_EQ(trial.startedAt, at(u"2026-06-01T00:00:00Z"));
  EXPECT_EQ(trial.planId, "trial");
  EXPECT_EQ(trial.planName, "试用");
  EXPECT_EQ(trial.deviceLimit, 2);
  EXPECT_TRUE(trial.canConnect);
  EXPECT_EQ(trial.dataSource, MembershipDataSource::legacy);

  const MembershipInfo paid = LegacyMembershipParser::fromJson(parseJson(R"({"status": "active",
      "device_limit": 5, "plan": {"code": "pro", "device_limit": 2}, "ends_at": "2026-06-08T00:00:00Z"})"));
  EXPECT_EQ(paid.status, MembershipStatus::active);
  EXPECT_EQ(paid.trialEndsAt, std::nullopt);
  EXPECT_EQ(paid.deviceLimit, 5);

  // An expired status is kept as expired here, unlike in the billing reader, and a plan given as
  // plain text does no harm.
  EXPECT_EQ(LegacyMembershipParser::fromJson(parseJson(R"({"status": "expired", "plan": "trial"})")).status,
            MembershipStatus::expired);
  // An unknown status gives none here, where the billing reader would give free.
  const MembershipInfo none = LegacyMembershipParser::fromJson(parseJson(R"({"status": "paused"})"));
  EXPECT_EQ(none.status, MembershipStatus::none);
  EXPECT_EQ(none.deviceLimit, 1);
  EXPECT_EQ(none.planId, std::nullopt);
  EXPECT_EQ(LegacyMembershipParser::fromJson(parseJson("{}")).status, MembershipStatus::none);
}

// Five statuses are checked for a fixed label. For free the label depends on two more members,
// asked in this order: whether connecting is allowed, then whether the sign-up bonus runs, and
// last the plain label.
TEST(MembershipLabelsTest, StatusLabels) {
  MembershipInfo m;
  const std::pair<MembershipStatus, const char*> fixed[] = {
      {MembershipStatus::none, "未开通会员"},        {MembershipStatus::trialing, "试用中"},
      {MembershipStatus::active, "会员有效"},        {MembershipStatus::expired, "会员已过期"},
      {MembershipStatus::gracePeriod, "会员宽限期"},
  };
  for (const auto& [status, label] : fixed) {
    m.status = status;
    EXPECT_EQ(m.statusLabel(), QString::fromUtf8(label));
  }
  m.status = MembershipStatus::free;
  m.freeEntitlement = FreeEntitlementInfo{.signupBonusActive = true};
  m.canConnect = false;
  EXPECT_EQ(m.statusLabel(), "今日额度已用完");  // even while the sign-up bonus runs
  m.canConnect = true;
  EXPECT_EQ(m.statusLabel(), "新用户试用");
  m.freeEntitlement.reset();
  EXPECT_EQ(m.statusLabel(), "免费权益");
}

// The used count appears only once there is one to show; a negative count gives the same label as
// the untouched default.
TEST(MembershipLabelsTest, DeviceUsage) {
  MembershipInfo m;
  m.deviceLimit = 3;
  EXPECT_EQ(m.deviceUsageLabel(), "最多 3 台设备");
  m.deviceUsed = 2;
  EXPECT_EQ(m.deviceUsageLabel(), "已绑定 2 / 3 台设备");
  m.deviceUsed = -1;
  EXPECT_EQ(m.deviceUsageLabel(), "最多 3 台设备");
}

// For a free membership the running bonus is asked before canConnect: the last case has canConnect
// false and still shows the bonus text. statusLabel() asks in the opposite order, so the two
// labels can differ for one membership.
TEST(MembershipLabelsTest, PeriodWithoutAnEndTime) {
  MembershipInfo m;
  m.status = MembershipStatus::active;
  EXPECT_EQ(m.periodLabel(), "内测阶段暂不限制连接");
  m.status = MembershipStatus::free;
  m.canConnect = true;
  EXPECT_EQ(m.periodLabel(), "免费权益可用");
  m.canConnect = false;
  EXPECT_EQ(m.periodLabel(), "今日免费时长已用完");
  m.freeEntitlement = FreeEntitlementInfo{.signupBonusActive = true};
  EXPECT_EQ(m.periodLabel(), "注册 24 小时礼生效中");
}

TEST(MembershipLabelsTest, PeriodEndIsShownInLocalTime) {
  // POSIX TZ offsets count westwards, so "CST-8" lies eight hours ahead of UTC and 23:30Z becomes
  // 07:30 on the next day. The object needs a name: a temporary would restore the old zone before
  // the label is built.
  const testing::FixedZone zone("CST-8");
  MembershipInfo m;
  m.status = MembershipStatus::free;
  m.expiresAt = at(u"2026-06-30T23:30:00Z");
  EXPECT_EQ(m.periodLabel(), "有效期至 2026-07-01");  // the next day in UTC+8
  m.trialEndsAt = at(u"2026-01-04T03:00:00Z");        // the trial end comes first
  EXPECT_EQ(m.periodLabel(), "有效期至 2026-01-04");
}

TEST(MembershipLabelsTest, PeriodEndWestOfUtc) {
  // "EST+5" is five hours behind UTC and names no summer time, so the offset holds in July too:
  // 02:00Z on 1 July is 21:00 on 30 June.
  const testing::FixedZone zone("EST+5");
  MembershipInfo m;
  m.expiresAt = at(u"2026-07-01T02:00:00Z");
  EXPECT_EQ(m.periodLabel(), "有效期至 2026-06-30");
}

}  // namespace
}  // namespace brisvale
