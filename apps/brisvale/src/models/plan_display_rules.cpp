/*
 * Decides which public plans are shown, in what order, at what price and under what name. Product
 * codes are the common key: planDisplaySlotForCode maps a code to a slot, which both the display
 * list and the membership name build on. The list is made in two passes, first choosing a winner
 * per slot and then emitting the winners in enum order. The price functions stand apart and work
 * on integer cents.
 */
#include "models/plan_display_rules.h"

#include <algorithm>
#include <array>

#include "platform/core/text.h"

namespace brisvale {

using platform::allMembers;

namespace {

// Ignores case and surrounding whitespace, unlike the exact slot lookup. "Team_VIP" is hidden by
// its suffix, while "freemium" stays because "free" must match the whole code.
bool isHiddenFromDisplay(const QString& code) {
  const QString lower = platform::trimWs(code).toLower();
  return lower == u"trial" || lower == u"velmora_free" || lower == u"velmora_vip" || lower == u"free" ||
         lower.contains(u"velmoravip") || lower.endsWith(u"_vip");
}

// The weights order the combinations: a priced "public_" plan (18) beats a priced recommended one
// (15), and a recommended "public_" plan without a price (13) beats one that only has a price
// (10).
int displayScore(const PlanInfo& plan) {
  int score = 0;
  if (plan.priceCents >= 1) score += 10;
  if (plan.isRecommended) score += 5;
  if (plan.productCode.startsWith(u"public_")) score += 8;
  return score;
}

// Generic English words that say nothing about the plan.
bool looksLikeEnglishPlanName(const QString& name) {
  // Compares the whole name, so "Monthly" counts as generic but "Monthly 30" does not. The name
  // must arrive trimmed, as membershipPlanDisplayName passes it.
  const QString lower = name.toLower();
  for (const char16_t* word : {u"monthly", u"quarterly", u"yearly", u"trial", u"premium", u"basic", u"plan"}) {
    if (lower == QStringView(word)) return true;
  }
  return false;
}

}  // namespace

PlanDisplaySlot planDisplaySlotForCode(const QString& code) {
  struct Row {
    const char16_t* codes[3];
    PlanDisplaySlot slot;
  };
  static constexpr Row kRows[] = {
      {{u"public_7d", u"weekly", u"velmora_weekly"}, PlanDisplaySlot::weekly},
      {{u"public_1m", u"monthly", u"velmora_monthly"}, PlanDisplaySlot::monthly},
      {{u"public_3m", u"quarterly", u"velmora_quarterly"}, PlanDisplaySlot::quarterly},
      {{u"public_12m", u"yearly", u"velmora_yearly"}, PlanDisplaySlot::yearly},
  };
  for (const Row& row : kRows) {
    for (const char16_t* c : row.codes) {
      if (code == QStringView(c)) return row.slot;
    }
  }
  return PlanDisplaySlot::other;
}

PlanDisplaySlot planDisplaySlot(const PlanInfo& plan) { return planDisplaySlotForCode(plan.productCode); }

QList<PlanDisplayItem> buildPlanDisplayList(const QList<PlanInfo>& plans) {
  constexpr std::size_t kSlots = allMembers<PlanDisplaySlot>().size();
  // Indexed by the slot's numeric value, so the enumerators must run from 0 without gaps. The
  // pointers refer to elements of `plans`, which is not modified here; the chosen plans are copied
  // into the items below.
  std::array<const PlanInfo*, kSlots> holders{};
  for (const PlanInfo& plan : plans) {
    if (isHiddenFromDisplay(plan.productCode)) continue;
    const PlanInfo*& holder = holders[static_cast<std::size_t>(planDisplaySlot(plan))];
    // The strict comparison keeps the earlier plan on a tie; the reference to the array entry
    // makes the assignment update the slot itself.
    if (holder == nullptr || displayScore(plan) > displayScore(*holder)) holder = &plan;
  }
  QList<PlanDisplayItem> items;
  for (const PlanDisplaySlot slot : allMembers<PlanDisplaySlot>()) {
    const PlanInfo* plan = holders[static_cast<std::size_t>(slot)];
    if (plan == nullptr) continue;
    items.append(PlanDisplayItem{*plan, slot, plan->isRecommended || slot == PlanDisplaySlot::quarterly,
                                 slot == PlanDisplaySlot::yearly});
  }
  return items;
}

qint64 resolvePublicPlanPriceCents(qint64 priceCents, const std::optional<QString>& planId) {
  if (priceCents > 0) return priceCents;
  if (!planId) return 0;
  const QString& id = *planId;
  // Only these two codes per slot have a list price: the short code "weekly" maps to the weekly
  // slot but gives 0 here.
  if (id == u"public_7d" || id == u"velmora_weekly") return 599;
  if (id == u"public_1m" || id == u"velmora_monthly") return 999;
  if (id == u"public_3m" || id == u"velmora_quarterly") return 2399;
  if (id == u"public_12m" || id == u"velmora_yearly") return 7999;
  return 0;
}

QString formatUsdAmount(qint64 cents) {
  if (cents < 1) return QStringLiteral("$0");
  const qint64 dollars = cents / 100;
  const qint64 rest = cents % 100;
  if (rest == 0) return u'$' + QString::number(dollars);
  // Padding to two digits keeps the cents in place: 1005 splits into 10 and 5 and gives "$10.05",
  // not "$10.5".
  return u'$' + QString::number(dollars) + u'.' + QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
}

QString membershipPlanDisplayName(const std::optional<QString>& planCode, const std::optional<QString>& planName) {
  if (planCode && !planCode->isEmpty()) {
    switch (planDisplaySlotForCode(*planCode)) {
      case PlanDisplaySlot::weekly:
        return QStringLiteral("7 天");
      case PlanDisplaySlot::monthly:
        return QStringLiteral("月卡");
      case PlanDisplaySlot::quarterly:
        return QStringLiteral("季卡");
      case PlanDisplaySlot::yearly:
        return QStringLiteral("年卡");
      case PlanDisplaySlot::other:
        // An unmapped code is not final; the plan's own name gets its chance below.
        break;
    }
  }
  if (planName) {
    const QString name = platform::trimWs(*planName);
    if (!name.isEmpty() && !looksLikeEnglishPlanName(name)) return name;
  }
  return QStringLiteral("当前套餐");
}

}  // namespace brisvale
