#pragma once

#include <memory>

#include "config/distribution_policy.h"
#include "platform/state/provider.h"
#include "services/commerce_api_service.h"

namespace brisvale {

// readDistributionPolicy(): the build's fixed policy; tests override it.
extern const platform::Provider<DistributionPolicy> distributionPolicyProvider;
// A commerce client on that policy, the credential store of authTokenStoreProvider and the
// backend of backendEndpointProvider.
extern const platform::Provider<std::shared_ptr<CommerceApiService>> commerceApiServiceProvider;

}  // namespace brisvale
