/*
 * Builds the invitation screen once and then redraws it from the state of its InviteActions.
 * Buttons, F5 and the first show start loads as separate tasks; each state change comes back
 * through the show seam to show(), which turns it into an InviteView and updates the sections. The
 * view drawn before is kept for comparison, so card lists are rebuilt only when their content
 * differs. bound() supplies the real clients, clipboard, share sheet and snack bar where the
 * caller gave none. Widgets must all exist before the first drawing, which built_ ensures.
 */
#include "pages/account/invite_page.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "pages/account/account_page_parts.h"
#include "platform/async/spawn.h"
#include "platform/state/provider_container.h"
#include "providers/account_providers.h"
#include "widgets/app_icons.h"
#include "widgets/automation_key.h"
#include "widgets/bottom_sheet_body.h"
#include "widgets/content_section_header.h"
#include "widgets/elided_label.h"
#include "widgets/flow_layout.h"
#include "widgets/glass_card.h"
#include "widgets/gradient_scaffold.h"
#include "widgets/icon_button.h"
#include "widgets/indeterminate_progress_bar.h"
#include "widgets/overlay_host.h"
#include "widgets/progress_indicator.h"
#include "widgets/scroll_body.h"
#include "widgets/selectable_text_block.h"
#include "widgets/shown_guard.h"
#include "widgets/variant_button.h"
#include "widgets/visibility.h"

namespace brisvale {

namespace {

// A new layout takes its margins from the style; they are set to 0 so that nested columns do not
// add up indents.
QVBoxLayout* column(QWidget* inner, int spacing = 8) {
  auto* layout = new QVBoxLayout(inner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

ElidedLabel* muted(const QString& text, AppTextStyle style = AppTextStyle::bodySmall) {
  auto* label = new ElidedLabel(text, style);
  label->setColour(AppThemeTokens::mutedText());
  return label;
}

GlassCard* progressCard() {
  auto* card = new GlassCard(new IndeterminateProgressBar);
  return card;
}

GlassCard* centredTextCard(const QString& text) {
  auto* label = muted(text, AppTextStyle::bodyMedium);
  label->setAlignment(Qt::AlignHCenter);
  return new GlassCard(label);
}

// Empties a container that has a layout. takeAt only detaches the item, and deleting a layout item
// does not delete its widget, which would stay visible as a child of the container, so both are
// deleted. The widget goes at once and not on a later event, so this must not run from a handler
// of a widget inside.
void clear(QWidget* container) {
  while (QLayoutItem* item = container->layout()->takeAt(0)) {
    delete item->widget();
    delete item;
  }
}

// Parameters by value: the coroutine keeps the client while it runs.
QCoro::Task<InviteChildrenList> childrenOf(std::shared_ptr<MembershipApiService> api, int offset) {
  co_return co_await api->getInviteChildren(offset);
}
QCoro::Task<InviteProfile> profileOf(std::shared_ptr<MembershipApiService> api) {
  co_return co_await api->getInviteProfile();
}
QCoro::Task<InviteRewardsList> rewardsOf(std::shared_ptr<MembershipApiService> api) {
  co_return co_await api->getInviteRewards();
}

}  // namespace

// bound() runs in the initialiser list, before any widget exists, and reads container_, so that
// member has to be initialised before actions_.
InvitePage::InvitePage(platform::ProviderContainer& container, std::optional<InviteActions::Seams> seams,
                       QWidget* parent)
    : QWidget(parent), container_(container), actions_(bound(seams ? *std::move(seams) : InviteActions::Seams{})) {
  setObjectName(QStringLiteral("invitePage"));
  auto* appBar = new AppBar(QStringLiteral("邀请好友"));
  appBar->setBackLabel(QStringLiteral("返回"));
  refresh_ = new IconButton(AppIcons::refresh, QStringLiteral("刷新"));
  setAutomationKey(*refresh_, u"invite-refresh");
  refresh_->setAction([this] { refresh(); });
  // The indicator and the refresh button share one place in the app bar: show() makes exactly one
  // of them visible.
  refreshing_ = new ProgressIndicator(nullptr, 22);
  appBar->addAction(refreshing_);
  appBar->addAction(refresh_);
  // The platform's refresh key does the same as the button, including being ignored while a
  // refresh runs.
  auto* f5 = new QShortcut(QKeySequence::Refresh, this);
  connect(f5, &QShortcut::activated, this, [this] { refresh(); });

  ScrollBody* body = setupAccountPageFrame(*this, appBar);
  // The setup functions create the widgets that show() writes to, so they all have to run before
  // it.
  body->addWidget(setupProfile());
  body->addWidget(setupRules());
  body->addWidget(new ContentSectionHeader(QStringLiteral("邀请好友")));
  body->addWidget(setupInvitees());
  body->addWidget(new ContentSectionHeader(QStringLiteral("奖励记录")));
  body->addWidget(setupRewards());
  body->contentLayout().addStretch(1);
  // From here on state changes are drawn; before this the section widgets may still be missing.
  // The initial state has not been drawn by any change, so it is drawn by hand.
  built_ = true;
  show(actions_.state());
}

// Fills only the seams left empty, so a caller can replace some of them and keep the rest.
InviteActions::Seams InvitePage::bound(InviteActions::Seams seams) {
  // The load closures capture the container and not the page: a load holds its copy of the closure
  // through the wait, when the page may already be gone.
  platform::ProviderContainer* container = &container_;
  if (!seams.profile) {
    // The client is read at each load and not once here, so a later load uses the one the
    // container holds by then.
    seams.profile = [container] { return profileOf(container->read(membershipApiServiceProvider)); };
  }
  if (!seams.children) {
    seams.children = [container](int offset) {
      return childrenOf(container->read(membershipApiServiceProvider), offset);
    };
  }
  if (!seams.rewards) {
    seams.rewards = [container] { return rewardsOf(container->read(membershipApiServiceProvider)); };
  }
  if (!seams.writeClipboard) {
    seams.writeClipboard = [](QString text) { QGuiApplication::clipboard()->setText(text); };
  }
  if (!seams.share) seams.share = [this](QString text) { return showShareSheet(std::move(text)); };
  if (!seams.showSnackBar) {
    seams.showSnackBar = [this](QString text) {
      // Looked up at the moment of use, because the page is not yet under a host when the seams
      // are bound. Without one the message is dropped.
      if (OverlayHost* overlays = OverlayHost::of(this)) overlays->showSnackBar(text);
    };
  }
  if (!seams.watchShown) {
    // Each call makes a fresh guard for the page; a load calls this before its wait and asks the
    // returned function afterwards.
    seams.watchShown = [this] { return [guard = ShownGuard(this)] { return guard.isShown(); }; };
  }
  // A given show seam is wrapped, not replaced: the page draws first, then the caller's function
  // gets the same state. It is copied out beforehand, or the new closure would have nothing of the
  // caller's left to call.
  const auto outer = seams.show;
  seams.show = [this, outer](const InviteState& state) {
    if (built_) show(state);
    if (outer) outer(state);
  };
  return seams;
}

// The desktop's share sheet: the text to pass on, selectable, with a copy button.
QCoro::Task<void> InvitePage::showShareSheet(QString text) {
  // Without a host the share ends at once, and shareInvite() clears its flag again.
  OverlayHost* overlays = OverlayHost::of(this);
  if (overlays == nullptr) co_return;
  auto* content = new QWidget;
  QVBoxLayout* layout = column(content, 12);
  layout->addWidget(new ElidedLabel(QStringLiteral("分享"), AppTextStyle::titleMedium));
  layout->addWidget(new SelectableTextBlock(text));
  auto* copy = new VariantButton(QStringLiteral("复制"), "filled", {}, AppIcons::contentCopy);
  setAutomationKey(*copy, u"invite-share-copy");
  // The copy button's action outlives no guarantee about the sheet, so it holds a QPointer, which
  // turns null when the content is deleted.
  QPointer<QWidget> inside = content;
  copy->setAction([text, inside] {
    // The text is copied before the sheet is closed, since closing it can end the content this
    // button belongs to.
    QGuiApplication::clipboard()->setText(text);
    if (inside) {
      if (OverlayHost* host = OverlayHost::of(inside)) host->close(inside);
    }
  });
  layout->addWidget(copy);
  // The wait lasts until the sheet is closed, which keeps the sharing flag on and a second share
  // out.
  co_await overlays->showBottomSheet(new BottomSheetBody(content, QMargins(20, 8, 20, 20)));
}

// The progress bar, the retry block and the content lie in one card, and updateProfile() shows the
// one that fits the section's state. The texts and the stat tiles are filled in there too.
QWidget* InvitePage::setupProfile() {
  auto* inner = new QWidget;
  QVBoxLayout* layout = column(inner, 10);
  profileProgress_ = new IndeterminateProgressBar;
  layout->addWidget(profileProgress_);
  // Loads the profile alone; the other sections and the refresh indicator are left as they are.
  profileRetry_ = new RetryBlock(QStringLiteral("invite-profile-retry"), [this] {
    platform::spawn(actions_.loadProfile(), QStringLiteral("invitation profile"));
  });
  layout->addWidget(profileRetry_);
  profileContent_ = new QWidget;
  QVBoxLayout* content = column(profileContent_, 6);
  content->addWidget(muted(QStringLiteral("我的邀请码")));
  code_ = new SelectableTextBlock;
  code_->useMonospace(18);
  content->addWidget(code_);
  content->addWidget(muted(QStringLiteral("邀请链接")));
  link_ = new SelectableTextBlock;
  content->addWidget(link_);
  auto* buttons = new QWidget;
  auto* flow = new FlowLayout(buttons);
  copyCode_ = new VariantButton(QStringLiteral("复制邀请码"), "outlined-compact", {}, AppIcons::contentCopy);
  copyLink_ = new VariantButton(QStringLiteral("复制链接"), "outlined-compact", {}, AppIcons::link);
  share_ = new VariantButton(QStringLiteral("分享"), "outlined-compact", {}, AppIcons::share);
  setAutomationKey(*copyCode_, u"invite-copy-code");
  setAutomationKey(*copyLink_, u"invite-copy-link");
  setAutomationKey(*share_, u"invite-share");
  flow->addWidget(copyCode_);
  flow->addWidget(copyLink_);
  flow->addWidget(share_);
  content->addSpacing(4);
  content->addWidget(buttons);
  stats_ = new QWidget;
  // The layout installs itself on stats_ and is reached later through stats_->layout(), so no
  // pointer to it is kept.
  new FlowLayout(stats_, FlowLayout::Alignment::start, 10, 10);
  content->addSpacing(4);
  content->addWidget(stats_);
  layout->addWidget(profileContent_);
  profileCard_ = new GlassCard(inner);
  setAutomationKey(*profileCard_, u"invite-profile-card");
  return profileCard_;
}

QWidget* InvitePage::setupRules() {
  auto* inner = new QWidget;
  QVBoxLayout* layout = column(inner, 6);
  layout->addWidget(new ElidedLabel(QStringLiteral("奖励说明"), AppTextStyle::titleMedium));
  // Left empty here; updateRules() adds the lines.
  ruleLines_ = new QWidget;
  column(ruleLines_, 4);
  layout->addWidget(ruleLines_);
  return new GlassCard(inner);
}

// Loading, error, empty and card list are separate widgets in one column, and updateInvitees()
// shows the one for the current state.
QWidget* InvitePage::setupInvitees() {
  auto* section = new QWidget;
  QVBoxLayout* layout = column(section, 10);
  inviteesLoading_ = progressCard();
  layout->addWidget(inviteesLoading_);
  inviteesRetry_ = new RetryBlock(QStringLiteral("invite-invitees-retry"),
                                  [this] { platform::spawn(actions_.loadChildren(true), QStringLiteral("invitees")); });
  // updateInvitees() shows and hides this card and not the retry block in it, so no empty card is
  // left behind.
  inviteesErrorCard_ = new GlassCard(inviteesRetry_);
  layout->addWidget(inviteesErrorCard_);
  inviteesEmpty_ = centredTextCard(QStringLiteral("暂无邀请好友"));
  layout->addWidget(inviteesEmpty_);
  inviteeCards_ = new QWidget;
  column(inviteeCards_, 10);
  layout->addWidget(inviteeCards_);
  loadMore_ = new SpinnerButton(QStringLiteral("加载更多"), "outlined");
  setAutomationKey(loadMore_->button(), u"invite-load-more");
  // False asks for the page after the invitees held, while the retry above starts again from the
  // first one.
  loadMore_->setAction([this] { platform::spawn(actions_.loadChildren(false), QStringLiteral("more invitees")); });
  layout->addWidget(loadMore_);
  return section;
}

// Laid out like the invitees, but without a button for more: loadRewards() fetches the list as a
// whole.
QWidget* InvitePage::setupRewards() {
  auto* section = new QWidget;
  QVBoxLayout* layout = column(section, 10);
  rewardsLoading_ = progressCard();
  layout->addWidget(rewardsLoading_);
  rewardsRetry_ = new RetryBlock(QStringLiteral("invite-rewards-retry"), [this] {
    platform::spawn(actions_.loadRewards(), QStringLiteral("invitation rewards"));
  });
  rewardsErrorCard_ = new GlassCard(rewardsRetry_);
  layout->addWidget(rewardsErrorCard_);
  rewardsEmpty_ = centredTextCard(QStringLiteral("暂无奖励记录"));
  layout->addWidget(rewardsEmpty_);
  rewardCards_ = new QWidget;
  column(rewardCards_, 10);
  layout->addWidget(rewardCards_);
  return section;
}

void InvitePage::refresh() {
  // One refresh at a time from the button and the key; the retry blocks do not pass through here
  // and can overlap with it.
  if (actions_.state().refreshing) return;
  platform::spawn(actions_.loadAll(), QStringLiteral("invitations"));
}

void InvitePage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A widget gets a show event each time it becomes visible again; only the first one loads.
  if (started_) return;
  started_ = true;
  // The zero timer lets the show event finish before the loads change the widgets. With the page
  // as its context it does not fire if the page is deleted first.
  QTimer::singleShot(0, this, [this] { platform::spawn(actions_.loadAll(), QStringLiteral("invitations")); });
}

// Unlike QWidget::show(), this draws a state. view_ is replaced before the sections are updated,
// because they read the new view from it and get the old one only for comparison.
void InvitePage::show(const InviteState& state) {
  const InviteView previous = view_;
  view_ = buildInviteView(state);

  setShown(*refresh_, !view_.refreshing);
  setShown(*refreshing_, view_.refreshing);
  updateProfile(previous);
  updateRules(previous);
  updateInvitees(previous);
  updateRewards(previous);
}

// The sections follow view_; `previous` tells which card lists must be built again.
void InvitePage::updateProfile(const InviteView& previous) {
  using B = InviteSectionBody;
  // Hiding the card hides all that is in it, whatever the lines below set.
  setShown(*profileCard_, view_.profileShown);
  setShown(*profileProgress_, view_.profileBody == B::loading);
  setShown(*profileRetry_, view_.profileBody == B::error);
  profileRetry_->setMessage(view_.profileError);
  setShown(*profileContent_, view_.profileBody == B::content);
  code_->setText(view_.code);
  link_->setText(view_.link);
  // The actions hold copies of the texts on display, so a click copies what the user sees. They
  // are set again at each drawing, and an empty action stands for a disabled button.
  const QString code = view_.code;
  const QString link = view_.link;
  copyCode_->setAction(view_.copyEnabled
                           ? TapAction([this, code] { actions_.copyText(code, QStringLiteral("邀请码已复制")); })
                           : TapAction());
  copyLink_->setAction(view_.copyEnabled
                           ? TapAction([this, link] { actions_.copyText(link, QStringLiteral("邀请链接已复制")); })
                           : TapAction());
  share_->setAction(view_.shareEnabled ? TapAction([this] {
    platform::spawn(actions_.shareInvite(), QStringLiteral("invitation share"));
  })
                                       : TapAction());
  // The first drawing is compared with a default view and might not differ from it, so an empty
  // layout is also a reason to build. An unchanged list keeps its tiles during all other state
  // changes, such as a loading flag.
  if (view_.stats != previous.stats || stats_->layout()->count() == 0) {
    clear(stats_);
    for (const InviteStat& stat : view_.stats) {
      auto* tile = new QWidget;
      QVBoxLayout* tileLayout = column(tile, 2);
      tileLayout->addWidget(muted(stat.label));
      tileLayout->addWidget(new ElidedLabel(stat.value, AppTextStyle::titleLarge));
      auto* card = new GlassCard(tile, QMargins(12, 10, 12, 10));
      card->setMinimumWidth(120);
      stats_->layout()->addWidget(card);
    }
  }
}

void InvitePage::updateRules(const InviteView& previous) {
  // Same test as for the stat tiles: changed lines, or none built yet.
  if (view_.ruleLines != previous.ruleLines || ruleLines_->layout()->count() == 0) {
    clear(ruleLines_);
    for (const QString& line : view_.ruleLines) {
      auto* label = new ElidedLabel(line, AppTextStyle::bodyMedium);
      label->setLineHeight(1.4);
      ruleLines_->layout()->addWidget(label);
    }
  }
}

void InvitePage::updateInvitees(const InviteView& previous) {
  using B = InviteSectionBody;
  setShown(*inviteesLoading_, view_.inviteesBody == B::loading);
  setShown(*inviteesErrorCard_, view_.inviteesBody == B::error);
  inviteesRetry_->setMessage(view_.inviteesError);
  setShown(*inviteesEmpty_, view_.inviteesBody == B::empty);
  setShown(*inviteeCards_, view_.inviteesBody == B::content);
  // No test for an empty layout is needed here: the list starts without cards, which is right for
  // an empty list. A further page makes the lists differ, so all cards are built anew: 20 held and
  // 20 added give 40 new cards.
  if (view_.invitees != previous.invitees) {
    clear(inviteeCards_);
    for (qsizetype i = 0; i < view_.invitees.size(); ++i) {
      const InviteChildCard& child = view_.invitees[i];
      auto* inner = new QWidget;
      QVBoxLayout* layout = column(inner, 4);
      layout->addWidget(new ElidedLabel(child.account, AppTextStyle::titleMedium));
      for (const QString& line : {child.registered, child.firstConnect, child.status}) layout->addWidget(muted(line));
      layout->addWidget(new ElidedLabel(child.summary, AppTextStyle::bodyMedium));
      layout->addWidget(muted(child.reward));
      auto* card = new GlassCard(inner);
      // The key follows the position, starting at "invite-child-0", so after a new load the same
      // key can belong to another invitee.
      setAutomationKey(*card, QStringLiteral("invite-child-%1").arg(i));
      inviteeCards_->layout()->addWidget(card);
    }
  }
  // Shown by its own flag and not by the section's body; the spinner runs while a further page is
  // on its way.
  setShown(*loadMore_, view_.loadMoreShown);
  loadMore_->setBusy(view_.loadingMore);
}

void InvitePage::updateRewards(const InviteView& previous) {
  using B = InviteSectionBody;
  setShown(*rewardsLoading_, view_.rewardsBody == B::loading);
  setShown(*rewardsErrorCard_, view_.rewardsBody == B::error);
  rewardsRetry_->setMessage(view_.rewardsError);
  setShown(*rewardsEmpty_, view_.rewardsBody == B::empty);
  setShown(*rewardCards_, view_.rewardsBody == B::content);
  // As with the invitees, a change to the list rebuilds every card, and an unchanged one leaves
  // them in place.
  if (view_.rewards != previous.rewards) {
    clear(rewardCards_);
    for (qsizetype i = 0; i < view_.rewards.size(); ++i) {
      const InviteRewardCard& reward = view_.rewards[i];
      auto* inner = new QWidget;
      QVBoxLayout* layout = column(inner, 4);
      layout->addWidget(new ElidedLabel(reward.title, AppTextStyle::titleMedium));
      layout->addWidget(muted(reward.statusLine));
      // The line is optional; a reward without it gets a card with two lines.
      if (reward.friendLine) layout->addWidget(muted(*reward.friendLine));
      auto* card = new GlassCard(inner);
      setAutomationKey(*card, QStringLiteral("invite-reward-%1").arg(i));
      rewardCards_->layout()->addWidget(card);
    }
  }
}

}  // namespace brisvale
