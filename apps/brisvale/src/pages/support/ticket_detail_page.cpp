/*
 * Shows one ticket with its replies and lets the user answer it. Two flows drive the page: loader_
 * fetches the detail and calls apply(), which refills the widgets, while replyFlow_ sends a reply
 * and calls applyReplying(), which handles the input field and button. They meet after a
 * successful reply, whose last step is a reload, so the new reply appears from the fetched detail
 * and is not added locally.
 */
#include "pages/support/ticket_detail_page.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "pages/support/help_center_labels.h"
#include "pages/support/help_center_seams.h"
#include "pages/support/support_page_parts.h"
#include "pages/support/ticket_detail_view.h"
#include "platform/async/spawn.h"
#include "platform/state/provider_container.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/automation_key.h"
#include "widgets/content_section_header.h"
#include "widgets/elided_label.h"
#include "widgets/glass_card.h"
#include "widgets/gradient_scaffold.h"
#include "widgets/limited_text_area.h"
#include "widgets/overlay_host.h"
#include "widgets/primary_action_button.h"
#include "widgets/scroll_body.h"
#include "widgets/shown_guard.h"
#include "widgets/status_pill.h"
#include "widgets/visibility.h"

namespace brisvale {

namespace {

constexpr int kReplyLimit = 4000;

// Waits for the reply to be accepted and drops the returned object, since the reload after it
// fetches the conversation again. A failure passes to the caller as an exception.
QCoro::Task<void> sendReply(HelpCenterSeams helpCenter, QString text, qint64 ticketId) {
  QCoro::Task<SupportTicketReply> sending = helpCenter.replyTicket(std::move(text), ticketId);
  co_await sending;
}

// The result is wrapped in an optional, which a fetch that ends normally always fills. The empty
// case is dealt with in apply().
QCoro::Task<std::optional<SupportTicketDetail>> fetchDetail(HelpCenterSeams helpCenter, qint64 ticketId) {
  QCoro::Task<SupportTicketDetail> request = helpCenter.fetchTicketDetail(ticketId);
  SupportTicketDetail detail = co_await request;
  co_return detail;
}

ElidedLabel* mutedSmall(const QString& text = {}) {
  auto* label = new ElidedLabel(text, AppTextStyle::bodySmall);
  label->setColour(AppThemeTokens::mutedText());
  return label;
}

GlassCard* replyCard(const TicketReplyView& reply) {
  auto* author = new ElidedLabel(reply.author, AppTextStyle::labelLarge);
  author->setObjectName(QStringLiteral("ticketReply.author"));
  auto* body = new ElidedLabel(reply.body, AppTextStyle::bodyMedium);
  body->setObjectName(QStringLiteral("ticketReply.body"));
  body->setLineHeight(1.4);
  auto* card = new GlassCard(support_parts::column({author, body}, 6));
  // Only official replies get the accent border; the others keep the card's own.
  if (reply.official) card->setBorderColour(AppThemeTokens::withOpacity(AppThemeTokens::accent(), 35));
  return card;
}

}  // namespace

// Builds the widgets once, with empty texts and a pill for "open" as a start; apply() later puts
// the ticket's data into them. The reply flow's validate tests the trimmed text, so a reply of
// spaces alone counts as blank.
TicketDetailPage::TicketDetailPage(platform::ProviderContainer& container, qint64 ticketId, QWidget* parent)
    : QWidget(parent),
      container_(container),
      ticketId_(ticketId),
      subject_(new ElidedLabel(QString(), AppTextStyle::titleLarge)),
      status_(support_parts::ticketStatusPill(QStringLiteral("open"))),
      ticketNo_(mutedSmall()),
      category_(new ElidedLabel(QString(), AppTextStyle::bodyMedium)),
      lastError_(new ElidedLabel(QString(), AppTextStyle::bodyMedium)),
      replies_(new QWidget),
      noReplies_(new ElidedLabel(QStringLiteral("暂无回复记录"), AppTextStyle::bodyMedium)),
      replyBox_(new QWidget),
      replyField_(new LimitedTextArea(QStringLiteral("补充说明"), kReplyLimit, 3, 6)),
      sendButton_(new PrimaryActionButton(QStringLiteral("发送回复"))),
      closedNote_(mutedSmall(QStringLiteral("工单已关闭，如需继续反馈请提交新工单。"))),
      loader_(this, helpCenterErrorText(QStringLiteral("加载工单失败")), [this] { apply(); }),
      replyFlow_({.validate = [this] { return !replyField_->text().trimmed().isEmpty(); },
                  .watchShown =
                      [this] {
                        // The guard is copied into the returned function, which can thus be asked
                        // after a wait without going through the page.
                        const ShownGuard shown(this);
                        return std::function<bool()>([shown] { return shown.isShown(); });
                      },
                  .show = [this](const AccountFormState& state) { applyReplying(state); }}) {
  setObjectName(QStringLiteral("ticketDetailPage"));
  subject_->setObjectName(QStringLiteral("ticketDetail.subject"));
  ticketNo_->setObjectName(QStringLiteral("ticketDetail.number"));
  category_->setObjectName(QStringLiteral("ticketDetail.category"));
  lastError_->setObjectName(QStringLiteral("ticketDetail.lastError"));
  noReplies_->setObjectName(QStringLiteral("ticketDetail.noReplies"));
  closedNote_->setObjectName(QStringLiteral("ticketDetail.closedNote"));

  auto* top = new QWidget;
  auto* topLayout = new QHBoxLayout(top);
  topLayout->setContentsMargins(0, 0, 0, 0);
  topLayout->setSpacing(12);
  // The stretch of 1 gives the subject all spare width, so the pill stays at the right edge at its
  // own size.
  topLayout->addWidget(subject_, 1);
  topLayout->addWidget(status_, 0, Qt::AlignTop);
  auto* header = new GlassCard(support_parts::column({top, ticketNo_, category_, lastError_}, 8));

  auto* repliesLayout = new QVBoxLayout(replies_);
  repliesLayout->setContentsMargins(0, 0, 0, 0);
  repliesLayout->setSpacing(AppThemeTokens::kSectionGap);
  auto* replyLayout = new QVBoxLayout(replyBox_);
  replyLayout->setContentsMargins(0, 0, 0, 0);
  replyLayout->setSpacing(AppThemeTokens::kSectionGap);
  replyLayout->addWidget(replyField_);
  replyLayout->addWidget(sendButton_);
  setAutomationKey(replyField_->input(), u"ticketDetail.replyField");
  setAutomationKey(*sendButton_, u"ticketDetail.send");
  // The send button is created without an action, so the idle state is applied once by hand to
  // connect it to reply().
  applyReplying({});

  QWidget* content = support_parts::column(
      {header, new ContentSectionHeader(QStringLiteral("对话记录")), replies_, noReplies_, replyBox_, closedNote_},
      AppThemeTokens::kSectionGap);
  body_ = new LoadStateBody(content, nullptr, QStringLiteral("重试"), [this] { startLoad(); });
  auto* scroll = new ScrollBody;
  scroll->addWidget(body_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(
      new GradientScaffold(support_parts::appBarWithRefresh(
                               QStringLiteral("工单详情"), [this] { startLoad(); }, u"ticketDetail.refresh"),
                           scroll));
  // Loading starts last because apply() needs body_ and the layout of replies_.
  startLoad();
}

void TicketDetailPage::startLoad() { platform::spawn(reload(), QStringLiteral("load the ticket")); }

// Returns the loader's task, so startLoad() can spawn it and reply() can pass it on as its success
// step.
QCoro::Task<void> TicketDetailPage::reload() {
  // The seams are read from the container at each load. The lambda holds copies of them and of the
  // id, so the fetch itself does not use the page.
  return loader_.load(
      [helpCenter = container_.read(helpCenterSeamsProvider), id = ticketId_] { return fetchDetail(helpCenter, id); });
}

// Brings the page in line with the loader's state. The widgets are refilled in content mode only;
// in the other modes they keep their last texts and just the body's mode and error text change.
void TicketDetailPage::apply() {
  const auto& state = loader_.state();
  LoadBodyMode mode = loadBodyModeOf(state, false);
  // Content mode without a value becomes `nothing`, because the block below dereferences the
  // value.
  if (mode == LoadBodyMode::content && !state.value) mode = LoadBodyMode::nothing;
  if (mode == LoadBodyMode::content) {
    const TicketDetailView view = ticketDetailView(*state.value);
    subject_->setText(view.subject);
    support_parts::applyTicketStatus(*status_, view.status);
    ticketNo_->setText(view.ticketNo);
    category_->setText(view.category);
    lastError_->setText(view.lastErrorLine.value_or(QString()));
    setShown(*lastError_, view.lastErrorLine.has_value());
    // The old cards are deleted at once, and Qt takes a deleted widget out of its layout. The list
    // must be cleared as well, or it would keep dangling pointers that the next apply() deletes
    // again.
    qDeleteAll(replyCards_);
    replyCards_.clear();
    for (const TicketReplyView& reply : view.replies) {
      GlassCard* card = replyCard(reply);
      replies_->layout()->addWidget(card);
      replyCards_.append(card);
    }
    // These calls work in pairs on opposite conditions: either the replies or the note that there
    // are none, and either the reply box or the closed note.
    setShown(*replies_, !view.replies.isEmpty());
    setShown(*noReplies_, view.replies.isEmpty());
    setShown(*replyBox_, view.canReply);
    setShown(*closedNote_, !view.canReply);
  }
  // The mode is set last, after the widgets hold the new ticket, so the content is filled before
  // it is switched on.
  body_->setMode(mode, state.errorText.value_or(QString()));
}

}  // namespace brisvale

namespace brisvale {

// Runs on a tap of the send button and starts one submission through replyFlow_.
void TicketDetailPage::reply() {
  AccountFormSubmission submission;
  // The text is trimmed and copied at the tap, so "  hello " is sent as "hello" and later changes
  // to the field have no effect on it.
  submission.request = [helpCenter = container_.read(helpCenterSeamsProvider), text = replyField_->text().trimmed(),
                        id = ticketId_] { return sendReply(helpCenter, text, id); };
  // Still shown (the flow checked): the field is cleared, then the whole body reloads.
  submission.onSuccess = [this] {
    // Clearing happens only on success, so a failed reply leaves the typed text in place for
    // another try.
    replyField_->clear();
    return reload();
  };
  submission.errorText = helpCenterErrorText(QStringLiteral("回复失败，请稍后重试"));
  platform::spawn(replyFlow_.submit(std::move(submission)), QStringLiteral("reply to the ticket"));
}

// Follows the reply flow's state: while a reply is on its way the field is locked and the button
// has an empty action, so a second tap sends nothing.
void TicketDetailPage::applyReplying(const AccountFormState& state) {
  replyField_->setEnabled(!state.busy);
  sendButton_->setLabel(state.busy ? QStringLiteral("发送中…") : QStringLiteral("发送回复"));
  sendButton_->setAction(state.busy ? TapAction() : TapAction([this] { reply(); }));
  // The error appears as a passing message and not in the page, so the conversation stays visible.
  // Without an overlay host nothing is shown.
  if (!state.busy && state.errorText) {
    if (OverlayHost* overlays = OverlayHost::of(this)) overlays->showSnackBar(*state.errorText);
  }
}

}  // namespace brisvale
