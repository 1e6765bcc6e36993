#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "l10n/app_localizations.h"
#include "models/dedicated_catalog.h"
#include "models/purchase_flow_args.h"
#include "models/user_info.h"

// What the order confirmation shows, from the context, the current user, the catalogue (none
// while it has no value) and the state of the submission. Pure.
namespace brisvale {

struct OrderDetailRow {
  QString key;  // automation key of the value: "orderDetail.<what>"
  QString label;
  QString value;
  bool operator==(const OrderDetailRow&) const = default;
};

struct OrderConfirmationView {
  QString title;                       // "确认订单" / "Confirm order"
  std::optional<QString> regionLabel;  // personal and team lines: the region, "—" without one
  std::optional<QString> flag;         // with the scope pill, unless the code gives no flag
  std::optional<QString> scopeLabel;   // the pill, when the context has a scope
  QString price;                       // priceLabel
  QString period;                      // periodLabel
  QList<OrderDetailRow> rows;          // plan, billing period, account, activation, order no.
  QString buttonLabel;
  bool busy = false;  // a request runs: no label, a spinner, disabled
  bool operator==(const OrderConfirmationView&) const = default;
};

// "—" without a user or for a guest; else the e-mail, the masked phone or the display name.
QString orderAccountLabel(const std::optional<UserInfo>& user);
// "确认并提交" / "Confirm & submit" for lines, "确认并支付" / "Confirm & pay" for a shared plan.
QString confirmButtonLabel(PurchaseProductKind kind, const AppLocalizations& l10n);
// "提交开通申请" / "Submit activation request" for lines; "—" for a shared plan, which this
// channel does not sell.
QString activationLabel(PurchaseProductKind kind, const AppLocalizations& l10n);

OrderConfirmationView buildOrderConfirmationView(const PurchaseFlowContext& context,
                                                 const std::optional<UserInfo>& user, const DedicatedCatalog* catalog,
                                                 const AppLocalizations& l10n, bool submitting,
                                                 std::optional<qint64> createdOrderId);

}  // namespace brisvale
