/*
 * Turns sample values into the provider overrides that a plans page reads. The sample functions
 * feed sources(), for membership and shared plans, and fixedStores(), for the dedicated lists;
 * PlansScreenData then puts both into a container along with a cache and a scripted catalogue. It
 * has to be constructed before the page first reads those providers, and must stay alive while the
 * page is in use, because the container holds a bare pointer to its cache.
 */
#pragma once

// The plans screens' data for their page tests and screenshots: a store with fixed lists, the
// store's sample products, memberships and shared plans, and a page whose container holds them.

#include <QString>

#include <memory>
#include <stdexcept>

#include "pages/plans/plans_screen_sources.h"
#include "pages/plans/plans_store.h"
#include "platform/core/json.h"
#include "platform/core/utc_time.h"
#include "platform/state/provider_container.h"
#include "providers/dedicated_catalog_provider.h"
#include "region_panel_test_support.h"
#include "services/cache/local_cache_store.h"
#include "services/cache/preference_store_source.h"

namespace brisvale::testing {

// Answers every list at once; a new order is refused unless `created` is set.
class FixedPlansStore final : public PlansStore {
 public:
  explicit FixedPlansStore(DedicatedLists lists) : lists_(std::move(lists)) {}

  // Copies first: QCoro moves from a member named in co_return.
  QCoro::Task<QList<DedicatedProduct>> listProducts() override {
    // The local copy is what the co_return may empty. The member stays whole, so a page that
    // reloads gets the same list again.
    QList<DedicatedProduct> products = lists_.products;
    co_return products;
  }
  QCoro::Task<QList<DedicatedOrder>> listOrders() override {
    QList<DedicatedOrder> orders = lists_.orders;
    co_return orders;
  }
  QCoro::Task<QList<DedicatedInstance>> listInstances() override {
    QList<DedicatedInstance> instances = lists_.instances;
    co_return instances;
  }
  QCoro::Task<QList<DedicatedTeam>> listTeams() override {
    QList<DedicatedTeam> teams = lists_.teams;
    co_return teams;
  }
  // Without a co_return this is a plain function, so the exception is thrown by the call and not
  // when a task is awaited.
  QCoro::Task<DedicatedOrderCreateResult> createIntentOrder(DedicatedIntentOrder) override {
    throw std::runtime_error("no orders here");
  }

 private:
  DedicatedLists lists_;
};

// Goes through fromJson, so a sample product is parsed like any other JSON product. The traffic
// quota follows from the duration: 90 days is above 60 and gives 1500, 30 days gives 500.
inline DedicatedProduct sampleProduct(const char* code, const char* type, const char* scope, int days, int cents,
                                      bool available = true) {
  return DedicatedProduct::fromJson(platform::Json{{"product_code", code},
                                                   {"dedicated_type", type},
                                                   {"region_scope", scope},
                                                   {"duration_days", days},
                                                   {"price_cents", cents},
                                                   {"is_available", available},
                                                   {"traffic_quota_gb", days > 60 ? 1500 : 500},
                                                   {"bandwidth_limit_mbps", 100},
                                                   {"currency", "USD"}});
}

// The store's products: personal and team, domestic and overseas, one and three months.
inline QList<DedicatedProduct> sampleProducts() {
  // Two entries are unavailable: the 90-day personal domestic product and the team domestic one,
  // whose price is 0. Lists built from this thus contain both states.
  return {sampleProduct("dedi_personal_domestic_1m", "personal", "domestic", 30, 3999),
          sampleProduct("dedi_personal_domestic_3m", "personal", "domestic", 90, 10999, false),
          sampleProduct("dedi_personal_overseas_1m", "personal", "overseas", 30, 2999),
          sampleProduct("dedi_personal_overseas_3m", "personal", "overseas", 90, 7999),
          sampleProduct("dedi_team_overseas_1m", "team", "overseas", 30, 9999),
          sampleProduct("dedi_team_overseas_3m", "team", "overseas", 90, 26999),
          sampleProduct("dedi_team_domestic_1m", "team", "domestic", 30, 0, false)};
}

// Sets just these four fields; the others keep PlanInfo's defaults.
inline PlanInfo samplePlan(const char* code, int cents, bool recommended = false) {
  PlanInfo plan;
  plan.productCode = QString::fromLatin1(code);
  plan.priceCents = cents;
  plan.isRecommended = recommended;
  plan.maxDevices = 0;
  return plan;
}

// Only public_1m is recommended. The free plan comes last, so the list is not in price order.
inline QList<PlanInfo> samplePlans() {
  return {samplePlan("public_7d", 299), samplePlan("public_1m", 999, true), samplePlan("public_3m", 2399),
          samplePlan("public_12m", 7999), samplePlan("free", 0)};
}

// For status none the signed-out value is returned unchanged and `expires` is ignored. Any other
// status gets a monthly plan with one of three devices used; a null `expires` leaves both dates as
// signedOut() set them.
inline MembershipInfo sampleMembership(MembershipStatus status, const char16_t* expires = nullptr) {
  MembershipInfo info = MembershipInfo::signedOut();
  if (status == MembershipStatus::none) return info;
  info.status = status;
  info.planId = QStringLiteral("public_1m");
  info.planName = QStringLiteral("月卡");
  info.canConnect = true;
  info.deviceLimit = 3;
  info.deviceUsed = 1;
  if (expires) {
    // Just one of the two dates is written: trialing with 2027-01-03 fills trialEndsAt, active
    // with 2026-12-31 fills expiresAt.
    const auto end = platform::parseIso(QStringView(expires));
    (status == MembershipStatus::trialing ? info.trialEndsAt : info.expiresAt) = end;
  }
  return info;
}

// Both values are in the data state, even with an error text. Passing `lastError` also sets the
// flag before it, so flag and text cannot disagree.
inline PlansScreenSources sources(MembershipInfo membership, QList<PlanInfo> plans = samplePlans(),
                                  std::optional<QString> lastError = std::nullopt) {
  return {platform::AsyncValue<CachedLoadState<MembershipInfo>>::data(
              CachedLoadState<MembershipInfo>(std::move(membership), lastError.has_value(), std::nullopt, lastError)),
          platform::AsyncValue<QList<PlanInfo>>::data(std::move(plans))};
}

// Stores that answer these lists.
inline PlansStoreFactory fixedStores(DedicatedLists lists) {
  // The lambda is not mutable, so each call copies the lists into a new store and the factory can
  // be called repeatedly.
  return [lists = std::move(lists)] { return std::unique_ptr<PlansStore>(std::make_unique<FixedPlansStore>(lists)); };
}

// The container's overrides for a plans screen: the sources, the stores and the catalogue; the
// cache stays the harness's in-memory one.
class PlansScreenData {
 public:
  // The cache is built from the container's preference store before any override is set.
  PlansScreenData(platform::ProviderContainer& container, PlansScreenSources sources, PlansStoreFactory stores,
                  DedicatedCatalog catalog = fullCatalog())
      : cache_(*container.read(preferenceStoreSourceProvider)), api_(std::make_shared<ScriptedCatalogApi>()) {
    api_->answer = std::move(catalog);
    // The container does not own this cache, so it must not be read through the provider after
    // this object is gone. The catalogue service below is shared and has no such limit.
    container.overrideWithValue(localCacheStoreProvider, &cache_);
    container.overrideWithValue(dedicatedCatalogApiServiceProvider, std::shared_ptr<DedicatedCatalogApi>(api_));
    container.overrideWithValue(plansScreenSourcesProvider, std::move(sources));
    container.overrideWithValue(plansStoreFactoryProvider, std::move(stores));
  }

 private:
  LocalCacheStore cache_;
  std::shared_ptr<ScriptedCatalogApi> api_;
};

}  // namespace brisvale::testing
