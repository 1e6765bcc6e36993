// The account hub's view model: which entries and buttons are shown and what each does for the
// sign-in states and the invitation summary, the user card's lines, the loading sections and
// the membership line.

#include "pages/account/account_hub_view.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "qt_printers.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;
using platform::AsyncValue;

// The view is built from inputs and a localization alone, so these tests need no container, page
// or running client.
const AppLocalizationsZh kZh;
const AppLocalizationsEn kEn;

// Has an email and a phone number, so a test can take them away one at a time and see what the
// detail line falls back to.
UserInfo alice() {
  UserInfo user;
  user.id = u"u-1001"_s;
  user.displayName = u"Alice"_s;
  user.authStatus = AuthStatus::authenticated;
  user.email = u"alice@example.com"_s;
  user.phoneMasked = u"138****0000"_s;
  return user;
}

// One device of three, which the membership line shows as 1 / 3.
MembershipInfo activeMembership() {
  MembershipInfo membership;
  membership.status = MembershipStatus::active;
  membership.deviceLimit = 3;
  membership.deviceUsed = 1;
  return membership;
}

// A loaded value, with an optional error from a later attempt. The section stays in its value
// phase and the error becomes its stale note.
template <typename T>
AsyncValue<CachedLoadState<T>> cached(T value, std::optional<QString> lastError = std::nullopt) {
  return AsyncValue<CachedLoadState<T>>::data(CachedLoadState<T>(std::move(value), false, std::nullopt, lastError));
}

// The message becomes both the exception's text and the text shown to the user, so a test can
// expect the same words in the view. It is read as Latin-1, so keep it to plain ASCII.
template <typename T>
AsyncValue<T> failed(const char* message) {
  return AsyncValue<T>::failure(std::make_exception_ptr(std::runtime_error(message)), QString::fromLatin1(message));
}

// `invite` is loaded but holds no profile. That differs from a default AsyncValue, which is still
// loading: here the entry can be tapped, there it can't.
AccountHubInputs signedIn() {
  AccountHubInputs in;
  in.user = cached(alice());
  in.membership = cached(activeMembership());
  in.instances = AsyncValue<QList<DedicatedInstance>>::data({});
  in.loggedIn = AsyncValue<bool>::data(true);
  in.invite = AsyncValue<std::optional<InviteProfile>>::data(std::nullopt);
  return in;
}

// `invite` is left loading, and the expected targets show that the entry is absent all the same,
// because the sign-in state decides.
AccountHubInputs signedOut() {
  AccountHubInputs in;
  in.user = cached(UserInfo::guest());
  in.membership = cached(MembershipInfo::signedOut());
  in.instances = AsyncValue<QList<DedicatedInstance>>::data({});
  in.loggedIn = AsyncValue<bool>::data(false);
  return in;
}

// Turns an action into a word so that a mismatch prints readable names instead of numbers.
QString actionName(const std::optional<AccountHubAction>& action) {
  if (!action) return u"-"_s;
  // Indexed by the enumerator's value, so the order must match AccountHubAction exactly. An action
  // added to the enum needs its name at the same position, or the ones after it are reported under
  // wrong names.
  static const char* const names[] = {"signIn",     "registration", "refreshAccount", "signOut",   "copyUserId",
                                      "membership", "invite",       "security",       "devices",   "orders",
                                      "language",   "helpCenter",   "about",          "retryUser", "retryMembership"};
  return QString::fromLatin1(names[static_cast<int>(*action)]);
}

// Every tappable part of the view in screen order: "key=action" ("-" for an entry that does not
// react).
QStringList targets(const AccountHubView& view) {
  QStringList out;
  // A user card that is loading or failed adds no targets, and the id can be copied only for an
  // authenticated user. For a guest the list thus starts with the two buttons.
  if (view.userPhase == AccountHubPhase::value) {
    if (view.user.authenticated) out << u"accountHub.copyUserId=copyUserId"_s;
    for (const AccountHubButton& button : {view.user.primary, view.user.secondary}) {
      out << button.key + u'=' + actionName(button.action);
    }
  }
  if (view.membershipPhase == AccountHubPhase::value) out << u"accountHub.membership=membership"_s;
  // Invite first, then the account entries, then the settings. The expected lists are compared in
  // order, so this also pins the order on screen.
  QList<AccountHubEntry> entries;
  if (view.invite) entries << *view.invite;
  entries << view.accountEntries << view.settingsEntries;
  for (const AccountHubEntry& entry : entries) out << entry.key + u'=' + actionName(entry.action);
  return out;
}

// These six are expected in every case below, signed in or out. The first three are the account
// card, the last three the settings card.
const QStringList kCommonEntries{u"accountHub.security=security"_s, u"accountHub.devices=devices"_s,
                                 u"accountHub.orders=orders"_s,     u"accountHub.language=language"_s,
                                 u"accountHub.help=helpCenter"_s,   u"accountHub.about=about"_s};

// Runs each set of inputs in both languages against one expected list, since keys and actions must
// not depend on the language.
TEST(AccountHubViewTest, EntriesAndTheirTargets) {
  AccountHubInputs inviteLoading = signedIn();
  // While the summary loads the entry is visible but has no action, hence the "-" expected for it.
  inviteLoading.invite = {};
  AccountHubInputs inviteFailed = signedIn();
  // A failed summary still leaves the entry open to taps: only loading disables it.
  inviteFailed.invite = failed<std::optional<InviteProfile>>("offline");
  AccountHubInputs signInLoading = signedIn();
  // Without a known sign-in state the invite entry is left out. The card keeps its signed-in
  // buttons, as those follow the user and not `loggedIn`.
  signInLoading.loggedIn = {};
  AccountHubInputs signInFailed = signedIn();
  signInFailed.loggedIn = failed<bool>("store");
  const QStringList signedInButtons{u"accountHub.copyUserId=copyUserId"_s, u"accountHub.refresh=refreshAccount"_s,
                                    u"accountHub.signOut=signOut"_s, u"accountHub.membership=membership"_s};
  const struct {
    const char* name;
    AccountHubInputs inputs;
    QStringList expected;
  } cases[] = {
      {"signed out", signedOut(),
       QStringList{u"accountHub.signIn=signIn"_s, u"accountHub.register=registration"_s,
                   u"accountHub.membership=membership"_s} +
           kCommonEntries},
      {"signed in, summary loaded", signedIn(),
       signedInButtons + QStringList{u"accountHub.invite=invite"_s} + kCommonEntries},
      {"summary loading", inviteLoading, signedInButtons + QStringList{u"accountHub.invite=-"_s} + kCommonEntries},
      {"summary failed", inviteFailed, signedInButtons + QStringList{u"accountHub.invite=invite"_s} + kCommonEntries},
      {"sign-in state loading", signInLoading, signedInButtons + kCommonEntries},
      {"sign-in state failed", signInFailed, signedInButtons + kCommonEntries},
  };
  for (const auto& c : cases) {
    // Both pointers are cast to the base type because a braced list in a range-for needs a single
    // element type.
    for (const AppLocalizations* l10n :
         {static_cast<const AppLocalizations*>(&kZh), static_cast<const AppLocalizations*>(&kEn)}) {
      const AccountHubView view = buildAccountHubView(c.inputs, *l10n);
      EXPECT_EQ(targets(view), c.expected) << c.name << " " << l10n->localeName().toStdString();
      // Dividers on every entry of a card but its last.
      for (const QList<AccountHubEntry>* card : {&view.accountEntries, &view.settingsEntries}) {
        // Stops the test before at(2) if a card has lost an entry. Adding one also means changing
        // the divider check below.
        ASSERT_EQ(card->size(), 3);
        EXPECT_TRUE(card->at(0).divider && card->at(1).divider && !card->at(2).divider) << c.name;
      }
      // The invite entry is a card of its own, so it is the last in it and has no divider.
      if (view.invite) EXPECT_FALSE(view.invite->divider);
    }
  }
}

TEST(AccountHubViewTest, UserCardLines) {
  UserInfo phoneOnly = alice();
  phoneOnly.email.reset();
  UserInfo idOnly = phoneOnly;
  // Empty rather than reset: an empty number must count as missing, or the detail line would be
  // blank.
  idOnly.phoneMasked = u""_s;
  const struct {
    UserInfo user;
    const AppLocalizations* l10n;
    QString name, detail, idLine, primary, secondary;
  } cases[] = {
      {alice(), &kZh, u"Alice"_s, u"alice@example.com"_s, u"用户 ID：u-1001"_s, u"刷新账户"_s, u"退出"_s},
      {phoneOnly, &kEn, u"Alice"_s, u"138****0000"_s, u"User ID: u-1001"_s, u"Refresh account"_s, u"Sign out"_s},
      {idOnly, &kZh, u"Alice"_s, u"u-1001"_s, u"用户 ID：u-1001"_s, u"刷新账户"_s, u"退出"_s},
      {UserInfo::guest(), &kZh, u"未登录"_s, u"登录后可查看会员、订单与设备管理。"_s, QString(), u"登录"_s, u"注册"_s},
      {UserInfo::guest(), &kEn, u"Not signed in"_s, u"Sign in to view membership, orders, and devices."_s, QString(),
       u"Sign in"_s, u"Register"_s},
  };
  for (const auto& c : cases) {
    // The guest rows also run with `loggedIn` true, which shows that the card's lines and buttons
    // depend on the user value alone.
    AccountHubInputs in = signedIn();
    in.user = cached(c.user);
    const AccountHubUserCard card = buildAccountHubView(in, *c.l10n).user;
    EXPECT_EQ(card.name, c.name);
    EXPECT_EQ(card.detail, c.detail);
    EXPECT_EQ(card.idLine, c.idLine);
    EXPECT_EQ(card.primary.label, c.primary);
    EXPECT_EQ(card.secondary.label, c.secondary);
    // A guest has neither an id line nor an id to copy, so the two must be empty together.
    EXPECT_EQ(card.userId, c.idLine.isEmpty() ? QString() : u"u-1001"_s);
  }
}

// One set of inputs is changed step by step, so a later check still sees whatever an earlier step
// left in place.
TEST(AccountHubViewTest, LoadingFailedAndStaleSections) {
  AccountHubInputs in = signedIn();
  // Assigning {} puts the section back to loading with no value to show, unlike the reload at the
  // end of this test.
  in.user = {};
  in.membership = failed<CachedLoadState<MembershipInfo>>("[err_x] membership down");
  AccountHubView view = buildAccountHubView(in, kEn);
  EXPECT_EQ(view.userPhase, AccountHubPhase::loading);
  EXPECT_EQ(view.membershipPhase, AccountHubPhase::error);
  EXPECT_EQ(view.membershipErrorTitle, u"Could not load membership"_s);
  EXPECT_EQ(view.membershipErrorText, u"[err_x] membership down"_s);
  EXPECT_EQ(view.retryLabel, u"重试"_s);

  in.user = failed<CachedLoadState<UserInfo>>("offline");
  // Holding a value and an error at once, membership stays in the value phase and the error goes
  // to the stale text, not to the error text.
  in.membership = cached(activeMembership(), u"网络异常，已显示上次会员状态"_s);
  view = buildAccountHubView(in, kZh);
  EXPECT_EQ(view.userPhase, AccountHubPhase::error);
  EXPECT_EQ(view.userErrorTitle, u"账户加载失败"_s);
  EXPECT_EQ(view.userErrorText, u"offline"_s);
  EXPECT_EQ(view.membershipPhase, AccountHubPhase::value);
  EXPECT_EQ(view.membershipStaleText, u"网络异常，已显示上次会员状态"_s);
  // The failed user has no older value to show, so its message appears as the error and not as a
  // stale note.
  EXPECT_EQ(view.userStaleText, std::nullopt);

  // A reload keeps the value it replaces on screen.
  in.user = AsyncValue<CachedLoadState<UserInfo>>::loading().keepingValueOf(cached(alice()));
  // The phase follows the value: loading with Alice kept is `value`, whereas loading with nothing
  // was `loading` above.
  EXPECT_EQ(buildAccountHubView(in, kZh).userPhase, AccountHubPhase::value);
}

// Each row sets three independent inputs at once and checks the three lines made from them. The
// membership itself is the same throughout.
TEST(AccountHubViewTest, MembershipInviteAndLanguageLines) {
  // An active line takes over the membership text: its type picks the opening words and the expiry
  // is shown just as given. The device count, 1 / 3, is still added from the membership.
  DedicatedInstance team;
  team.dedicatedType = u"team"_s;
  team.status = u"active"_s;
  team.expiresAtDisplay = u"2026-08-01"_s;
  // Two invitees and no bonus days set, so the summary closes with the general invitation text.
  // The copy with 14 days reports that number instead.
  InviteProfile noBonus;
  noBonus.totalInvitees = 2;
  InviteProfile bonus = noBonus;
  bonus.totalBonusDaysEarned = 14;
  // Loading, failed and empty `lines` all expect the same general membership text, so trouble with
  // the instances never hides the membership. A null `locale` stands for following the system.
  const struct {
    AsyncValue<QList<DedicatedInstance>> lines;
    AsyncValue<std::optional<InviteProfile>> invite;
    std::optional<AppLocale> locale;
    const AppLocalizations* l10n;
    QString membership, invitation, language;
  } cases[] = {
      {{},
       {},
       std::nullopt,
       &kZh,
       u"会员有效 · 内测阶段暂不限制连接 · 已绑定 1 / 3 台设备"_s,
       u"加载邀请信息…"_s,
       u"跟随系统"_s},
      {failed<QList<DedicatedInstance>>("x"), failed<std::optional<InviteProfile>>("x"), AppLocale(u"en"_s), &kEn,
       u"会员有效 · 内测阶段暂不限制连接 · 已绑定 1 / 3 台设备"_s, u"Invite friends — both get membership days"_s,
       u"English"_s},
      {AsyncValue<QList<DedicatedInstance>>::data({team}), AsyncValue<std::optional<InviteProfile>>::data(noBonus),
       AppLocale(u"zh"_s), &kZh, u"团队专属线路 · 含公共线路权限 · 到期 2026-08-01 · 已绑定 1 / 3 台设备"_s,
       u"已邀请 2 人 · 邀请好友获得会员天数"_s, u"简体中文"_s},
      {AsyncValue<QList<DedicatedInstance>>::data({}), AsyncValue<std::optional<InviteProfile>>::data(bonus),
       std::nullopt, &kEn, u"会员有效 · 内测阶段暂不限制连接 · 已绑定 1 / 3 台设备"_s,
       u"已邀请 2 人 · 累计获得 14 天会员"_s, u"Follow system"_s},
  };
  for (const auto& c : cases) {
    AccountHubInputs in = signedIn();
    in.instances = c.lines;
    in.invite = c.invite;
    in.localeChoice = c.locale;
    const AccountHubView view = buildAccountHubView(in, *c.l10n);
    EXPECT_EQ(view.membershipSubtitle, c.membership);
    // Guards the access below, since the view has no invite entry when the sign-in state doesn't
    // call for one.
    ASSERT_TRUE(view.invite.has_value());
    EXPECT_EQ(view.invite->subtitle, c.invitation);
    // The language entry is the first of the settings, the order that kCommonEntries fixes.
    EXPECT_EQ(view.settingsEntries.at(0).subtitle, c.language);
  }
}

}  // namespace
}  // namespace brisvale
