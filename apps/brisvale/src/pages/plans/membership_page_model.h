#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

#include "l10n/app_localizations.h"
#include "models/dedicated_catalog.h"
#include "models/dedicated_instance.h"
#include "models/dedicated_order.h"
#include "models/dedicated_product.h"
#include "models/dedicated_team.h"
#include "models/membership_info.h"
#include "models/plan_display_rules.h"
#include "models/plan_info.h"
#include "pages/plans/membership_entitlement_labels.h"
#include "pages/plans/plan_card_rules.h"
#include "platform/core/utc_time.h"
#include "services/cache/cached_load_state.h"

// What the plans screen shows: the membership area, the hint card, the shared plans and the
// dedicated sections, from the providers' values and the screen's own dedicated load. Pure.
namespace brisvale {

// The screen's dedicated load.
struct MembershipDedicatedState {
  bool loading = true;
  std::optional<QString> loadError;
  QList<DedicatedProduct> products;
  QList<DedicatedInstance> instances;
  QList<DedicatedTeam> teams;
  QList<DedicatedOrder> orders;
};

// How an area of the screen stands.
enum class AreaPhase { loading, failed, ready };

// A provider's value as the screen reads it: loading, failed with a text, or a value (kept
// while a reload runs).
template <typename T>
struct AreaValue {
  AreaPhase phase = AreaPhase::loading;
  std::optional<T> value;
  QString errorText;
};

struct MembershipAreaView {
  AreaPhase phase = AreaPhase::loading;
  QString retryTitle;  // "会员状态加载失败" / "Could not load membership status"
  QString errorText;
  std::optional<QString> staleText;  // a cached value after a failed refresh
  MembershipStatusCardModel card;
};

struct ProductSectionView {
  QString key;  // automation key: "plansSection.<shared | personal | team>"
  QString title;
  QString subtitle;
  char16_t icon = 0;
  AreaPhase phase = AreaPhase::ready;
  QString retryTitle;
  QString errorText;
  std::optional<QString> emptyText;  // ready, nothing to show: the empty card
  QList<ProductMatrixCardModel> cards;
  QList<PlanDisplayItem> sharedItems;      // the shared section: the item of each card
  QList<DedicatedProduct> dedicatedItems;  // a dedicated section: the product of each card
};

struct MembershipPageView {
  QString title;  // "套餐" / "Plans"
  QString retryLabel;
  MembershipAreaView membership;
  QString hintText;
  QString browseLabel;
  QString ordersLabel;
  ProductSectionView shared;
  AreaPhase dedicatedPhase = AreaPhase::loading;
  QString dedicatedRetryTitle;
  QString dedicatedErrorText;
  QList<ProductSectionView> dedicated;  // personal, then team; a group without products is absent
};

MembershipPageView buildMembershipPageView(const AreaValue<CachedLoadState<MembershipInfo>>& membership,
                                           const AreaValue<QList<PlanInfo>>& plans,
                                           const MembershipDedicatedState& dedicated, const AppLocalizations& l10n,
                                           platform::UtcTime now);

}  // namespace brisvale
