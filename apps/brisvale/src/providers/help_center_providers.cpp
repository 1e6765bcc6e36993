/*
 * Builds the help-centre client from the credential store and the backend endpoint; both are
 * watched, so a change of either makes the provider build a new client.
 */
#include "providers/help_center_providers.h"

#include "providers/account_providers.h"
#include "services/backend_client_options.h"

namespace brisvale {

const platform::Provider<std::shared_ptr<HelpCenterApiService>> helpCenterApiServiceProvider{
    QStringLiteral("helpCenterApiServiceProvider"), [](platform::Ref& ref) {
      AuthTokenStore* tokens = ref.watch(authTokenStoreProvider);
      const BackendEndpoint endpoint = ref.watch(backendEndpointProvider);
      return std::make_shared<HelpCenterApiService>(*tokens, backendClientOptions(endpoint.baseUrl, endpoint.tls));
    }};

}  // namespace brisvale
