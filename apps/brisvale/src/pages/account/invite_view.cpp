/*
 * Turns the screen's state into the finished texts and flags its widgets show, without changing
 * the state. The profile, invitees and rewards are each worked out on their own, testing loading
 * first, then error, then whether there is content. The one link between them is the profile's
 * points switch, which also decides what the invitee and reward cards say about points.
 */
#include "pages/account/invite_view.h"

#include "pages/account/invite_texts.h"

namespace brisvale {

InviteView buildInviteView(const InviteState& state, const QTimeZone& zone) {
  InviteView view;
  view.refreshing = state.refreshing;
  // False while no profile is held, so the lists leave points out until one arrives. A profile
  // kept during a reload still counts here, even though its card shows the loading body.
  const bool points = state.profile && state.profile->pointsEnabled;

  // Loading wins over an error or a profile still held in the state. Code, link and stats are
  // filled only in the last branch and are empty in the others.
  if (state.profileLoading) {
    view.profileBody = InviteSectionBody::loading;
  } else if (state.profileError) {
    view.profileBody = InviteSectionBody::error;
    view.profileError = *state.profileError;
  } else if (!state.profile) {
    view.profileBody = InviteSectionBody::empty;
    view.profileShown = false;
  } else {
    const InviteProfile& p = *state.profile;
    view.profileBody = InviteSectionBody::content;
    view.code = p.inviteCode;
    view.link = p.inviteLink;
    view.stats.append({QStringLiteral("累计会员天数"), QString::number(p.totalBonusDaysEarned)});
    view.stats.append({QStringLiteral("累计邀请"), QString::number(p.totalInvitees) + QStringLiteral(" 人")});
    if (p.pendingReviewCount > 0) view.stats.append({QStringLiteral("审核中"), QString::number(p.pendingReviewCount)});
    if (p.pointsEnabled) {
      view.stats.append({QStringLiteral("当前积分"), QString::number(p.pointsBalance)});
      view.stats.append({QStringLiteral("累计积分"), QString::number(p.pointsTotalEarned)});
    }
  }
  view.copyEnabled = !state.copying;
  // Sharing needs a profile, as the text is made from its code and link; a held one is enough,
  // even during a reload.
  view.shareEnabled = !state.sharing && state.profile.has_value();
  view.ruleLines = inviteRewardRuleLines(state.profile);

  if (state.inviteesLoading) {
    view.inviteesBody = InviteSectionBody::loading;
  } else if (state.inviteesError) {
    view.inviteesBody = InviteSectionBody::error;
    view.inviteesError = *state.inviteesError;
  } else if (state.invitees.isEmpty()) {
    view.inviteesBody = InviteSectionBody::empty;
  } else {
    view.inviteesBody = InviteSectionBody::content;
    for (const InviteChild& child : state.invitees) {
      // A first connection that is absent or empty gets its own wording, since
      // formatInviteDateTime would turn an empty text into a bare "-".
      view.invitees.append(InviteChildCard{
          child.maskedAccount,
          QStringLiteral("注册时间：") + formatInviteDateTime(child.registeredAt, zone),
          QStringLiteral("首次连接：") + (child.firstConnectAt && !child.firstConnectAt->isEmpty()
                                              ? formatInviteDateTime(*child.firstConnectAt, zone)
                                              : QStringLiteral("未完成首次连接")),
          QStringLiteral("状态：") + inviteRelationStatusLabel(child.status),
          child.rewardStatusSummary,
          inviteChildRewardDetail(points, child.totalDaysFromThisInvitee, child.totalPointsFromThisInvitee),
      });
    }
    // Compares what is loaded with the server's total: 20 of 45 shows the button, 45 of 45 hides
    // it. Both flags keep their false default in the other branches, so the button is never
    // offered under a loading, error or empty body.
    view.loadMoreShown = state.invitees.size() < state.inviteeTotal;
    view.loadingMore = state.loadingMoreInvitees;
  }

  if (state.rewardsLoading) {
    view.rewardsBody = InviteSectionBody::loading;
  } else if (state.rewardsError) {
    view.rewardsBody = InviteSectionBody::error;
    view.rewardsError = *state.rewardsError;
  } else {
    for (const InviteRewardItem& item : state.rewards) {
      // Points rewards are dropped when points are off, so the view's list can be shorter than the
      // state's and their indexes need not match.
      if (!inviteRewardItemVisible(item.rewardType, points)) continue;
      InviteRewardCard card{
          item.displayText.isEmpty() ? QStringLiteral("邀请奖励") : item.displayText,
          inviteRewardStatusLabel(item.status) + QStringLiteral(" · ") + formatInviteDateTime(item.createdAt, zone),
          std::nullopt};
      if (item.relatedInviteeMaskedAccount && !item.relatedInviteeMaskedAccount->isEmpty()) {
        card.friendLine = QStringLiteral("好友：") + *item.relatedInviteeMaskedAccount;
      }
      view.rewards.append(card);
    }
    // Emptiness is judged after the filter: three points rewards with points disabled give the
    // empty body, not a content body without cards.
    view.rewardsBody = view.rewards.isEmpty() ? InviteSectionBody::empty : InviteSectionBody::content;
  }
  return view;
}

}  // namespace brisvale
