#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "l10n/app_localizations.h"
#include "models/dedicated_catalog.h"
#include "models/dedicated_product.h"
#include "models/plan_display_rules.h"
#include "platform/core/enum_names.h"

// How a purchasable product shows as a card of the plans screen and the wizard: the rules on
// dedicated products (price, activation and value badges, sellable durations and their order,
// the fixed matrix of a group) and the card contents of a shared plan or a dedicated product.
// Pure; texts in the active language.
namespace brisvale {

// `instant` green, `review` orange (opens after a review), `pending` muted grey (not on sale
// yet, or a request waiting for confirmation).
BRISVALE_NAMED_ENUM(DedicatedActivationTone, instant, pending, review);

struct DedicatedActivationBadge {
  QString text;
  DedicatedActivationTone tone = DedicatedActivationTone::instant;
  bool operator==(const DedicatedActivationBadge&) const = default;
};

struct DedicatedPlanPriceDisplay {
  QString priceText;
  std::optional<QString> unitText;
  bool comingSoon = false;
  bool operator==(const DedicatedPlanPriceDisplay&) const = default;
};

// One month: 30 days, or a code ending "_1m" (any case). Three months for display: 90 days or
// more, or a code ending "_3m".
bool isOneMonthDedicatedProduct(const DedicatedProduct& product);
bool isThreeMonthDedicatedProduct(const DedicatedProduct& product);

// Below 1 cent "即将开放" / "Coming soon" without a unit; else the dollar amount with "/ 3个月" /
// "/ 3 mo" for a three-month product and "/ 月" / "/ mo" otherwise.
DedicatedPlanPriceDisplay dedicatedPlanPriceDisplay(const AppLocalizations& l10n, const DedicatedProduct& product);
// Below 1 cent: coming soon (pending); available: "自动开通" / "Instant setup" (instant); else
// "确认后开通" / "Review required" (review).
DedicatedActivationBadge dedicatedProductActivationBadge(const AppLocalizations& l10n, bool available,
                                                         qint64 priceCents);
// Three months: "更划算" / "Better value"; else one month: "灵活月付" / "Flexible"; else none.
std::optional<QString> dedicatedPlanValueBadgeLabel(const AppLocalizations& l10n, const DedicatedProduct& product);
// A one-month product is recommended (its card is highlighted).
bool dedicatedPlanShowsRecommendedBadge(const DedicatedProduct& product);
// Exactly 30 or 90 days, or a code ending "_1m" or "_3m".
bool isDedicatedCatalogDuration(const DedicatedProduct& product);
// 30 days 1, 90 days 2, else "_1m" 1 and "_3m" 2, else the number of days.
qint64 dedicatedDurationSortKey(const DedicatedProduct& product);
// The sellable products of the group's four fixed codes (domestic 1m, domestic 3m, overseas 1m,
// overseas 3m), in that order; a later product of the same code replaces an earlier one.
QList<DedicatedProduct> pickMatrixDedicatedProducts(const QList<DedicatedProduct>& products,
                                                    DedicatedCatalogGroup group);

// The region group of a product's scope: "domestic" and "overseas", else none.
std::optional<DedicatedRegionGroup> dedicatedProductScope(const DedicatedProduct& product);

// Card contents of a dedicated product.
// The scope label and the display period joined by " · " (the period alone without a scope).
QString matrixDedicatedCardTitle(const AppLocalizations& l10n, const DedicatedProduct& product);
// Its devices, else 10 for a team product and 2 for a personal one.
qint64 matrixDedicatedMaxDevices(const DedicatedProduct& product);
// 5 for a team product.
std::optional<qint64> matrixDedicatedMaxMembers(const DedicatedProduct& product);
DedicatedActivationBadge matrixDedicatedActivationBadge(const AppLocalizations& l10n, const DedicatedProduct& product);

// Card contents of a shared plan.
// The plan's price with the period of its slot (its code's list price at 0 cents).
QString matrixPublicPriceLabel(const AppLocalizations& l10n, const PlanDisplayItem& item);
// Its devices, else by code: public_7d 1, public_1m 2, public_3m 3, public_12m 5, any other 1.
qint64 matrixPublicMaxDevices(const PlanInfo& plan);
// Its traffic, else by slot: weekly 1, monthly 100, quarterly 300, yearly 1500, other 0 GB.
qint64 matrixPublicTrafficGb(const PlanDisplayItem& item);
DedicatedActivationBadge matrixPublicActivationBadge(const AppLocalizations& l10n);

// What one product card shows.
struct ProductMatrixCardModel {
  QString key;  // automation key: "planCard.<product code>"
  QString title;
  QString priceLine;
  qint64 trafficGb = 0;
  qint64 bandwidthMbps = 0;
  qint64 maxDevices = 0;
  std::optional<qint64> maxMembers;
  QStringList featureLines;  // traffic, bandwidth, devices, members: those present
  DedicatedActivationBadge activationBadge;
  std::optional<QString> valueBadgeLabel;
  bool highlighted = false;
  bool disabled = false;
  bool pending = false;

  // Taps run only on a card that is neither disabled nor pending.
  bool tappable() const { return !disabled && !pending; }
  bool operator==(const ProductMatrixCardModel&) const = default;
};

// "N GB 流量" / "N GB traffic", "最高 N Mbps" / "Up to N Mbps", "最多 N 台设备" / "Up to N
// devices", "最多 5 名成员" / "Up to 5 members", each only when its value is above 0.
QStringList productMatrixFeatureLines(const AppLocalizations& l10n, qint64 trafficGb, qint64 bandwidthMbps,
                                      qint64 maxDevices, std::optional<qint64> maxMembers);

ProductMatrixCardModel publicPlanMatrixCard(const AppLocalizations& l10n, const PlanDisplayItem& item, bool disabled);
// A pending card reads "等待确认" / "Pending review" (pending) whatever the product says.
ProductMatrixCardModel dedicatedPlanCard(const AppLocalizations& l10n, const DedicatedProduct& product, bool pending,
                                         bool disabled);

}  // namespace brisvale
