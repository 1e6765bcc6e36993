#pragma once

#include <QString>

#include "platform/core/json.h"

namespace brisvale {

// What the invitation programme rewards, each a whole number.
struct InviteRewardRules {
  qint64 registerInviteeDays = 1;
  qint64 registerInviterPoints = 0;
  qint64 firstConnectInviterDays = 3;
  qint64 firstConnectInviterPoints = 0;

  // Missing members read as 0 (the defaults above hold only without a "reward_rules" object).
  static InviteRewardRules fromJson(const platform::Json& object);

  bool operator==(const InviteRewardRules&) const = default;
};

// The answer of "/api/invite/profile".
struct InviteProfile {
  QString inviteCode;
  QString inviteLink;
  bool pointsEnabled = false;
  qint64 pointsBalance = 0;
  qint64 pointsTotalEarned = 0;
  qint64 totalInvitees = 0;
  qint64 pendingReviewCount = 0;
  qint64 totalBonusDaysEarned = 0;
  InviteRewardRules rewardRules;

  static InviteProfile fromJson(const platform::Json& object);

  bool operator==(const InviteProfile&) const = default;
};

}  // namespace brisvale
