#pragma once

#include <QString>

#include <optional>

#include "models/membership_info.h"

namespace brisvale {

// The kind of membership in the home header's account pill, in Chinese under every language:
// "…" without a membership, "VIP会员" for a paid VIP (or a trialing, active or grace-period
// status), "免费会员" for none or expired, and for the free status "额度已用完" (nothing left
// today), "新用户试用" (sign-up bonus) or "免费权益".
QString homeHeaderAccountLabelForMembership(const std::optional<MembershipInfo>& membership);

}  // namespace brisvale
