#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "models/plan_info.h"
#include "platform/core/enum_names.h"

// The rules every plans-related screen applies to the public plans: the slot of a product
// code, one plan per slot for display, the list prices, the dollar texts and the display name
// of a membership's plan. Pure; money is integer cents, never a double.
namespace brisvale {

// The display order of the shared plans.
BRISVALE_NAMED_ENUM(PlanDisplaySlot, weekly, monthly, quarterly, yearly, other);

// One shared plan chosen for display.
struct PlanDisplayItem {
  PlanInfo plan;
  PlanDisplaySlot slot = PlanDisplaySlot::other;
  bool highlighted = false;  // recommended, or the quarterly slot
  bool isYearly = false;

  bool operator==(const PlanDisplayItem&) const = default;
};

// The slot of an exact, case-sensitive product code ("public_7d", "weekly", "velmora_weekly" are
// weekly, and so on); any other code is `other`.
PlanDisplaySlot planDisplaySlotForCode(const QString& code);
PlanDisplaySlot planDisplaySlot(const PlanInfo& plan);

// At most one plan per slot, in slot order. Free, trial and VIP codes are left out; within a
// slot the higher score wins (10 for a price, 5 for recommended, 8 for a "public_" code), the
// earlier plan on equal scores.
QList<PlanDisplayItem> buildPlanDisplayList(const QList<PlanInfo>& plans);

// A price above 0 as it is; otherwise the list price of the code (public_7d and velmora_weekly
// 599, public_1m and velmora_monthly 999, public_3m and velmora_quarterly 2399, public_12m and
// velmora_yearly 7999), 0 for any other code or none.
qint64 resolvePublicPlanPriceCents(qint64 priceCents, const std::optional<QString>& planId);

// "$0" below 1 cent; "$10" for whole dollars; "$5.99" and "$10.50" otherwise.
QString formatUsdAmount(qint64 cents);

// The Chinese name of a membership's plan: "7 天", "月卡", "季卡" or "年卡" by the slot of the
// code, else the trimmed name unless it is an English generic word, else "当前套餐".
QString membershipPlanDisplayName(const std::optional<QString>& planCode, const std::optional<QString>& planName);

}  // namespace brisvale
