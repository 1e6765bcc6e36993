#pragma once

#include <QString>

#include <array>
#include <optional>
#include <string_view>

#include "platform/core/enum_names.h"
#include "platform/core/json.h"
#include "platform/core/utc_time.h"

namespace brisvale {

BRISVALE_NAMED_ENUM(MembershipStatus, none, free, trialing, active, expired, gracePeriod);
BRISVALE_NAMED_ENUM(MembershipDataSource, legacy, billing);

// The free daily quota and sign-up bonus of a membership.
struct FreeEntitlementInfo {
  bool signupBonusActive = false;
  qint64 dailyQuotaSeconds = 3600;
  qint64 usedSeconds = 0;
  QString quotaDate;
  QString timezone = QStringLiteral("UTC");

  // Missing members take the defaults above.
  static FreeEntitlementInfo fromJson(const platform::Json& object);
  // "signup_bonus_active", "daily_quota_seconds", "used_seconds", "quota_date", "timezone".
  platform::Json toJson() const;

  bool operator==(const FreeEntitlementInfo&) const = default;
};

// The membership of the signed-in user, from either membership answer or the cache.
struct MembershipInfo {
  MembershipStatus status = MembershipStatus::none;
  bool enforcementEnabled = false;
  std::optional<QString> planId;
  std::optional<QString> planName;
  std::optional<platform::UtcTime> startedAt;
  std::optional<platform::UtcTime> expiresAt;
  std::optional<platform::UtcTime> trialEndsAt;
  qint64 deviceLimit = 1;
  qint64 deviceUsed = 0;
  bool canConnect = false;
  bool isVip = false;
  std::optional<QString> effectiveSource;
  std::optional<QString> productId;
  std::optional<FreeEntitlementInfo> freeEntitlement;
  MembershipDataSource dataSource = MembershipDataSource::legacy;

  // Signed out: status none, "登录后查看会员状态", one device, no connection, legacy.
  static MembershipInfo signedOut();
  // The same after the server ended the session, with the plan name "登录已失效".
  static MembershipInfo sessionEnded();

  QString statusLabel() const;
  QString deviceUsageLabel() const;
  // The end date in local time, or a wording of the membership without one.
  QString periodLabel() const;

  bool operator==(const MembershipInfo&) const = default;
};

// Reader of the answer of "/api/billing/membership".
struct BillingMembershipParser final {
  static MembershipInfo fromJson(const platform::Json& object);
};

// Reader of the answer of "/api/membership".
struct LegacyMembershipParser final {
  static MembershipInfo fromJson(const platform::Json& object);
};

// Cache codec of "cache.membership.v1"; optional members are written only when present.
platform::Json encodeMembershipInfo(const MembershipInfo& membership);
// Never fails on an object; an absent "can_connect" reads as true.
MembershipInfo decodeMembershipInfo(const platform::Json& object);

}  // namespace brisvale
