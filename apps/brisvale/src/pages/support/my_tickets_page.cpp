/*
 * Shows the user's support tickets as cards and opens a ticket's detail page on a tap. The first
 * load, the refresh button, the retry button and the pull gesture all end in the same reload,
 * which fetches through the replaceable help-centre calls; the loader then reports back to apply,
 * which rebuilds the cards and picks the body to show. The scrolling content sits inside a sign-in
 * gate, while the app bar with its refresh button stays outside it.
 */
#include "pages/support/my_tickets_page.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "pages/page_factories.h"
#include "pages/support/help_center_labels.h"
#include "pages/support/help_center_seams.h"
#include "pages/support/my_tickets_view.h"
#include "pages/support/sign_in_gate.h"
#include "pages/support/support_page_parts.h"
#include "platform/async/spawn.h"
#include "platform/state/provider_container.h"
#include "widgets/app_icons.h"
#include "widgets/automation_key.h"
#include "widgets/elided_label.h"
#include "widgets/empty_state_card.h"
#include "widgets/glass_card.h"
#include "widgets/gradient_scaffold.h"
#include "widgets/navigator.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/scroll_body.h"
#include "widgets/status_pill.h"

namespace brisvale {

namespace {

// Takes the calls by value so that they live in the coroutine frame until the request ends. Only
// the tickets of the received page are kept.
QCoro::Task<QList<SupportTicketSummary>> fetchTickets(HelpCenterSeams helpCenter) {
  QCoro::Task<SupportTicketsPage> request = helpCenter.fetchMyTickets();
  SupportTicketsPage page = co_await request;
  co_return page.tickets;
}

// Builds the card from the values of ticketCardView; only the id comes straight from the ticket,
// for the automation key: id 42 gives "ticketCard.42".
GlassCard* ticketCard(const SupportTicketSummary& ticket, TapAction open) {
  const TicketCardView view = ticketCardView(ticket);
  auto* subject = new ElidedLabel(view.subject, AppTextStyle::titleMedium);
  subject->setKeepsEmptyLine(true);
  subject->setObjectName(QStringLiteral("ticketCard.subject"));
  auto* top = new QWidget;
  auto* topLayout = new QHBoxLayout(top);
  topLayout->setContentsMargins(0, 0, 0, 0);
  topLayout->setSpacing(12);
  // The subject takes all the spare width and is elided when too long, while the pill keeps its
  // own size at the top.
  topLayout->addWidget(subject, 1);
  topLayout->addWidget(support_parts::ticketStatusPill(view.status), 0, Qt::AlignTop);
  auto* number = new ElidedLabel(view.ticketNo, AppTextStyle::bodySmall);
  number->setColour(AppThemeTokens::mutedText());
  auto* meta = new ElidedLabel(view.meta, AppTextStyle::bodySmall);
  meta->setObjectName(QStringLiteral("ticketCard.meta"));
  auto* card = new GlassCard(GlassCard::Kind::control, support_parts::column({top, number, meta}, 6));
  setAutomationKey(*card, QStringLiteral("ticketCard.%1").arg(ticket.id));
  card->setAction(std::move(open));
  return card;
}

}  // namespace

// The loader's callback runs apply, which uses body_, and body_ is set only in the constructor's
// body. No load may start before that.
MyTicketsPage::MyTicketsPage(platform::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      list_(new QWidget),
      loader_(this, helpCenterErrorText(QStringLiteral("加载工单失败，请稍后重试")), [this] { apply(); }) {
  setObjectName(QStringLiteral("myTicketsPage"));
  auto* listLayout = new QVBoxLayout(list_);
  listLayout->setContentsMargins(0, 0, 0, 0);
  listLayout->setSpacing(AppThemeTokens::kSectionGap);
  body_ = new LoadStateBody(
      list_,
      new EmptyStateCard(QStringLiteral("暂无工单"), QStringLiteral("您还没有提交过客服工单。"), AppIcons::listAlt),
      QStringLiteral("重试"), [this] { startLoad(); });
  auto* scroll = new ScrollBody;
  scroll->addWidget(body_);
  // Returns the task itself instead of spawning it, so the pull gesture can follow the load to its
  // end; the buttons use startLoad and do not wait.
  pull_ = new PullToRefresh(*scroll, [this] { return reload(); });
  gate_ = new SignInGate(
      container,
      {QStringLiteral("无法确认登录状态，请重新登录后再试。"), QStringLiteral("登录后可查看您提交的客服工单。")},
      scroll);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new GradientScaffold(support_parts::appBarWithRefresh(
                                             QStringLiteral("我的工单"), [this] { startLoad(); }, u"myTickets.refresh"),
                                         gate_));
  // Last, once the body and the list layout that apply writes to exist.
  startLoad();
}

void MyTicketsPage::startLoad() { platform::spawn(reload(), QStringLiteral("load the tickets")); }

QCoro::Task<void> MyTicketsPage::reload() {
  // The calls are read from the container anew for each load, and the lambda holds its own copy,
  // so the fetch does not depend on the page's members.
  return loader_.load([helpCenter = container_.read(helpCenterSeamsProvider)] { return fetchTickets(helpCenter); });
}

// Cards are rebuilt only when there is content to show. During progress, after a failure or for an
// empty result the earlier cards stay in list_, and only the body's mode changes.
void MyTicketsPage::apply() {
  const auto& state = loader_.state();
  const LoadBodyMode mode = loadBodyModeOf(state, state.value.isEmpty());
  if (mode == LoadBodyMode::content) {
    // Deleting a card also takes it out of the layout. The list must be cleared right after, or it
    // would hold dangling pointers that the next rebuild would delete again.
    qDeleteAll(cards_);
    cards_.clear();
    for (const SupportTicketSummary& ticket : state.value) {
      // The tap captures the id by value, because `ticket` refers into the loader's state, which a
      // later load replaces.
      QWidget* card = ticketCard(ticket, [this, id = ticket.id] { openTicket(id); });
      list_->layout()->addWidget(card);
      cards_.append(card);
    }
  }
  body_->setMode(mode, state.errorText.value_or(QString()));
}

void MyTicketsPage::openTicket(qint64 ticketId) {
  // Without a navigator above the page the tap does nothing, and no detail page is created.
  if (Navigator* navigator = Navigator::of(this)) {
    navigator->pushWithoutResult(container_.read(pageFactoriesProvider).ticketDetailPage(container_, ticketId));
  }
}

}  // namespace brisvale
