#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

#include "models/profile_response.h"

namespace brisvale {

class ApiService;

// The profile call of the VPN API client, as the connection controller sees it. Tests of the
// controller derive their fakes from it.
class ProfileApi {
 public:
  explicit ProfileApi(std::shared_ptr<ApiService> service);
  virtual ~ProfileApi();

  virtual QCoro::Task<ProfileResponse> fetchProfile(QString deviceId, QString deviceName, QString nodeId);

 private:
  std::shared_ptr<ApiService> service_;
};

}  // namespace brisvale
