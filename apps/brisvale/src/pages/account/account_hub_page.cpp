/*
 * Shows the account hub: a user card, a membership card, an optional invite entry, two groups of
 * entries and a beta notice. build() creates the widgets once with blank texts, and refresh()
 * writes the current view into them. Localizations and account inputs arrive through two watches;
 * each stores its value and calls refresh(), which rebuilds `view_` from both. Taps travel the
 * other way, from tapOf() into AccountHubActions, whose seams the constructor binds to the
 * navigator, the clipboard and the providers.
 */
#include "pages/account/account_hub_page.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "controllers/auth_actions.h"
#include "l10n/app_locale_provider.h"
#include "pages/account/account_hub_sources.h"
#include "pages/plans/plans_screen_seams.h"
#include "pages/support/support_page_parts.h"
#include "platform/async/spawn.h"
#include "platform/state/provider_container.h"
#include "providers/account_notifiers.h"
#include "providers/account_providers.h"
#include "widgets/account_grouped_entries.h"
#include "widgets/app_icons.h"
#include "widgets/app_language_picker.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/automation_key.h"
#include "widgets/content_section_header.h"
#include "widgets/elided_label.h"
#include "widgets/glass_card.h"
#include "widgets/gradient_scaffold.h"
#include "widgets/icon_disc.h"
#include "widgets/indeterminate_progress_bar.h"
#include "widgets/navigator.h"
#include "widgets/primary_action_button.h"
#include "widgets/scroll_body.h"
#include "widgets/status_cards.h"
#include "widgets/status_pill.h"
#include "widgets/variant_button.h"
#include "widgets/visibility.h"

namespace brisvale {

namespace {

// The layout comes back without a parent. The caller has to set it on a widget or add it to
// another layout, which then owns it. Zero margins keep nested rows flush with the card's content.
QHBoxLayout* rowLayout(int spacing) {
  auto* layout = new QHBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

// A coroutine only because the seam expects a task: setText() is a plain call, so the body reaches
// its end without waiting.
QCoro::Task<void> writeToClipboard(QString text) {
  QGuiApplication::clipboard()->setText(text);
  co_return;
}

}  // namespace

AccountPage::AccountPage(platform::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), watcher_(container) {
  setObjectName(QStringLiteral("accountPage"));
  const ScreenSeams screen = pageScreenSeams(this, {});
  AccountHubActions::Seams seams;
  seams.shownGuard = screen.shownGuard;
  seams.showSnackBar = screen.showSnackBar;
  seams.localizations = screen.localizations;
  seams.open = [this](AccountHubAction action) {
    // Handled before the factory lookup, because makeAccountHubPage() returns null for the
    // language action and the tap would end without effect.
    if (action == AccountHubAction::language) {
      platform::spawn(showAppLanguagePicker(this, container_), "account hub language sheet");
      return;
    }
    QWidget* page = makeAccountHubPage(action, container_.read(pageFactoriesProvider), container_);
    if (page == nullptr) return;
    if (Navigator* navigator = Navigator::of(this)) {
      navigator->pushWithoutResult(page);
    } else {
      // The page was made before the navigator was looked up. With no navigator to take it, it has
      // to be deleted here or it would leak.
      delete page;
    }
  };
  seams.writeClipboard = &writeToClipboard;
  // The capture refers to the container itself, not to the constructor's parameter, so it stays
  // valid after the constructor returns. The container must outlive the page.
  seams.logout = [&container]() -> QCoro::Task<void> {
    // The local shared pointer keeps AuthActions alive in the coroutine frame until the logout has
    // finished, even if the provider lets go of its own. The container is read before the wait and
    // not used after it.
    const std::shared_ptr<AuthActions> auth = container.read(authActionsProvider);
    QCoro::Task<void> leaving = auth->logout();
    co_await std::move(leaving);
  };
  seams.refreshAccount = [&container] { container.read(authActionsProvider)->refresh(); };
  // The retry only starts the refresh. Its outcome comes back through the watched inputs, not
  // through this call.
  seams.refreshUser = [&container] {
    platform::spawn(container.notifier(currentUserProvider).refresh(), "account hub user retry");
  };
  seams.refreshMembership = [&container] {
    platform::spawn(container.notifier(membershipInfoProvider).refresh(), "account hub membership retry");
  };
  actions_ = std::make_unique<AccountHubActions>(std::move(seams));
  // Has to come before the watches and the first refresh(), which write to the widgets made here.
  build();

  // The watches store their value before calling refresh(), so an early call that returns at once
  // loses nothing.
  watcher_.watch(appLocalizationsProvider, [this](const std::shared_ptr<const AppLocalizations>& l10n) {
    l10n_ = l10n;
    refresh();
  });
  watcher_.watch(accountHubSourcesProvider, [this](const AccountHubInputs& inputs) {
    inputs_ = inputs;
    refresh();
  });
  // Until this is set refresh() does nothing, so a callback that fires while the constructor is
  // still subscribing cannot draw a half-filled view. The call below then draws once from whatever
  // has arrived.
  watching_ = true;
  refresh();
}

AccountPage::~AccountPage() = default;

// The action is fixed when the callback is made, but the user id is read from `view_` at the
// moment of the tap. That is why the copy button, wired once in buildUserCard(), copies the id of
// the user now shown. No action gives an empty callback.
TapAction AccountPage::tapOf(const std::optional<AccountHubAction>& action) {
  if (!action) return {};
  return [this, action = *action] { actions_->run(action, view_.user.userId); };
}

// Adds the widgets in their order on screen. Loading bar, retry card, stale hint and content card
// of a section all exist side by side, and refresh() chooses which are visible. Retry, copy and
// membership taps are wired here for good; the other buttons and entries get theirs in refresh().
void AccountPage::build() {
  appBar_ = new AppBar;
  ScrollBody* body = support_parts::widthPaddedScrollBody();

  userLoading_ = new IndeterminateProgressBar;
  setAutomationKey(*userLoading_, u"accountHub.userLoading");
  body->addWidget(userLoading_);
  userRetry_ = new RetryCard(QString(), QString(), QString(), tapOf(AccountHubAction::retryUser));
  setAutomationKey(userRetry_->retryButton(), u"accountHub.userRetry");
  body->addWidget(userRetry_);
  userStale_ = new StaleHintCard(QString());
  body->addWidget(userStale_);
  body->addWidget(buildUserCard());

  membershipHeading_ = new ContentSectionHeader(QString());
  body->addWidget(membershipHeading_);
  membershipLoading_ = new IndeterminateProgressBar;
  setAutomationKey(*membershipLoading_, u"accountHub.membershipLoading");
  body->addWidget(membershipLoading_);
  membershipRetry_ = new RetryCard(QString(), QString(), QString(), tapOf(AccountHubAction::retryMembership));
  setAutomationKey(membershipRetry_->retryButton(), u"accountHub.membershipRetry");
  body->addWidget(membershipRetry_);
  membershipStale_ = new StaleHintCard(QString());
  body->addWidget(membershipStale_);
  body->addWidget(buildMembershipCard());

  invite_ = new AccountGroupedEntry(AppIcons::cardGiftcard, QString(), QString(), {}, false);
  inviteCard_ = new AccountGroupedEntries({invite_});
  body->addWidget(inviteCard_);

  // Makes `count` blank rows, keeps them in `made` for refresh() to fill, and returns the group
  // that holds them. The last argument is true for each row but the final one: a count of 3 gives
  // true, true, false. The lone invite entry passes false for the same reason.
  const auto entries = [this](QList<AccountGroupedEntry*>& made, int count) {
    QList<QWidget*> widgets;
    for (int i = 0; i < count; ++i) {
      made.append(new AccountGroupedEntry(0, QString(), QString(), {}, i + 1 < count));
      widgets.append(made.back());
    }
    return new AccountGroupedEntries(widgets);
  };
  accountHeading_ = new ContentSectionHeader(QString());
  body->addWidget(accountHeading_);
  body->addWidget(entries(accountEntries_, 3));
  settingsHeading_ = new ContentSectionHeader(QString());
  body->addWidget(settingsHeading_);
  body->addWidget(entries(settingsEntries_, 3));

  beta_ = new StatusPill(QString(), QColor::fromRgba(AppThemeTokens::kAmber), AppIcons::info);
  body->addWidget(beta_, 0, Qt::AlignHCenter);
  // The stretch takes the spare height on a tall window, so the cards above stay together at the
  // top.
  body->contentLayout().addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new GradientScaffold(appBar_, body, QMargins()));
}

QWidget* AccountPage::buildUserCard() {
  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  QHBoxLayout* who = rowLayout(12);
  avatar_ = new IconDisc(48, AppIcons::person, 24, AppThemeTokens::accent());
  avatar_->setFill(AppThemeTokens::withOpacity(AppThemeTokens::accent(), 18));
  who->addWidget(avatar_, 0, Qt::AlignTop);
  auto* lines = new QVBoxLayout;
  lines->setSpacing(4);
  name_ = new ElidedLabel(QString(), AppTextStyle::titleMedium);
  name_->setMaxLines(2);
  setAutomationKey(*name_, u"accountHub.name");
  detail_ = new ElidedLabel(QString(), AppTextStyle::bodySmall);
  detail_->setColour(AppThemeTokens::mutedText());
  setAutomationKey(*detail_, u"accountHub.detail");
  lines->addWidget(name_);
  lines->addWidget(detail_);
  // Stretch 1 gives the text column the width the avatar leaves, which is what the labels have to
  // elide or wrap within.
  who->addLayout(lines, 1);
  column->addLayout(who);

  // A widget of its own rather than a bare layout, so that refresh() can hide icon, id and copy
  // button in one step.
  idStrip_ = new QWidget;
  QHBoxLayout* strip = rowLayout(8);
  idStrip_->setLayout(strip);
  strip->addWidget(new IconLabel(AppIcons::badge, 18, QColor::fromRgba(AppThemeTokens::kMint)), 0, Qt::AlignVCenter);
  idLine_ = new ElidedLabel(QString(), AppTextStyle::bodySmall);
  idLine_->setMaxLines(1);
  strip->addWidget(idLine_, 1, Qt::AlignVCenter);
  copy_ = new VariantButton(QString(), "text", tapOf(AccountHubAction::copyUserId), AppIcons::contentCopy);
  setAutomationKey(*copy_, u"accountHub.copyUserId");
  strip->addWidget(copy_, 0, Qt::AlignVCenter);
  column->addWidget(idStrip_);

  QHBoxLayout* buttons = rowLayout(10);
  // Both buttons start without key, label or action, since these depend on the user shown;
  // refresh() sets them on each update.
  primary_ = new PrimaryActionButton(QString());
  secondary_ = new VariantButton(QString(), "outlined");
  buttons->addWidget(primary_, 1);
  buttons->addWidget(secondary_, 0);
  column->addLayout(buttons);

  userCard_ = new GlassCard(inner);
  return userCard_;
}

QWidget* AccountPage::buildMembershipCard() {
  auto* inner = new QWidget;
  QHBoxLayout* row = rowLayout(12);
  inner->setLayout(row);
  row->addWidget(new IconLabel(AppIcons::workspacePremium, 24, QColor::fromRgba(AppThemeTokens::kMint)), 0,
                 Qt::AlignVCenter);
  auto* lines = new QVBoxLayout;
  lines->setSpacing(2);
  membershipTitle_ = new ElidedLabel(QString(), AppTextStyle::titleMedium);
  membershipSubtitle_ = new ElidedLabel(QString(), AppTextStyle::bodySmall);
  membershipSubtitle_->setColour(AppThemeTokens::mutedText());
  setAutomationKey(*membershipSubtitle_, u"accountHub.membershipSubtitle");
  lines->addWidget(membershipTitle_);
  lines->addWidget(membershipSubtitle_);
  row->addLayout(lines, 1);
  row->addWidget(new IconLabel(AppIcons::chevronRight, 20, AppThemeTokens::mutedText()), 0, Qt::AlignVCenter);
  membershipCard_ = new GlassCard(GlassCard::Kind::control, inner);
  // The action sits on the card, so a tap on it opens the membership page; the chevron is only an
  // icon.
  membershipCard_->setAction(tapOf(AccountHubAction::membership));
  setAutomationKey(*membershipCard_, u"accountHub.membership");
  return membershipCard_;
}

// Rows are reused by position, so key, icon, texts and action are all replaced together. Leaving
// one out would keep the value of the entry that used the row before.
void AccountPage::applyEntry(AccountGroupedEntry& entry, const AccountHubEntry& view) {
  setAutomationKey(entry.row(), view.key);
  entry.row().leadingIcon().setGlyph(view.icon);
  entry.setTexts(view.title, view.subtitle);
  entry.setAction(tapOf(view.action));
}

void AccountPage::refresh() {
  // The view cannot be built without localizations, so inputs that arrive first wait in `inputs_`
  // until the texts are there.
  if (!watching_ || !l10n_) return;
  // Kept as a member, not a local, because the tap callbacks read the user id from it later.
  view_ = buildAccountHubView(inputs_, *l10n_);
  const AccountHubView& v = view_;

  appBar_->setTitle(v.title);
  appBar_->setBackLabel(v.backLabel);

  // The phase decides between bar, retry card and user card, and the stale hint can only join the
  // user card. Texts are written to hidden widgets too, so they are current when the phase
  // changes.
  setShown(*userLoading_, v.userPhase == AccountHubPhase::loading);
  setShown(*userRetry_, v.userPhase == AccountHubPhase::error);
  userRetry_->setTexts(v.userErrorTitle, v.userErrorText, v.retryLabel);
  setShown(*userStale_, v.userPhase == AccountHubPhase::value && v.userStaleText.has_value());
  // An absent stale text clears the label, so an old hint does not linger in the hidden card.
  userStale_->setText(v.userStaleText.value_or(QString()));
  setShown(*userCard_, v.userPhase == AccountHubPhase::value);
  const AccountHubUserCard& user = v.user;
  avatar_->setGlyph(user.avatarIcon);
  name_->setText(user.name);
  detail_->setText(user.detail);
  setShown(*idStrip_, user.authenticated);
  idLine_->setText(user.idLine);
  copy_->setLabel(user.copyLabel);
  setAutomationKey(*primary_, user.primary.key);
  primary_->setLabel(user.primary.label);
  primary_->setIcon(user.primary.icon);
  primary_->setAction(tapOf(user.primary.action));
  setAutomationKey(*secondary_, user.secondary.key);
  secondary_->setLabel(user.secondary.label);
  secondary_->setAction(tapOf(user.secondary.action));

  membershipHeading_->setTitle(v.membershipHeading);
  // Membership has its own phase, so it can be loading or failed while the user card is already
  // shown, and its retry refreshes membership alone.
  setShown(*membershipLoading_, v.membershipPhase == AccountHubPhase::loading);
  setShown(*membershipRetry_, v.membershipPhase == AccountHubPhase::error);
  membershipRetry_->setTexts(v.membershipErrorTitle, v.membershipErrorText, v.retryLabel);
  setShown(*membershipStale_, v.membershipPhase == AccountHubPhase::value && v.membershipStaleText.has_value());
  membershipStale_->setText(v.membershipStaleText.value_or(QString()));
  setShown(*membershipCard_, v.membershipPhase == AccountHubPhase::value);
  membershipTitle_->setText(v.membershipTitle);
  membershipSubtitle_->setText(v.membershipSubtitle);

  setShown(*inviteCard_, v.invite.has_value());
  // The entry is filled only when the view has one; otherwise its card is hidden and the row keeps
  // its former contents.
  if (v.invite) applyEntry(*invite_, *v.invite);

  accountHeading_->setTitle(v.accountHeading);
  // Stops at the shorter of the two lists, so neither is read past its end: with 3 rows and 2
  // entries, only rows 0 and 1 are written.
  for (int i = 0; i < accountEntries_.size() && i < v.accountEntries.size(); ++i) {
    applyEntry(*accountEntries_[i], v.accountEntries[i]);
  }
  settingsHeading_->setTitle(v.settingsHeading);
  for (int i = 0; i < settingsEntries_.size() && i < v.settingsEntries.size(); ++i) {
    applyEntry(*settingsEntries_[i], v.settingsEntries[i]);
  }
  beta_->setLabel(v.betaNotice);
}

}  // namespace brisvale
