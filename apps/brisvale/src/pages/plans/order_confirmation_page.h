#pragma once

#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

#include "models/dedicated_catalog.h"
#include "models/dedicated_team.h"
#include "models/purchase_flow_args.h"
#include "models/user_info.h"
#include "pages/plans/order_confirmation_actions.h"
#include "pages/plans/order_confirmation_model.h"
#include "platform/state/provider_watcher.h"

namespace brisvale {

class ElidedLabel;
class PlainLabel;
class PlansPageFrame;
class PrimaryActionButton;

// The last screen of a purchase: the hero card (for a line the region, its flag and scope pill;
// the price and the period), the details card (plan, billing period, account, activation, order
// number) and the main button ("orderConfirmation.confirm"), which runs
// OrderConfirmationActions::confirm. Follows the current user, the dedicated catalogue and the
// language in place. Its route completes with true once a request was submitted, and with none
// when the user leaves it (the back arrow, Escape).
class OrderConfirmationPage final : public QWidget {
  Q_OBJECT

 public:
  OrderConfirmationPage(platform::ProviderContainer& container, PurchaseFlowContext context, QList<DedicatedTeam> teams,
                        QWidget* parent = nullptr);
  ~OrderConfirmationPage() override;
  Q_DISABLE_COPY_MOVE(OrderConfirmationPage)

  const OrderConfirmationView& view() const { return view_; }
  OrderConfirmationActions& actions() const { return *actions_; }

 private:
  void build();
  void refresh();

  platform::ProviderContainer& container_;
  std::unique_ptr<OrderConfirmationActions> actions_;
  std::shared_ptr<const AppLocalizations> l10n_;
  std::optional<UserInfo> user_;
  std::optional<DedicatedCatalog> catalog_;
  OrderConfirmationView view_;
  PlansPageFrame* frame_ = nullptr;
  ElidedLabel* region_ = nullptr;
  QWidget* scopeRow_ = nullptr;
  PlainLabel* flag_ = nullptr;
  ElidedLabel* scopePill_ = nullptr;
  ElidedLabel* price_ = nullptr;
  ElidedLabel* period_ = nullptr;
  QList<ElidedLabel*> rowLabels_;
  QList<ElidedLabel*> rowValues_;
  PrimaryActionButton* button_ = nullptr;
  platform::ProviderWatcher watcher_;  // last: its callbacks end first
};

}  // namespace brisvale
