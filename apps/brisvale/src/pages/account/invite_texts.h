#pragma once

#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <exception>
#include <optional>

#include "models/invite_profile.h"
#include "services/membership_api_exception.h"

namespace brisvale {

// The invitation screen's texts (Chinese only).

inline constexpr char16_t kInviteGenericError[] = u"暂时无法获取，请稍后重试";

// By the server code; otherwise the message, or the generic text when it is empty.
QString inviteApiErrorMessage(const MembershipApiException& error);
// inviteApiErrorMessage for the account client's errors, the generic text for any other.
QString inviteLoadErrorMessage(std::exception_ptr error);
// Note the order: the invitee's registration days, then the inviter's first-connection days,
// the inviter's registration points and first-connection points.
QStringList inviteRewardRuleLines(qint64 registerInviteeDays, qint64 firstConnectInviterDays,
                                  qint64 registerInviterPoints, qint64 firstConnectInviterPoints, bool pointsEnabled);
// The lines of a profile's rules, or of the defaults (1, 3, no points) without one.
QStringList inviteRewardRuleLines(const std::optional<InviteProfile>& profile);
bool inviteRewardItemVisible(const QString& rewardType, bool pointsEnabled);
QString inviteChildRewardDetail(bool pointsEnabled, qint64 days, qint64 points);
QString inviteRelationStatusLabel(const QString& status);
QString inviteRewardStatusLabel(const QString& status);
// "-" for empty; not ISO-8601: unchanged; else "yyyy-MM-dd HH:mm" in `zone`.
QString formatInviteDateTime(const QString& text, const QTimeZone& zone = QTimeZone::systemTimeZone());
QString buildInviteShareText(const QString& code, const QString& link);
QString inviteAccountEntrySubtitle(const std::optional<InviteProfile>& profile);

}  // namespace brisvale
