#pragma once

#include "models/membership_info.h"
#include "models/user_info.h"
#include "platform/core/json.h"

namespace brisvale {

// The current user and the membership, loaded and cached together.
struct AccountProfileSnapshot {
  UserInfo user;
  MembershipInfo membership;

  bool operator==(const AccountProfileSnapshot&) const = default;
};

// Cache codec of "cache.profile.v1": {"user": ..., "membership": ...}.
platform::Json encodeAccountProfileSnapshot(const AccountProfileSnapshot& profile);
// Throws platform::JsonTypeError "invalid account profile cache" unless both parts are objects.
AccountProfileSnapshot decodeAccountProfileSnapshot(const platform::Json& object);

}  // namespace brisvale
