#pragma once

#include <QList>

#include "models/membership_info.h"
#include "models/plan_info.h"
#include "platform/state/async_value.h"
#include "platform/state/provider.h"
#include "services/cache/cached_load_state.h"

namespace brisvale {

// What the plans screen reads of the account: the membership (cached with its last refresh
// error) and the shared plan list. One provider over both, so the screen's tests and
// screenshots give the values they need.
struct PlansScreenSources {
  platform::AsyncValue<CachedLoadState<MembershipInfo>> membership;
  platform::AsyncValue<QList<PlanInfo>> plans;
  bool operator==(const PlansScreenSources&) const = default;
};

extern const platform::Provider<PlansScreenSources> plansScreenSourcesProvider;

}  // namespace brisvale
