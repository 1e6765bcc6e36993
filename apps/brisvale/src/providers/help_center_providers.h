#pragma once

#include <memory>

#include "platform/state/provider.h"
#include "services/help_center_api_service.h"

namespace brisvale {

// The one help-centre client, on the credential store of authTokenStoreProvider and the
// backend of backendEndpointProvider.
extern const platform::Provider<std::shared_ptr<HelpCenterApiService>> helpCenterApiServiceProvider;

}  // namespace brisvale
