/*
 * Forwards the profile request to the shared ApiService, moving the three strings into it, and
 * returns that service's own task instead of awaiting it here.
 */
#include "services/profile_api.h"

#include "services/api_service.h"

namespace brisvale {

ProfileApi::ProfileApi(std::shared_ptr<ApiService> service) : service_(std::move(service)) {}

ProfileApi::~ProfileApi() = default;

QCoro::Task<ProfileResponse> ProfileApi::fetchProfile(QString deviceId, QString deviceName, QString nodeId) {
  return service_->fetchProfile(std::move(deviceId), std::move(deviceName), std::move(nodeId));
}

}  // namespace brisvale
