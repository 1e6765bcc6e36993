#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "config/distribution_policy.h"
#include "l10n/app_localizations.h"
#include "models/commerce_models.h"
#include "platform/core/utc_time.h"

// The rules on commerce orders that the orders and payment screens share. Pure.
namespace brisvale {

// "expired" and "cancelled" (any case, trimmed) are unavailable; so is "pending_payment" whose
// deadline parses (no zone: local time) and is not after `now`. An unparsable deadline is not.
bool isCommerceOrderUnavailable(const CommerceOrder& order, platform::UtcTime now);

// The deadline for display: none for a blank text; a parsable time in local time as
// "yyyy-MM-dd HH:mm"; other text unchanged below 16 characters, else its first 16 with the
// first "T" made a blank.
std::optional<QString> commerceOrderExpiresDisplay(const QString& expiresAt);

// The card name of the plan slot the product code falls into ("public_1m": the monthly card).
QString commerceProductLabel(const AppLocalizations& l10n, const QString& productCode);

// By order id descending; equal ids by "created_at" text descending.
QList<CommerceOrder> sortCommerceOrdersNewestFirst(QList<CommerceOrder> orders);

// The commerce orders the policy lets the orders screen show: none unless it shows them.
QList<CommerceOrder> filterCommerceOrdersForPolicy(const DistributionPolicy& policy, QList<CommerceOrder> orders);

}  // namespace brisvale
