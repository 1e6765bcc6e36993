#pragma once

#include <QList>
#include <QWidget>

#include "models/help_center_models.h"
#include "widgets/page_loader.h"

namespace platform {
class ProviderContainer;
}

namespace brisvale {

class LoadStateBody;
class PullToRefresh;
class SignInGate;

// The signed-in user's tickets (Chinese only), behind the sign-in gate: the first page the
// backend returns, in its order, as tappable cards ("ticketCard.<id>": subject and status pill,
// number, category and update time) that push the ticket's detail; progress, an error card
// with "重试", or the empty card "暂无工单". Loads at start whatever the sign-in state, and by
// the refresh button ("myTickets.refresh"), a pull and "重试"; a change of the sign-in state does not
// reload it.
class MyTicketsPage final : public QWidget {
  Q_OBJECT

 public:
  explicit MyTicketsPage(platform::ProviderContainer& container, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(MyTicketsPage)

  SignInGate& gate() const { return *gate_; }
  LoadStateBody& body() const { return *body_; }
  PullToRefresh& pull() const { return *pull_; }
  const QList<QWidget*>& cards() const { return cards_; }

 private:
  void startLoad();
  QCoro::Task<void> reload();
  void apply();
  void openTicket(qint64 ticketId);

  platform::ProviderContainer& container_;
  LoadStateBody* body_;
  PullToRefresh* pull_ = nullptr;
  QWidget* list_;
  SignInGate* gate_;
  QList<QWidget*> cards_;
  PageLoader<QList<SupportTicketSummary>> loader_;
};

}  // namespace brisvale
