#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "platform/state/provider.h"

namespace brisvale {

// Where the network card asks for a locally measured latency to the selected node. No
// measurement is made: every request completes without a value.
class LocalNodeRttService {
 public:
  LocalNodeRttService() = default;
  virtual ~LocalNodeRttService() = default;
  Q_DISABLE_COPY_MOVE(LocalNodeRttService)

  // Milliseconds, or none; always none.
  virtual QCoro::Task<std::optional<int>> pingForNode(QString host, QString nodeId);
};

// The key of localNodeRttProvider.
struct LocalNodeRttKey {
  std::optional<QString> host;
  std::optional<QString> nodeId;

  bool operator==(const LocalNodeRttKey&) const = default;
};

// One service per container.
extern const platform::Provider<std::shared_ptr<LocalNodeRttService>> localNodeRttServiceProvider;

// The service's answer for the trimmed host and node id when both are present and not blank;
// none otherwise, without asking the service.
extern const platform::FutureProviderFamily<std::optional<int>, LocalNodeRttKey> localNodeRttProvider;

}  // namespace brisvale
