/*
 * Gathers what the account hub follows into one AccountHubInputs, reading each part with
 * ref.watch.
 */
#include "pages/account/account_hub_sources.h"

#include "l10n/app_locale_provider.h"
#include "providers/account_notifiers.h"
#include "providers/account_providers.h"

namespace brisvale {

const platform::Provider<AccountHubInputs> accountHubSourcesProvider{
    "accountHubSourcesProvider", [](platform::Ref& ref) {
      AccountHubInputs inputs;
      inputs.user = ref.watch(currentUserProvider);
      inputs.membership = ref.watch(membershipInfoProvider);
      inputs.instances = ref.watch(dedicatedInstancesProvider);
      inputs.loggedIn = ref.watch(isLoggedInProvider);
      inputs.localeChoice = ref.watch(appLocaleProvider);
      // value() is reached only after both checks pass; while loading, failed or signed out,
      // inputs.invite keeps its default.
      if (inputs.loggedIn.hasValue() && !inputs.loggedIn.hasError() && inputs.loggedIn.value()) {
        inputs.invite = ref.watch(inviteProfileSummaryProvider);
      }
      return inputs;
    }};

}  // namespace brisvale
