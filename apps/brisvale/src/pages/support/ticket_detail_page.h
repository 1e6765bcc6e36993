#pragma once

#include <QList>
#include <QWidget>

#include <optional>

#include "models/help_center_models.h"
#include "widgets/account_form_flow.h"
#include "widgets/page_loader.h"

namespace platform {
class ProviderContainer;
}

namespace brisvale {

class ElidedLabel;
class GlassCard;
class LimitedTextArea;
class LoadStateBody;
class PrimaryActionButton;
class StatusPill;

// One ticket (Chinese only): the header card (subject and status pill, number, category, the
// last connection error), the conversation, and the reply box or, for a closed ticket, the
// closing note. Loads at start, by the refresh button ("ticketDetail.refresh") and "重试".
// A reply ("ticketDetail.replyField", "ticketDetail.send") is sent trimmed through the account
// forms' submit flow, then the field is cleared and the ticket loaded again; a failure says
// why in a snack bar and keeps the text.
// Built once: a reload shows the progress indicator and then the same widgets, updated (the
// reply draft stays); only the conversation is filled again.
class TicketDetailPage final : public QWidget {
  Q_OBJECT

 public:
  TicketDetailPage(platform::ProviderContainer& container, qint64 ticketId, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(TicketDetailPage)

  qint64 ticketId() const { return ticketId_; }
  LoadStateBody& body() const { return *body_; }
  // The reply cards on show, in order.
  const QList<GlassCard*>& replyCards() const { return replyCards_; }
  LimitedTextArea& replyField() const { return *replyField_; }
  bool isReplying() const { return replyFlow_.isBusy(); }

 private:
  void startLoad();
  QCoro::Task<void> reload();
  void apply();
  void reply();
  void applyReplying(const AccountFormState& state);

  platform::ProviderContainer& container_;
  qint64 ticketId_;
  LoadStateBody* body_;
  ElidedLabel* subject_;
  StatusPill* status_;
  ElidedLabel* ticketNo_;
  ElidedLabel* category_;
  ElidedLabel* lastError_;
  QWidget* replies_;
  ElidedLabel* noReplies_;
  QWidget* replyBox_;
  LimitedTextArea* replyField_;
  PrimaryActionButton* sendButton_;
  ElidedLabel* closedNote_;
  QList<GlassCard*> replyCards_;
  PageLoader<std::optional<SupportTicketDetail>> loader_;
  AccountFormFlow replyFlow_;
};

}  // namespace brisvale
