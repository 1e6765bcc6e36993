/*
 * Wires the VPN API objects together: the node and profile clients are built around the ApiService
 * they watch, and that service is built first from the resolved base URL.
 */
#include "services/api_providers.h"

#include "services/api_service.h"
#include "services/app_config.h"
#include "services/node_api.h"
#include "services/profile_api.h"

namespace brisvale {

const platform::Provider<std::shared_ptr<ApiService>> apiServiceProvider{
    "apiServiceProvider", [](platform::Ref&) {
      // No timeouts are passed, so ApiTimeouts::standard() applies and the profile limit follows
      // the build setting.
      return std::make_shared<ApiService>(ApiService::buildHttpClient(AppConfig::resolveBaseUrl()),
                                          AuthTokenStore::instance());
    }};

const platform::Provider<std::shared_ptr<NodeApi>> nodeApiProvider{
    "nodeApiProvider", [](platform::Ref& ref) { return std::make_shared<NodeApi>(ref.watch(apiServiceProvider)); }};

const platform::Provider<std::shared_ptr<ProfileApi>> profileApiProvider{
    "profileApiProvider",
    [](platform::Ref& ref) { return std::make_shared<ProfileApi>(ref.watch(apiServiceProvider)); }};

}  // namespace brisvale
