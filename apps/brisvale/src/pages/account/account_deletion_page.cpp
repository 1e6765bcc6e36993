/*
 * Builds the account deletion screen and ties it to the actions that hold its state. User input
 * goes to the actions, and each state they produce comes back through the show seam to show(),
 * which updates the widgets from a computed view. The page supplies every outside step the caller
 * did not pass in. Loading starts once, after the page is first shown.
 */
#include "pages/account/account_deletion_page.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "controllers/auth_actions.h"
#include "pages/account/account_page_parts.h"
#include "pages/page_factories.h"
#include "platform/async/spawn.h"
#include "platform/state/provider_container.h"
#include "widgets/app_icons.h"
#include "widgets/automation_key.h"
#include "widgets/elided_label.h"
#include "widgets/form_text_field.h"
#include "widgets/glass_card.h"
#include "widgets/gradient_scaffold.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"
#include "widgets/primary_action_button.h"
#include "widgets/progress_indicator.h"
#include "widgets/scroll_body.h"
#include "widgets/shown_guard.h"
#include "widgets/visibility.h"

namespace brisvale {

namespace {

const QColor kOrange = QColor::fromRgba(AppThemeTokens::kAmber);

QVBoxLayout* cardColumn(QWidget* inner, int spacing = 8) {
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  return column;
}

ElidedLabel* paragraph(const QString& text, AppTextStyle style = AppTextStyle::bodyMedium) {
  auto* label = new ElidedLabel(text, style);
  label->setLineHeight(1.4);
  return label;
}

// "•  " and the text taking the free width.
QWidget* bullet(const QString& text) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Aligned to the top so that the mark stays beside the first line when the text is taller.
  layout->addWidget(paragraph(QStringLiteral("•  ")), 0, Qt::AlignTop);
  layout->addWidget(paragraph(text), 1);
  return row;
}

// Parameters by value: the coroutine keeps the actions and the password while it runs.
QCoro::Task<void> deleteAccount(std::shared_ptr<AuthActions> actions, bool ack, QString password) {
  co_await actions->deleteAccount(ack, std::move(password));
}

}  // namespace

// The actions are made in the initialiser list, before any widget exists, so bound() may just
// build callbacks there and must not call them. It reads container_ through pageSeams(), so that
// member has to be initialised before actions_.
AccountDeletionPage::AccountDeletionPage(platform::ProviderContainer& container,
                                         std::optional<AccountDeletionActions::Seams> seams, QWidget* parent)
    : QWidget(parent),
      container_(container),
      actions_(bound(seams ? *std::move(seams) : AccountDeletionActions::Seams{})) {
  setObjectName(QStringLiteral("accountDeletionPage"));
  ScrollBody* body = setupAccountPageFrame(*this, new AppBar(QStringLiteral("删除账号")));
  progress_ = new ProgressIndicator;
  body->addWidget(progress_, 0, Qt::AlignHCenter);
  content_ = new QWidget;
  QVBoxLayout* column = cardColumn(content_, 14);
  column->addWidget(setupExplanation());
  column->addWidget(setupSubscription());
  // Starts empty; show() fills it and hides the whole card while there is no message.
  message_ = paragraph(QString());
  messageCard_ = new GlassCard(message_);
  messageCard_->setBorderColour(AppThemeTokens::withOpacity(kOrange, 35));
  setAutomationKey(*messageCard_, u"deletion-message");
  column->addWidget(messageCard_);
  column->addWidget(setupConfirmation());
  body->addWidget(content_);
  body->contentLayout().addStretch(1);
  // Must stay last: it uses the widgets created above. It paints the starting state, which no
  // state change has reported yet.
  show(actions_.state());
}

// The default outside steps. Fetching and deleting capture the container rather than the page, as
// they may still be running when the page is gone. The three that do use the page are called by
// the actions at moments when it is still shown. watchShown and show stay empty here because
// bound() fills them.
AccountDeletionActions::Seams AccountDeletionPage::pageSeams() {
  platform::ProviderContainer* container = &container_;
  return AccountDeletionActions::Seams{
      .fetchStatus = [container] { return container->read(authActionsProvider)->fetchAccountDeletionStatus(); },
      .deleteAccount =
          [container](bool ack, QString password) {
            // The lambda merely starts the coroutine above, whose own parameters hold the actions
            // and the password, so the running deletion does not depend on the lambda's captures.
            return deleteAccount(container->read(authActionsProvider), ack, std::move(password));
          },
      .confirmDeletion =
          [this] {
            return askAccountQuestion(
                this, QStringLiteral("确认删除账号？"),
                QStringLiteral(
                    "此操作将永久删除您的账号与相关数据，且不可恢复。如有商店订阅，请确认已在对应商店取消自动续费。"),
                QStringLiteral("取消"), QStringLiteral("确认删除"), "text", kOrange);
          },
      .showSnackBar =
          [this](QString text) {
            // Without an overlay host the text is dropped and the flow goes on.
            if (OverlayHost* overlays = OverlayHost::of(this)) overlays->showSnackBar(text);
          },
      .showSignIn =
          [this, container] {
            Navigator* navigator = Navigator::of(this);
            // The page then stays, and submit() goes on to clear its submitting state.
            if (navigator == nullptr) return;
            // The first route (the home) stays below the sign-in page, so a sign-in lands there.
            platform::spawn(
                navigator->pushAndRemoveUntilFirst(container->read(pageFactoriesProvider).loginPage(*container)),
                QStringLiteral("sign-in after deletion"));
          },
      .watchShown = {},
      .show = {},
  };
}

// Completes the caller's seams: a step that was given is kept, an empty one gets the page's
// version. This lets a caller replace, say, just fetchStatus and keep the real question and
// navigation. Afterwards only show is treated differently, as it is wrapped and not replaced.
AccountDeletionActions::Seams AccountDeletionPage::bound(AccountDeletionActions::Seams seams) {
  AccountDeletionActions::Seams page = pageSeams();
  if (!seams.fetchStatus) seams.fetchStatus = std::move(page.fetchStatus);
  if (!seams.deleteAccount) seams.deleteAccount = std::move(page.deleteAccount);
  if (!seams.confirmDeletion) seams.confirmDeletion = std::move(page.confirmDeletion);
  if (!seams.showSnackBar) seams.showSnackBar = std::move(page.showSnackBar);
  if (!seams.showSignIn) seams.showSignIn = std::move(page.showSignIn);
  if (!seams.watchShown) {
    // Each flow calls this at its start and gets a guard of its own. The returned check holds the
    // guard alone, not the page pointer, so it can be asked after the page is gone.
    seams.watchShown = [this] { return [guard = ShownGuard(this)] { return guard.isShown(); }; };
  }
  // A copy, because seams.show is overwritten next; a wrapper that called seams.show itself would
  // call itself without end. The page updates first, then the caller's callback sees the state.
  const auto outer = seams.show;
  seams.show = [this, outer](const AccountDeletionState& state) {
    show(state);
    if (outer) outer(state);
  };
  return seams;
}

QWidget* AccountDeletionPage::setupExplanation() {
  auto* inner = new QWidget;
  QVBoxLayout* column = cardColumn(inner);
  column->addWidget(new ElidedLabel(QStringLiteral("删除说明"), AppTextStyle::titleMedium));
  ElidedLabel* text =
      paragraph(QStringLiteral("删除账号后，您的个人资料、会员状态与设备绑定将被清除，且无法恢复。请谨慎操作。"));
  text->setColour(AppThemeTokens::mutedText());
  column->addWidget(text);
  column->addWidget(bullet(QStringLiteral("账号数据将被永久删除")));
  column->addWidget(bullet(QStringLiteral("您将无法再使用当前账号登录")));
  return new GlassCard(inner);
}

QWidget* AccountDeletionPage::setupSubscription() {
  auto* inner = new QWidget;
  QVBoxLayout* column = cardColumn(inner);
  column->addWidget(new ElidedLabel(QStringLiteral("订阅说明"), AppTextStyle::titleMedium));
  // Empty until show() sets the hint that belongs to the loaded status.
  hint_ = paragraph(QString());
  hint_->setColour(AppThemeTokens::mutedText());
  column->addWidget(hint_);
  acknowledge_ = new QCheckBox(QStringLiteral("我已在 App Store 或 Google Play 中管理订阅"));
  acknowledge_->setCursor(Qt::PointingHandCursor);
  setAutomationKey(*acknowledge_, u"deletion-ack-checkbox");
  // Fires for clicks and for setChecked() alike, so show() also comes through here when it
  // corrects the box.
  connect(acknowledge_, &QCheckBox::toggled, this, [this](bool checked) { actions_.setAcknowledged(checked); });
  column->addWidget(acknowledge_, 0, Qt::AlignLeft);
  return new GlassCard(inner);
}

QWidget* AccountDeletionPage::setupConfirmation() {
  auto* inner = new QWidget;
  QVBoxLayout* column = cardColumn(inner, 10);
  pendingNotice_ = paragraph(QStringLiteral("您已提交删除申请，请输入密码完成确认。"));
  pendingNotice_->setColour(kOrange);
  column->addWidget(pendingNotice_);
  password_ = new FormTextField(QStringLiteral("当前密码"), FormTextField::Options{.obscured = true});
  password_->input().setPlaceholderText(QStringLiteral("输入密码以确认删除"));
  setAutomationKey(password_->input(), u"deletion-password-input");
  column->addWidget(password_);
  // Made without an action; show() gives it one as soon as submitting is allowed.
  submit_ = new PrimaryActionButton(QStringLiteral("确认删除账号"), {}, AppIcons::deleteForever);
  setAutomationKey(*submit_, u"deletion-submit-button");
  column->addWidget(submit_);
  confirmation_ = new GlassCard(inner);
  return confirmation_;
}

void AccountDeletionPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Qt sends a show event each time the page becomes visible again, for example after being
  // hidden; the flag keeps the status from being loaded anew.
  if (started_) return;
  started_ = true;
  // After the first frame.
  QTimer::singleShot(0, this, [this] { platform::spawn(actions_.loadStatus(), QStringLiteral("deletion status")); });
}

// Sets every state-dependent widget on each call, so it may run at any time and in any order of
// states. Which parts are visible is decided by accountDeletionView(); the page applies the
// result.
void AccountDeletionPage::show(const AccountDeletionState& state) {
  const AccountDeletionView view = accountDeletionView(state);
  setShown(*progress_, view.loading);
  setShown(*content_, !view.loading);
  hint_->setText(view.subscriptionHint);
  setShown(*acknowledge_, view.acknowledgeShown);
  // The comparison ends a loop. Setting the box emits toggled, which calls setAcknowledged() and
  // so show() again from within this call; by then box and state agree and the inner call leaves
  // the box alone. The value sent back equals the one already stored.
  if (acknowledge_->isChecked() != state.acknowledged) acknowledge_->setChecked(state.acknowledged);
  setShown(*messageCard_, view.message.has_value());
  message_->setText(view.message.value_or(QString()));
  setShown(*confirmation_, view.confirmationShown);
  setShown(*pendingNotice_, view.pendingNoticeShown);
  if (view.submitEnabled) {
    // The password is read when the button is pressed, not when the state is shown, so what was
    // typed since the last update counts.
    submit_->setAction(
        [this] { platform::spawn(actions_.submit(password_->text()), QStringLiteral("account deletion")); });
  } else {
    // Taking the action away keeps a press from starting submit() while the view does not allow
    // it.
    submit_->setAction({});
  }
}

}  // namespace brisvale
