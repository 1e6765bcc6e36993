/*
 * Supplies the commerce client, built from the distribution policy and the same credential store
 * and endpoint as the account client.
 */
#include "providers/commerce_providers.h"

#include "providers/account_providers.h"
#include "services/backend_client_options.h"

namespace brisvale {

const platform::Provider<DistributionPolicy> distributionPolicyProvider{
    QStringLiteral("distributionPolicyProvider"), [](platform::Ref&) { return readDistributionPolicy(); }};

const platform::Provider<std::shared_ptr<CommerceApiService>> commerceApiServiceProvider{
    QStringLiteral("commerceApiServiceProvider"), [](platform::Ref& ref) {
      // All three inputs are watched, so overriding or recomputing one yields a new client;
      // holders of the earlier shared pointer keep theirs alive.
      AuthTokenStore* tokens = ref.watch(authTokenStoreProvider);
      const DistributionPolicy policy = ref.watch(distributionPolicyProvider);
      const BackendEndpoint endpoint = ref.watch(backendEndpointProvider);
      return std::make_shared<CommerceApiService>(policy, *tokens,
                                                  backendClientOptions(endpoint.baseUrl, endpoint.tls));
    }};

}  // namespace brisvale
