#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

#include "config/distribution_policy.h"
#include "l10n/app_localizations.h"
#include "models/commerce_models.h"
#include "models/dedicated_instance.h"
#include "models/dedicated_order.h"
#include "models/plan_info.h"

// The orders screen as values: its phase, the sections of its panel and every card's texts and
// colours. Pure.
namespace brisvale {

// A section shows this many cards while collapsed.
inline constexpr int kOrdersCollapsedCount = 2;

enum class OrderTone { amber, green, greyBlue };
QColor orderToneColour(OrderTone tone);
// "pending_payment" and "provisioning" amber, "paid" and "active" green, else grey-blue.
OrderTone dedicatedOrderTone(const QString& status);
// "pending_payment", "pending_review" and "payment_submitted" amber, "active" green, else grey-blue.
OrderTone commerceOrderTone(const QString& status);
// The date of a creation time: its first 10 characters, or the whole text when shorter.
QString shortOrderDate(const QString& createdAt);

// A public plan's product code and its crypto payment flags (none: the plan has none).
using CryptoEligibilityByCode = QHash<QString, std::optional<CryptoGatewayEligibility>>;
CryptoEligibilityByCode cryptoEligibilityByCode(const QList<PlanInfo>& plans);

// Whether a commerce order may be paid directly: a manual transfer always; a plan without
// crypto-gateway data by the policy's default; otherwise by the policy's verdict on it.
bool commerceOrderDirectUsdt(const CommerceOrder& order, const DistributionPolicy& policy,
                             const CryptoEligibilityByCode& eligibility);

// A request card or a commerce order card.
struct OrderCardView {
  QString key;  // "orderRequest.<id>" or "commerceOrder.<id>"
  QString title;
  QString pillLabel;
  QColor pillColour;
  QString idLine;    // "#<id> · <price>"
  QString dateLine;  // empty: not shown
  QString note;      // "Review required", "Pending payment", "Not approved"; empty: none
  bool tappable = false;
  bool directUsdt = false;  // commerce cards: what the payment screen is opened with
  qint64 orderId = 0;

  bool operator==(const OrderCardView&) const = default;
};

struct DedicatedLineCardView {
  char16_t icon = 0;
  QString title;
  QString pillLabel;
  QString scope;       // empty: not shown
  QString validUntil;  // empty: not shown

  bool operator==(const DedicatedLineCardView&) const = default;
};

struct OrdersSectionView {
  QString key;  // "orders.membership", "orders.requests", "orders.lines"
  QString title;
  char16_t icon = 0;
  QList<OrderCardView> cards;
  QList<DedicatedLineCardView> lines;
  bool hasToggle = false;
  QString toggleLabel;

  bool operator==(const OrdersSectionView&) const = default;
};

struct OrdersPanelInput {
  QList<DedicatedOrder> orders;
  QList<CommerceOrder> commerceOrders;
  QList<DedicatedInstance> instances;
  DistributionPolicy policy;
  CryptoEligibilityByCode eligibility;
  bool requestsExpanded = false;
  bool membershipExpanded = false;
};

struct OrdersPanelView {
  bool empty = false;
  QString emptyTitle;
  QString emptyText;
  QList<OrdersSectionView> sections;  // in display order, each with entries

  bool operator==(const OrdersPanelView&) const = default;
};

OrdersPanelView buildOrdersPanelView(const OrdersPanelInput& input, const AppLocalizations& l10n);

enum class OrdersPhase { loading, failed, ready };

struct OrdersPageView {
  QString title;
  QString backLabel;
  OrdersPhase phase = OrdersPhase::loading;
  QString errorText;
  QString retryLabel;
  QString refreshLabel;
  OrdersPanelView panel;  // ready only
};

}  // namespace brisvale
