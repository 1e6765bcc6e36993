/*
 * Hands on the membership and the plan list as one value, each still carrying its own loading or
 * error state.
 */
#include "pages/plans/plans_screen_sources.h"

#include "providers/account_notifiers.h"
#include "providers/account_providers.h"

namespace brisvale {

const platform::Provider<PlansScreenSources> plansScreenSourcesProvider{
    "plansScreenSourcesProvider", [](platform::Ref& ref) {
      return PlansScreenSources{ref.watch(membershipInfoProvider), ref.watch(planListProvider)};
    }};

}  // namespace brisvale
