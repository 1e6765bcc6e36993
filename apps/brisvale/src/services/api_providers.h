#pragma once

#include <memory>

#include "platform/state/provider.h"

namespace brisvale {

class ApiService;
class NodeApi;
class ProfileApi;

// The one VPN API client of the process, on AppConfig::resolveBaseUrl(), reading the
// credential of AuthTokenStore::instance() before each request.
extern const platform::Provider<std::shared_ptr<ApiService>> apiServiceProvider;
extern const platform::Provider<std::shared_ptr<NodeApi>> nodeApiProvider;
extern const platform::Provider<std::shared_ptr<ProfileApi>> profileApiProvider;

}  // namespace brisvale
