#pragma once

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "models/dedicated_team.h"
#include "models/purchase_flow_args.h"
#include "pages/plans/plans_screen_seams.h"
#include "pages/plans/plans_store.h"
#include "pages/plans/team_selection_dialog.h"
#include "platform/async/lifetime.h"

namespace brisvale {

// What the order confirmation's main button does.
//
// A personal or team line is requested from the dedicated store: a region is needed; a team
// line asks for its team first (a dialog closed without a choice ends the press silently);
// then a new store client sends the intent order with a fresh idempotency key (a retry after a
// failure sends a new one), the region note and the team. While it runs the button is busy and
// a second press sends nothing. Success shows "已提交 · <status>" / "Request submitted · ..."
// and closes the page with true; a failure shows the store's message (any other error the
// generic text) and the page stays.
//
// A shared plan is never ordered here: this channel sells no commerce plans and no operation
// creates such an order, so the press shows the commerce-disabled text and the page stays open
// (it never closes with true, which would read as a completed order).
class OrderConfirmationActions final {
 public:
  struct Seams {
    ScreenSeams screen;
    PlansStoreFactory makeStore;
    std::function<QCoro::Task<std::optional<DedicatedTeamSelection>>(QList<DedicatedTeam>)> chooseTeam;
    std::function<QString()> newIdempotencyKey;  // a version-4 UUID in its 36-character form
    std::function<void(bool)> close;             // closes the page with the result
  };

  OrderConfirmationActions(PurchaseFlowContext context, QList<DedicatedTeam> teams, Seams seams);
  OrderConfirmationActions(const OrderConfirmationActions&) = delete;
  OrderConfirmationActions& operator=(const OrderConfirmationActions&) = delete;

  QCoro::Task<void> confirm();

  const PurchaseFlowContext& context() const { return context_; }
  const QList<DedicatedTeam>& teams() const { return teams_; }
  bool isSubmitting() const { return submitting_; }
  const std::optional<qint64>& createdOrderId() const { return createdOrderId_; }

  // QUuid::createUuid() without braces.
  static QString newUuid();

 private:
  void setSubmitting(bool submitting);

  PurchaseFlowContext context_;
  QList<DedicatedTeam> teams_;
  Seams seams_;
  bool submitting_ = false;
  bool choosingTeam_ = false;
  std::optional<qint64> createdOrderId_;
  platform::Lifetime lifetime_;
};

}  // namespace brisvale
