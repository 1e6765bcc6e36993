/*
 * Passes the line-list call straight to the shared ApiService, which must not be null, and returns
 * its task.
 */
#include "services/node_api.h"

#include "services/api_service.h"

namespace brisvale {

NodeApi::NodeApi(std::shared_ptr<ApiService> service) : service_(std::move(service)) {}

NodeApi::~NodeApi() = default;

QCoro::Task<NodesLoadResult> NodeApi::loadNodesWithFallback() { return service_->loadNodesWithFallback(); }

}  // namespace brisvale
