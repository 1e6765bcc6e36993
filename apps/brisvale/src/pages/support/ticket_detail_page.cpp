#include "pages/support/ticket_detail_page.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "pages/support/help_center_calls.h"
#include "pages/support/support_page_parts.h"
#include "pages/support/ticket_detail_view.h"
#include "platform/async/spawn.h"
#include "platform/state/provider_container.h"
#include "widgets/app_theme_tokens.h"
#include "widgets/content_section_header.h"
#include "widgets/elided_label.h"
#include "widgets/glass_card.h"
#include "widgets/gradient_scaffold.h"
#include "widgets/scroll_body.h"
#include "widgets/status_pill.h"

namespace brisvale {

namespace {

QCoro::Task<std::optional<SupportTicketDetail>> fetchDetail(HelpCenterCalls calls, qint64 ticketId) {
  QCoro::Task<SupportTicketDetail> request = calls.fetchTicketDetail(ticketId);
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
  if (reply.official) card->setBorderColour(AppThemeTokens::withOpacity(AppThemeTokens::accent(), 35));
  return card;
}

}  // namespace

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
      closedNote_(mutedSmall(QStringLiteral("工单已关闭，如需继续反馈请提交新工单。"))),
      loader_(this, QStringLiteral("加载工单失败"), [this] { apply(); }) {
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
  topLayout->addWidget(subject_, 1);
  topLayout->addWidget(status_, 0, Qt::AlignTop);
  auto* header = new GlassCard(support_parts::column({top, ticketNo_, category_, lastError_}, 8));

  auto* repliesLayout = new QVBoxLayout(replies_);
  repliesLayout->setContentsMargins(0, 0, 0, 0);
  repliesLayout->setSpacing(AppThemeTokens::kSectionGap);
  new QVBoxLayout(replyBox_);
  replyBox_->layout()->setContentsMargins(0, 0, 0, 0);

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
  startLoad();
}

void TicketDetailPage::startLoad() { platform::spawn(reload(), QStringLiteral("load the ticket")); }

QCoro::Task<void> TicketDetailPage::reload() {
  return loader_.load(
      [calls = container_.read(helpCenterCallsProvider), id = ticketId_] { return fetchDetail(calls, id); });
}

void TicketDetailPage::apply() {
  const auto& state = loader_.state();
  LoadBodyMode mode = loadBodyModeOf(state, false);
  if (mode == LoadBodyMode::content && !state.value) mode = LoadBodyMode::nothing;
  if (mode == LoadBodyMode::content) {
    const TicketDetailView view = ticketDetailView(*state.value);
    subject_->setText(view.subject);
    support_parts::applyTicketStatus(*status_, view.status);
    ticketNo_->setText(view.ticketNo);
    category_->setText(view.category);
    lastError_->setText(view.lastErrorLine.value_or(QString()));
    lastError_->setVisible(view.lastErrorLine.has_value());
    qDeleteAll(replyCards_);
    replyCards_.clear();
    for (const TicketReplyView& reply : view.replies) {
      GlassCard* card = replyCard(reply);
      replies_->layout()->addWidget(card);
      replyCards_.append(card);
    }
    replies_->setVisible(!view.replies.isEmpty());
    noReplies_->setVisible(view.replies.isEmpty());
    replyBox_->setVisible(view.canReply);
    closedNote_->setVisible(!view.canReply);
  }
  body_->setMode(mode, state.errorText.value_or(QString()));
}

}  // namespace brisvale
