/*
 * Builds the Chinese texts of the invitation screen from plain values: error messages, reward
 * rules, status labels, times, the share text and a one-line account subtitle. The functions hold
 * no state, so a text depends on its arguments alone, apart from the time zone a caller passes or
 * leaves to the default. Server codes and statuses are matched literally, and a value with no
 * match falls through to the server's own words or to a fixed fallback.
 */
#include "pages/account/invite_texts.h"

#include "platform/async/handle_error.h"
#include "platform/core/utc_time.h"

namespace brisvale {

// A missing code becomes an empty string, matches none of the cases and so ends at the message.
// The three err_invite_* codes give the generic text even when the server sent a message.
QString inviteApiErrorMessage(const MembershipApiException& error) {
  const QString code = error.code().value_or(QString());
  if (code == u"err_auth_required" || code == u"err_invalid_token") return QStringLiteral("登录已失效，请重新登录");
  if (code == u"err_store_forbidden") return QStringLiteral("当前账号暂不可使用该功能");
  if (code == u"err_invite_profile" || code == u"err_invite_children" || code == u"err_invite_rewards") {
    return QString::fromUtf16(kInviteGenericError);
  }
  if (code == u"err_user_disabled") return QStringLiteral("账户已停用");
  return error.message().isEmpty() ? QString::fromUtf16(kInviteGenericError) : error.message();
}

QString inviteLoadErrorMessage(std::exception_ptr error) {
  const auto generic = [] { return QString::fromUtf16(kInviteGenericError); };
  // A null exception_ptr must not be rethrown, so it is answered before the handler sees it.
  if (!error) return generic();
  return platform::handleError(
      error, [](const MembershipApiException& failure) { return inviteApiErrorMessage(failure); }, generic);
}

QStringList inviteRewardRuleLines(qint64 registerInviteeDays, qint64 firstConnectInviterDays,
                                  qint64 registerInviterPoints, qint64 firstConnectInviterPoints, bool pointsEnabled) {
  QStringList lines;
  lines << QStringLiteral("• 好友使用你的邀请码注册，好友可获得 %1 天会员体验").arg(registerInviteeDays);
  lines << QStringLiteral("• 好友首次成功连接后，你可获得 %1 天会员").arg(firstConnectInviterDays);
  // A points line needs both the switch and a positive amount, so "0 积分" is never promised. With
  // 1, 3, 50, 0 and points enabled the list has four lines: the two day lines, the 50 points for
  // registration and the closing note.
  if (pointsEnabled && registerInviterPoints > 0) {
    lines << QStringLiteral("• 好友注册成功，你可获得 %1 积分").arg(registerInviterPoints);
  }
  if (pointsEnabled && firstConnectInviterPoints > 0) {
    lines << QStringLiteral("• 好友首次连接成功，你可获得 %1 积分").arg(firstConnectInviterPoints);
  }
  lines << QStringLiteral("• 部分奖励可能进入审核，通过后会自动发放");
  return lines;
}

QStringList inviteRewardRuleLines(const std::optional<InviteProfile>& profile) {
  if (!profile) return inviteRewardRuleLines(1, 3, 0, 0, false);
  const InviteRewardRules& rules = profile->rewardRules;
  return inviteRewardRuleLines(rules.registerInviteeDays, rules.firstConnectInviterDays, rules.registerInviterPoints,
                               rules.firstConnectInviterPoints, profile->pointsEnabled);
}

bool inviteRewardItemVisible(const QString& rewardType, bool pointsEnabled) {
  return !(rewardType == u"points" && !pointsEnabled);
}

QString inviteChildRewardDetail(bool pointsEnabled, qint64 days, qint64 points) {
  // Points are tested before days, so 0 days with 10 points reads "已获得 0 天 · 10 积分". With points
  // disabled the same invitee falls to the next test and reads "奖励发放中".
  if (pointsEnabled && points > 0) return QStringLiteral("已获得 %1 天 · %2 积分").arg(days).arg(points);
  if (days < 1) return QStringLiteral("奖励发放中");
  return QStringLiteral("已获得 %1 天会员").arg(days);
}

QString inviteRelationStatusLabel(const QString& status) {
  if (status == u"registered") return QStringLiteral("已注册");
  if (status == u"qualified") return QStringLiteral("已完成连接");
  if (status == u"rewarded") return QStringLiteral("已发放奖励");
  if (status == u"pending_review") return QStringLiteral("审核中");
  if (status.isEmpty()) return QStringLiteral("未知");
  // A status with no label here is shown as received, so a new server value stays visible instead
  // of turning into "未知".
  return status;
}

QString inviteRewardStatusLabel(const QString& status) {
  if (status == u"granted") return QStringLiteral("已发放");
  if (status == u"pending_review") return QStringLiteral("审核中");
  if (status == u"rejected") return QStringLiteral("未通过");
  if (status.isEmpty()) return QStringLiteral("未知");
  return status;
}

QString formatInviteDateTime(const QString& text, const QTimeZone& zone) {
  if (text.isEmpty()) return QStringLiteral("-");
  const std::optional<platform::UtcTime> time = platform::parseIso(text);
  if (!time) return text;
  // The instant is converted to the zone before formatting, so the date may change too:
  // 2024-01-01T20:00:00Z in UTC+8 gives "2024-01-02 04:00".
  return QDateTime::fromMSecsSinceEpoch(platform::toMillis(*time), zone).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString buildInviteShareText(const QString& code, const QString& link) {
  // Joined with + rather than arg(), so a percent sequence in the link, such as %20, can't be
  // taken for a place marker.
  return QStringLiteral("Orvanta-tarnwick 邀请你一起使用高速安全网络。使用我的邀请码 ") + code +
         QStringLiteral(" 注册，双方都可获得会员天数：") + link;
}

QString inviteAccountEntrySubtitle(const std::optional<InviteProfile>& profile) {
  if (!profile) return QStringLiteral("邀请好友，双方获得会员天数");
  // Without earned days the total is left out: 2 invitees and 0 days read "已邀请 2 人 · 邀请好友获得会员天数".
  if (profile->totalBonusDaysEarned < 1) {
    return QStringLiteral("已邀请 %1 人 · 邀请好友获得会员天数").arg(profile->totalInvitees);
  }
  return QStringLiteral("已邀请 %1 人 · 累计获得 %2 天会员")
      .arg(profile->totalInvitees)
      .arg(profile->totalBonusDaysEarned);
}

}  // namespace brisvale
