/*
 * Answers requests for a node's latency, without measuring anything. The family provider trims
 * both halves of its key, completes without a value when either ends up empty, and otherwise
 * awaits pingForNode on the service read from the other provider.
 */
#include "services/local_node_rtt_service.h"

#include "platform/core/text.h"

namespace brisvale {

QCoro::Task<std::optional<int>> LocalNodeRttService::pingForNode(QString host, QString nodeId) {
  co_return std::nullopt;
}

const platform::Provider<std::shared_ptr<LocalNodeRttService>> localNodeRttServiceProvider{
    QStringLiteral("localNodeRttServiceProvider"),
    [](platform::Ref&) { return std::make_shared<LocalNodeRttService>(); }};

const platform::FutureProviderFamily<std::optional<int>, LocalNodeRttKey> localNodeRttProvider{
    QStringLiteral("localNodeRttProvider"),
    [](platform::Ref& ref, LocalNodeRttKey key) -> QCoro::Task<std::optional<int>> {
      // An absent half becomes an empty string, so the single isEmpty test below covers absent and
      // blank alike: a host of three spaces ends there.
      const QString host = key.host ? platform::trimWs(*key.host) : QString();
      const QString nodeId = key.nodeId ? platform::trimWs(*key.nodeId) : QString();
      if (host.isEmpty() || nodeId.isEmpty()) co_return std::nullopt;
      const std::shared_ptr<LocalNodeRttService> service = ref.read(localNodeRttServiceProvider);
      co_return co_await service->pingForNode(host, nodeId);
    }};

}  // namespace brisvale
