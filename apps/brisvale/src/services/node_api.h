#pragma once

#include <qcoro/qcorotask.h>

#include <memory>

#include "services/nodes_load_result.h"

namespace brisvale {

class ApiService;

// The line-list call of the VPN API client, as the line-list loader sees it. Tests of the
// loader derive their fakes from it.
class NodeApi {
 public:
  explicit NodeApi(std::shared_ptr<ApiService> service);
  virtual ~NodeApi();

  virtual QCoro::Task<NodesLoadResult> loadNodesWithFallback();

 private:
  std::shared_ptr<ApiService> service_;
};

}  // namespace brisvale
