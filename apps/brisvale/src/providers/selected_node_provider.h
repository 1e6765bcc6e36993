#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <string>

#include "models/node_catalog_v2.h"
#include "models/node_info.h"
#include "platform/core/json.h"
#include "platform/core/utc_time.h"
#include "platform/state/provider.h"
#include "services/nodes_load_result.h"

namespace brisvale {

// The stored selection ("cache.selected_node.v1"): the node id and the node itself.
struct SelectedNodeCacheEntry {
  QString nodeId;
  NodeInfo node;

  bool operator==(const SelectedNodeCacheEntry&) const = default;
};

// The stored text of the entry, saved at `savedAt`: the envelope of {"node_id", "snapshot"},
// the snapshot the node's object in the stored line list (writeNodeInfo).
std::string writeSelectedNodeEnvelopeText(const SelectedNodeCacheEntry& entry, platform::UtcTime savedAt);
// Throws platform::JsonTypeError "invalid selected node cache" when "snapshot" is no object; a
// missing or null "node_id" takes the snapshot's id.
SelectedNodeCacheEntry decodeSelectedNodeCacheEntry(const platform::Json& json);

// The first node of the list with that id.
std::optional<NodeInfo> findNodeInLoad(const NodesLoadResult& result, const QString& nodeId);
// Not in maintenance, and selectable by its catalogue entry when the catalogue has one, else
// present in the list.
bool isNodeAvailableInLoad(const NodeInfo& node, const NodesLoadResult& result);
// The list's own node for the selection, when it is available there.
std::optional<NodeInfo> enrichNodeFromLoad(const NodeInfo& selection, const NodesLoadResult& result);

// The line the connect button uses. Restores the last stored selection once, chooses the
// default when there is none, keeps the selection in step with every line list that holds data
// (replacing an unavailable line by the default and telling the user so), and stores each
// choice.
class SelectedNodeNotifier final : public platform::Notifier<std::optional<NodeInfo>> {
 public:
  // Makes the node the selection; stored in the background (not awaited, failures not reported)
  // when `persist` is set.
  void setNode(const NodeInfo& node, const std::optional<NodeCatalogV2>& catalog, bool persist = true);
  // Brings the selection in step with a line list; nothing before the restore has ended or for
  // an empty list.
  void reconcileWithNodes(const NodesLoadResult& result);

 protected:
  std::optional<NodeInfo> build() override;

 private:
  QCoro::Task<void> restore();
  QCoro::Task<void> store(NodeInfo node);

  bool restoreStarted_ = false;
  bool restoreFinished_ = false;
  bool restoredFromCache_ = false;
  // A selection made by setNode; a restore that ends later does not overwrite it.
  bool chosenDuringRestore_ = false;
};

extern const platform::NotifierProvider<SelectedNodeNotifier, std::optional<NodeInfo>> selectedNodeProvider;

// The notice shown after an unavailable selection was replaced by the default.
class SelectedNodeNoticeNotifier final : public platform::Notifier<std::optional<QString>> {
 public:
  static constexpr char16_t kReplacedText[] = u"上次节点暂不可用，已为你切换到推荐节点";

  // Sets the notice and returns its text.
  QString show();
  void clear();

 protected:
  std::optional<QString> build() override { return std::nullopt; }
};

extern const platform::NotifierProvider<SelectedNodeNoticeNotifier, std::optional<QString>> selectedNodeNoticeProvider;

}  // namespace brisvale
