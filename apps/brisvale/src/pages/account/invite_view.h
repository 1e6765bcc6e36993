#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

#include "models/invite_lists.h"
#include "models/invite_profile.h"

namespace brisvale {

// The invitation screen's state: each section (profile, invitees, rewards) loads, fails and
// retries on its own.
struct InviteState {
  std::optional<InviteProfile> profile;
  QList<InviteChild> invitees;
  QList<InviteRewardItem> rewards;
  bool profileLoading = true;
  bool inviteesLoading = true;
  bool rewardsLoading = true;
  bool loadingMoreInvitees = false;
  bool copying = false;
  bool sharing = false;
  std::optional<QString> profileError;
  std::optional<QString> inviteesError;
  std::optional<QString> rewardsError;
  qint64 inviteeTotal = 0;
  bool refreshing = false;  // a refresh of all three runs
  bool operator==(const InviteState&) const = default;
};

// What one list section shows, in this order of precedence.
enum class InviteSectionBody { loading, error, empty, content };

struct InviteStat {
  QString label;
  QString value;
  bool operator==(const InviteStat&) const = default;
};

struct InviteChildCard {
  QString account;
  QString registered;    // "注册时间：…"
  QString firstConnect;  // "首次连接：…"
  QString status;        // "状态：…"
  QString summary;
  QString reward;
  bool operator==(const InviteChildCard&) const = default;
};

struct InviteRewardCard {
  QString title;
  QString statusLine;                 // status · time
  std::optional<QString> friendLine;  // "好友：…"
  bool operator==(const InviteRewardCard&) const = default;
};

struct InviteView {
  // Profile card: hidden when there is neither a profile, an error nor a load.
  bool profileShown = true;
  InviteSectionBody profileBody = InviteSectionBody::loading;
  QString profileError;
  QString code;
  QString link;
  bool copyEnabled = true;
  bool shareEnabled = true;
  QList<InviteStat> stats;
  QStringList ruleLines;
  InviteSectionBody inviteesBody = InviteSectionBody::loading;
  QString inviteesError;
  QList<InviteChildCard> invitees;
  bool loadMoreShown = false;
  bool loadingMore = false;
  InviteSectionBody rewardsBody = InviteSectionBody::loading;
  QString rewardsError;
  QList<InviteRewardCard> rewards;
  bool refreshing = false;
  bool operator==(const InviteView&) const = default;
};

InviteView buildInviteView(const InviteState& state, const QTimeZone& zone = QTimeZone::systemTimeZone());

}  // namespace brisvale
