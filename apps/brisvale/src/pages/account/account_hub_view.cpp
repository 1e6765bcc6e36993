/*
 * Turns the hub's provider values and the active language into an AccountHubView, the plain data
 * the page displays. buildAccountHubView reduces the user and membership values to a phase each,
 * then fills the texts that phase needs through the helpers above it. The sign-in state alone
 * decides whether there is an invite entry, and the remaining entries are fixed lists apart from
 * the language subtitle. Nothing is kept between calls, so equal inputs can simply be built again.
 */
#include "pages/account/account_hub_view.h"

#include "pages/account/invite_texts.h"
#include "pages/plans/membership_entitlement_labels.h"
#include "widgets/app_icons.h"

namespace brisvale {

namespace {

template <typename T>
AccountHubPhase phaseOf(const platform::AsyncValue<T>& value) {
  // The error is asked first, so a value that has both an error and earlier data gives the error
  // phase. A value that is reloading but still held stays in the value phase.
  if (value.hasError()) return AccountHubPhase::error;
  return value.hasValue() ? AccountHubPhase::value : AccountHubPhase::loading;
}

AccountHubUserCard userCard(const UserInfo& user, const AppLocalizations& l10n) {
  const auto pick = [&l10n](const char16_t* zh, const char16_t* en) {
    return zhOrEn(l10n, QString::fromUtf16(zh), QString::fromUtf16(en));
  };
  AccountHubUserCard card;
  card.copyLabel = pick(u"复制", u"Copy");
  card.authenticated = user.authStatus == AuthStatus::authenticated;
  // The signed-out card returns early, which leaves userId and idLine empty; its two buttons lead
  // to signing in and registering instead of refreshing and signing out.
  if (!card.authenticated) {
    card.avatarIcon = AppIcons::personAdd;
    card.name = pick(u"未登录", u"Not signed in");
    card.detail = pick(u"登录后可查看会员、订单与设备管理。", u"Sign in to view membership, orders, and devices.");
    card.primary = {QStringLiteral("accountHub.signIn"), pick(u"登录", u"Sign in"), AppIcons::login,
                    AccountHubAction::signIn};
    card.secondary = {QStringLiteral("accountHub.register"), pick(u"注册", u"Register"), 0,
                      AccountHubAction::registration};
    return card;
  }
  card.avatarIcon = AppIcons::person;
  card.name = user.displayName;
  // The first detail that is present and not empty wins: with no email and a masked phone the
  // phone is shown, and the id is used only when both are missing or empty. The id is wrapped in
  // an optional because a braced list in a range-for needs elements of one type.
  for (const std::optional<QString>& detail : {user.email, user.phoneMasked, std::optional<QString>(user.id)}) {
    if (detail && !detail->isEmpty()) {
      card.detail = *detail;
      break;
    }
  }
  // The bare id is kept apart from idLine, so that the label is not copied along with it.
  card.userId = user.id;
  card.idLine = pick(u"用户 ID：", u"User ID: ") + user.id;
  card.primary = {QStringLiteral("accountHub.refresh"), pick(u"刷新账户", u"Refresh account"), AppIcons::refresh,
                  AccountHubAction::refreshAccount};
  card.secondary = {QStringLiteral("accountHub.signOut"), pick(u"退出", u"Sign out"), 0, AccountHubAction::signOut};
  return card;
}

QString membershipSubtitle(const MembershipInfo& membership,
                           const platform::AsyncValue<QList<DedicatedInstance>>& lines, const AppLocalizations& l10n) {
  // The lines only refine this text. While they load, or after they fail, the subtitle is built
  // from the membership alone, its three parts joined as "a · b · c", so a failure there does not
  // hide the membership.
  if (!lines.hasError() && lines.hasValue()) return membershipAccountEntrySubtitle(membership, lines.value(), l10n);
  return QStringList{membership.statusLabel(), membershipEntitlementSummary(membership), membership.deviceUsageLabel()}
      .join(QStringLiteral(" · "));
}

std::optional<AccountHubEntry> inviteEntry(const AccountHubInputs& inputs, const AppLocalizations& l10n) {
  // Stricter than phaseOf: the entry is also left out while isLoading() is true, even if a value
  // is held. value() has to come last, after hasValue() has been checked.
  if (inputs.loggedIn.hasError() || inputs.loggedIn.isLoading() || !inputs.loggedIn.hasValue() ||
      !inputs.loggedIn.value()) {
    return std::nullopt;
  }
  AccountHubEntry entry{QStringLiteral("accountHub.invite"),
                        AppIcons::cardGiftcard,
                        zhOrEn(l10n, QStringLiteral("我的邀请"), QStringLiteral("My invites")),
                        QString(),
                        AccountHubAction::invite,
                        false};
  // The entry starts out tappable and the phase adjusts it. Only loading removes the action; after
  // an error a general subtitle stands in and the tap still works, so a failed summary does not
  // block the way to the invitations.
  switch (phaseOf(inputs.invite)) {
    case AccountHubPhase::loading:
      entry.subtitle = zhOrEn(l10n, QStringLiteral("加载邀请信息…"), QStringLiteral("Loading invite info…"));
      entry.action = std::nullopt;
      break;
    case AccountHubPhase::error:
      entry.subtitle = zhOrEn(l10n, QStringLiteral("邀请好友，双方获得会员天数"),
                              QStringLiteral("Invite friends — both get membership days"));
      break;
    case AccountHubPhase::value:
      entry.subtitle = inviteAccountEntrySubtitle(inputs.invite.value());
      break;
  }
  return entry;
}

}  // namespace

AccountHubView buildAccountHubView(const AccountHubInputs& inputs, const AppLocalizations& l10n) {
  const auto pick = [&l10n](const char16_t* zh, const char16_t* en) {
    return zhOrEn(l10n, QString::fromUtf16(zh), QString::fromUtf16(en));
  };
  AccountHubView view;
  view.title = pick(u"账户", u"Account");
  view.backLabel = pick(u"返回", u"Back");
  view.retryLabel = QStringLiteral("重试");

  view.userPhase = phaseOf(inputs.user);
  view.userErrorTitle = pick(u"账户加载失败", u"Could not load account");
  if (view.userPhase == AccountHubPhase::error) view.userErrorText = inputs.user.errorText();
  if (view.userPhase == AccountHubPhase::value) {
    // A cached state carries its data and its last error together, so a failed refresh with data
    // at hand arrives here as a value with a stale text, not as the error phase.
    view.userStaleText = inputs.user.value().lastError();
    view.user = userCard(inputs.user.value().data(), l10n);
  } else {
    // The guest card keeps the texts and buttons filled while there is no user; the page has to go
    // by userPhase to tell this from a user who is really signed out.
    view.user = userCard(UserInfo::guest(), l10n);
  }

  view.membershipHeading = pick(u"会员与权益", u"Membership");
  view.membershipPhase = phaseOf(inputs.membership);
  view.membershipErrorTitle = pick(u"会员加载失败", u"Could not load membership");
  view.membershipTitle = pick(u"会员 / 套餐", u"Plans");
  if (view.membershipPhase == AccountHubPhase::error) view.membershipErrorText = inputs.membership.errorText();
  // Outside the value phase the subtitle and the stale text stay empty, because value() may be
  // read only here.
  if (view.membershipPhase == AccountHubPhase::value) {
    view.membershipStaleText = inputs.membership.value().lastError();
    view.membershipSubtitle = membershipSubtitle(inputs.membership.value().data(), inputs.instances, l10n);
  }

  view.invite = inviteEntry(inputs, l10n);

  view.accountHeading = pick(u"账户管理", u"Account");
  // The fields follow the order of AccountHubEntry: key, icon, title, subtitle, action, divider.
  // The last entry of this list and of the settings list has no divider, so a new last entry must
  // take over the false.
  view.accountEntries = {
      {QStringLiteral("accountHub.security"), AppIcons::shield, pick(u"账号与安全", u"Account & security"),
       pick(u"密码管理、删除账号与账号相关设置", u"Password, account deletion, and related settings"),
       AccountHubAction::security, true},
      {QStringLiteral("accountHub.devices"), AppIcons::devices, pick(u"设备管理", u"Devices"),
       pick(u"查看已绑定设备，解绑旧设备释放名额", u"View bound devices and free slots by unbinding old ones"),
       AccountHubAction::devices, true},
      {QStringLiteral("accountHub.orders"), AppIcons::receipt, pick(u"订单", u"Orders"),
       pick(u"申请记录与已开通线路", u"Requests and active lines"), AccountHubAction::orders, false},
  };
  view.settingsHeading = pick(u"设置与支持", u"Settings & support");
  view.settingsEntries = {
      {QStringLiteral("accountHub.language"), AppIcons::language, pick(u"语言", u"Language"),
       appLanguageSubtitle(l10n, inputs.localeChoice), AccountHubAction::language, true},
      {QStringLiteral("accountHub.help"), AppIcons::supportAgent, pick(u"帮助与反馈", u"Help & feedback"),
       pick(u"官方公告、客服工单与诊断日志", u"Announcements, tickets, and diagnostic logs"),
       AccountHubAction::helpCenter, true},
      {QStringLiteral("accountHub.about"), AppIcons::info, pick(u"关于Orvanta", u"About Tarnwick"),
       pick(u"版本信息、法律条款与客服支持", u"Version, legal terms, and support"), AccountHubAction::about, false},
  };
  view.betaNotice = pick(u"内测展示，暂未开通自动支付", u"Beta preview — in-app payments not enabled");
  return view;
}

}  // namespace brisvale
