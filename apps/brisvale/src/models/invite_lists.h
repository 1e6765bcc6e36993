#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "platform/core/json.h"

namespace brisvale {

// One reward of the invitation programme.
struct InviteRewardItem {
  QString rewardType;
  QString status;
  QString createdAt;  // as the server wrote it
  std::optional<QString> relatedInviteeMaskedAccount;
  QString displayText;

  static InviteRewardItem fromJson(const platform::Json& object);

  bool operator==(const InviteRewardItem&) const = default;
};

// The answer of "/api/invite/rewards".
struct InviteRewardsList {
  QList<InviteRewardItem> items;

  // Throws platform::JsonTypeError when "items" is present but not a list.
  static InviteRewardsList fromJson(const platform::Json& object);

  bool operator==(const InviteRewardsList&) const = default;
};

// One invited user.
struct InviteChild {
  QString maskedAccount = QStringLiteral("***");
  QString registeredAt;  // as the server wrote it
  std::optional<QString> firstConnectAt;
  QString status;
  QString rewardStatusSummary;
  qint64 totalPointsFromThisInvitee = 0;
  qint64 totalDaysFromThisInvitee = 0;

  static InviteChild fromJson(const platform::Json& object);

  bool operator==(const InviteChild&) const = default;
};

// One page of "/api/invite/children"; `total` tells how many exist.
struct InviteChildrenList {
  QList<InviteChild> items;
  qint64 total = 0;

  // Throws platform::JsonTypeError when "items" is present but not a list.
  static InviteChildrenList fromJson(const platform::Json& object);

  bool operator==(const InviteChildrenList&) const = default;
};

}  // namespace brisvale
