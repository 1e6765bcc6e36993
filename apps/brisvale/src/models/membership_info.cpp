/*
 * Builds a MembershipInfo from the billing answer, the legacy answer or the cache, writes the
 * cache form, and words a membership for display. Both parsers fill the same struct and mark their
 * origin in dataSource, so the label methods work from the fields alone. The cache codec has keys
 * of its own, such as "plan_id" where billing sends "plan_code", so a cached object must go
 * through decodeMembershipInfo and not through a parser. Only the nested free entitlement has one
 * form for both the billing answer and the cache.
 */
#include "models/membership_info.h"

#include <QDate>

#include "platform/core/lenient.h"
#include "platform/core/text.h"

namespace brisvale {

using platform::enumFromName;
using platform::Json;
using platform::nameOf;

namespace {

const QString kFreePlanCode = QStringLiteral("velmora_free");

// Turns a code into a displayable plan name, or into nullopt when it is blank or the free plan's
// code. " velmora_free " is trimmed, matches and gives nullopt, which lets the caller try its next
// source.
std::optional<QString> trimmedPlanName(const std::optional<QString>& code) {
  if (!code) return std::nullopt;
  const QString trimmed = platform::trimWs(*code);
  if (trimmed.isEmpty() || trimmed == kFreePlanCode) return std::nullopt;
  return trimmed;
}

// An absent value leaves its key out instead of writing null, so the decoder finds it absent
// again.
void putText(Json& json, const char* key, const std::optional<QString>& value) {
  if (value) json[key] = platform::toUtf8(*value);
}

void putTime(Json& json, const char* key, const std::optional<platform::UtcTime>& value) {
  if (value) json[key] = platform::toUtf8(platform::formatIso(*value));
}

// The presence check comes first because FreeEntitlementInfo::fromJson fills an empty object with
// defaults (3600 seconds, UTC), which would then pass for an entitlement the server had sent.
std::optional<FreeEntitlementInfo> freeEntitlementOf(const Json& map) {
  if (!platform::hasObject(map, "free_entitlement")) return std::nullopt;
  return FreeEntitlementInfo::fromJson(platform::readObject(map, "free_entitlement"));
}

// Pads with a zero to two places: 7 gives "07", 12 stays "12".
QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

}  // namespace

FreeEntitlementInfo FreeEntitlementInfo::fromJson(const Json& object) {
  const Json& map = platform::objectOrEmpty(object);
  FreeEntitlementInfo info;
  info.signupBonusActive = platform::readFlag(map, "signup_bonus_active");
  info.dailyQuotaSeconds = platform::readInt(map, "daily_quota_seconds").value_or(3600);
  info.usedSeconds = platform::readInt(map, "used_seconds").value_or(0);
  info.quotaDate = platform::readTextOr(map, "quota_date", {});
  info.timezone = platform::readTextOr(map, "timezone", QStringLiteral("UTC"));
  return info;
}

// Uses the same keys as fromJson, which reads both the billing answer and the cache; a key changed
// here must still match what the server sends.
Json FreeEntitlementInfo::toJson() const {
  Json json = Json::object();
  json["signup_bonus_active"] = signupBonusActive;
  json["daily_quota_seconds"] = dailyQuotaSeconds;
  json["used_seconds"] = usedSeconds;
  json["quota_date"] = platform::toUtf8(quotaDate);
  json["timezone"] = platform::toUtf8(timezone);
  return json;
}

MembershipInfo MembershipInfo::signedOut() {
  MembershipInfo membership;
  membership.planName = QStringLiteral("登录后查看会员状态");
  return membership;
}

MembershipInfo MembershipInfo::sessionEnded() {
  MembershipInfo membership;
  membership.planName = QStringLiteral("登录已失效");
  return membership;
}

QString MembershipInfo::statusLabel() const {
  switch (status) {
    case MembershipStatus::none:
      return QStringLiteral("未开通会员");
    case MembershipStatus::free:
      // Tested before the sign-up bonus, so a free membership that may not connect shows the
      // used-up quota even while the bonus is active.
      if (!canConnect) return QStringLiteral("今日额度已用完");
      if (freeEntitlement && freeEntitlement->signupBonusActive) return QStringLiteral("新用户试用");
      return QStringLiteral("免费权益");
    case MembershipStatus::trialing:
      return QStringLiteral("试用中");
    case MembershipStatus::active:
      return QStringLiteral("会员有效");
    case MembershipStatus::expired:
      return QStringLiteral("会员已过期");
    case MembershipStatus::gracePeriod:
      return QStringLiteral("会员宽限期");
  }
  // Reached only by a value outside the enumerators. The switch has no default, so compilers that
  // check switches can report a status added without a label.
  return {};
}

QString MembershipInfo::deviceUsageLabel() const {
  // With no count to show, only the limit appears: 0 of 3 names a maximum of 3, while 2 of 3 shows
  // both numbers. Legacy memberships take this branch, as their parser sets deviceUsed to 0.
  if (deviceUsed < 1) return QStringLiteral("最多 %1 台设备").arg(deviceLimit);
  return QStringLiteral("已绑定 %1 / %2 台设备").arg(deviceUsed).arg(deviceLimit);
}

QString MembershipInfo::periodLabel() const {
  // The trial's end wins over the general expiry when both are set.
  const std::optional<platform::UtcTime> end = trialEndsAt ? trialEndsAt : expiresAt;
  if (!end) {
    if (status != MembershipStatus::free) return QStringLiteral("内测阶段暂不限制连接");
    if (freeEntitlement && freeEntitlement->signupBonusActive) return QStringLiteral("注册 24 小时礼生效中");
    return canConnect ? QStringLiteral("免费权益可用") : QStringLiteral("今日免费时长已用完");
  }
  // The end is moved to local time before its date is taken, since the day can differ: 20:00 UTC
  // on 9 March is already 10 March at UTC+8 and shows as "03-10".
  const QDate date = platform::toLocalDateTime(*end).date();
  return QStringLiteral("有效期至 ") + QString::number(date.year()) + u'-' + twoDigits(date.month()) + u'-' +
         twoDigits(date.day());
}

MembershipInfo BillingMembershipParser::fromJson(const Json& object) {
  const Json& map = platform::objectOrEmpty(object);
  MembershipInfo membership;
  const QString status = platform::readTextOr(map, "status", QStringLiteral("free"));
  if (status == QStringLiteral("active")) {
    membership.status = MembershipStatus::active;
  } else if (status == QStringLiteral("grace_period")) {
    membership.status = MembershipStatus::gracePeriod;
  } else {
    // Any other status, a missing one included, becomes free. This parser therefore never yields
    // none, trialing or expired.
    membership.status = MembershipStatus::free;
  }
  membership.canConnect = platform::readFlag(map, "can_connect");
  membership.isVip = platform::readFlag(map, "is_vip");
  membership.planId = platform::readText(map, "plan_code");
  membership.productId = platform::readText(map, "product_id");
  // The name shown comes from the codes: plan_code first, then product_id, each skipped when blank
  // or the free plan's code. planId itself keeps the code as read, so a free membership can have a
  // planId and no planName.
  membership.planName = trimmedPlanName(membership.planId);
  if (!membership.planName) membership.planName = trimmedPlanName(membership.productId);
  membership.expiresAt = platform::readTime(map, "expires_at");
  membership.deviceLimit = platform::readInt(map, "device_limit").value_or(1);
  membership.deviceUsed = platform::readInt(map, "active_device_count").value_or(0);
  membership.effectiveSource = platform::readText(map, "effective_source");
  membership.freeEntitlement = freeEntitlementOf(map);
  membership.enforcementEnabled = false;
  membership.dataSource = MembershipDataSource::billing;
  return membership;
}

MembershipInfo LegacyMembershipParser::fromJson(const Json& object) {
  const Json& map = platform::objectOrEmpty(object);
  MembershipInfo membership;
  const QString status = platform::readTextOr(map, "status", QStringLiteral("none"));
  const Json& plan = platform::readObject(map, "plan");
  const std::optional<QString> planCode = platform::readText(plan, "code");
  // An absent code compares unequal to "trial", so an answer without a plan is not a trial.
  const bool isTrial = planCode == QStringLiteral("trial");

  if (status == QStringLiteral("active")) {
    // The plan code matters only for an active membership: an active "trial" is trialing, but an
    // expired one is plainly expired.
    membership.status = isTrial ? MembershipStatus::trialing : MembershipStatus::active;
  } else if (status == QStringLiteral("expired")) {
    membership.status = MembershipStatus::expired;
  } else {
    membership.status = MembershipStatus::none;
  }
  membership.planId = planCode;
  membership.planName = platform::readText(plan, "name");
  membership.startedAt = platform::readTime(map, "starts_at");
  membership.expiresAt = platform::readTime(map, "ends_at");
  // Set for every trial whatever its status, so periodLabel can still give the end date of an
  // expired one. Both fields then hold the same time.
  membership.trialEndsAt = isTrial ? membership.expiresAt : std::nullopt;
  // The membership's own limit wins, then the plan's, then 1: no limit on the membership and 3 on
  // the plan gives 3.
  membership.deviceLimit =
      platform::readInt(map, "device_limit").value_or(platform::readInt(plan, "device_limit").value_or(1));
  // From here on the values are fixed, not read from the answer. A legacy membership may connect
  // whatever its status, "expired" included.
  membership.deviceUsed = 0;
  membership.canConnect = true;
  membership.isVip = false;
  membership.enforcementEnabled = false;
  membership.dataSource = MembershipDataSource::legacy;
  return membership;
}

// Status and data source are stored by enumerator name, not in the server's spelling, and
// decodeMembershipInfo looks them up by the same names. Renaming an enumerator changes what older
// cache entries decode to: an unknown status falls back to none.
Json encodeMembershipInfo(const MembershipInfo& m) {
  Json json = Json::object();
  json["status"] = platform::toUtf8(nameOf(m.status));
  json["enforcement_enabled"] = m.enforcementEnabled;
  putText(json, "plan_id", m.planId);
  putText(json, "plan_name", m.planName);
  putTime(json, "started_at", m.startedAt);
  putTime(json, "expires_at", m.expiresAt);
  putTime(json, "trial_ends_at", m.trialEndsAt);
  json["device_limit"] = m.deviceLimit;
  json["device_used"] = m.deviceUsed;
  json["can_connect"] = m.canConnect;
  json["is_vip"] = m.isVip;
  putText(json, "effective_source", m.effectiveSource);
  putText(json, "product_id", m.productId);
  json["data_source"] = platform::toUtf8(nameOf(m.dataSource));
  if (m.freeEntitlement) json["free_entitlement"] = m.freeEntitlement->toJson();
  return json;
}

MembershipInfo decodeMembershipInfo(const Json& object) {
  const Json& map = platform::objectOrEmpty(object);
  MembershipInfo m;
  const auto status = platform::readText(map, "status");
  m.status = status ? enumFromName<MembershipStatus>(*status).value_or(MembershipStatus::none) : MembershipStatus::none;
  m.enforcementEnabled = platform::readFlag(map, "enforcement_enabled");
  m.planId = platform::readText(map, "plan_id");
  m.planName = platform::readText(map, "plan_name");
  m.effectiveSource = platform::readText(map, "effective_source");
  m.productId = platform::readText(map, "product_id");
  m.startedAt = platform::readTime(map, "started_at");
  m.expiresAt = platform::readTime(map, "expires_at");
  m.trialEndsAt = platform::readTime(map, "trial_ends_at");
  m.deviceLimit = platform::readInt(map, "device_limit").value_or(1);
  m.deviceUsed = platform::readInt(map, "device_used").value_or(0);
  const Json* canConnect = platform::field(map, "can_connect");
  // Only a JSON boolean false forbids connecting. An absent key, null, 0 or the text "false" all
  // read as true, unlike the plain flags around it.
  m.canConnect = !(canConnect != nullptr && canConnect->is_boolean() && !canConnect->get<bool>());
  m.isVip = platform::readFlag(map, "is_vip");
  m.freeEntitlement = freeEntitlementOf(map);
  // Anything but the exact text "billing", a missing member included, counts as legacy.
  m.dataSource = platform::readText(map, "data_source") == QStringLiteral("billing") ? MembershipDataSource::billing
                                                                                     : MembershipDataSource::legacy;
  return m;
}

}  // namespace brisvale
