#include "providers/selected_node_provider.h"

#include <QLoggingCategory>

#include <exception>

#include "connection_rules/node_selection_log.h"
#include "platform/async/handle_error.h"
#include "platform/async/live_task.h"
#include "platform/async/scheduler.h"
#include "platform/async/spawn.h"
#include "platform/core/lenient.h"
#include "providers/nodes_load_codec.h"
#include "providers/nodes_load_provider.h"
#include "providers/nodes_load_writer.h"
#include "services/cache/local_cache_store.h"

namespace brisvale {

namespace {

Q_LOGGING_CATEGORY(lcSelectedNode, "brisvale.providers.selected_node", QtWarningMsg)

using platform::Json;

QString cacheKey() { return QString::fromLatin1(CacheKeys::selectedNode); }

// The same line as far as the user can tell: id, name and label.
bool sameLine(const NodeInfo& a, const NodeInfo& b) {
  return a.id == b.id && a.name == b.name && a.presentationLabel == b.presentationLabel;
}

}  // namespace

std::string writeSelectedNodeEnvelopeText(const SelectedNodeCacheEntry& entry, platform::UtcTime savedAt) {
  return writeEnvelopeText(savedAt, [&entry](platform::JsonWriter& w) {
    w.beginObject();
    w.key("node_id");
    w.text(entry.nodeId);
    w.key("snapshot");
    writeNodeInfo(w, entry.node);
    w.endObject();
  });
}

SelectedNodeCacheEntry decodeSelectedNodeCacheEntry(const Json& json) {
  const Json* snapshot = platform::field(json, "snapshot");
  if (snapshot == nullptr || !snapshot->is_object()) throw platform::JsonTypeError("invalid selected node cache");
  SelectedNodeCacheEntry entry;
  entry.node = decodeCachedNodeInfo(*snapshot);
  entry.nodeId = platform::readText(platform::field(json, "node_id")).value_or(entry.node.id);
  return entry;
}

std::optional<NodeInfo> findNodeInLoad(const NodesLoadResult& result, const QString& nodeId) {
  for (const NodeInfo& node : result.nodes) {
    if (node.id == nodeId) return node;
  }
  return std::nullopt;
}

bool isNodeAvailableInLoad(const NodeInfo& node, const NodesLoadResult& result) {
  if (node.isMaintenance.value_or(false)) return false;
  if (result.catalog) {
    if (const auto item = result.catalog->itemForNodeId(node.id)) return item->attempt.selectable;
  }
  return findNodeInLoad(result, node.id).has_value();
}

std::optional<NodeInfo> enrichNodeFromLoad(const NodeInfo& selection, const NodesLoadResult& result) {
  std::optional<NodeInfo> fresh = findNodeInLoad(result, selection.id);
  if (fresh && !isNodeAvailableInLoad(*fresh, result)) return std::nullopt;
  return fresh;
}

std::optional<NodeInfo> SelectedNodeNotifier::build() {
  ref().listen(nodesLoadProvider, [this](const auto&, const platform::AsyncValue<NodesLoadState>& next) {
    // Data only (fresh, revalidating or with a failure text); loading and errors are ignored.
    if (const auto loaded = next.loadedValue()) reconcileWithNodes(loaded->result());
  });
  if (!restoreStarted_) {
    restoreStarted_ = true;
    platform::spawn(restore(), QStringLiteral("selected line restore"));
  }
  return std::nullopt;
}

QCoro::Task<void> SelectedNodeNotifier::restore() {
  const auto alive = lifetime();
  LocalCacheStore* cache = ref().read(localCacheStoreProvider);
  platform::Attempt<std::optional<CacheEnvelope<SelectedNodeCacheEntry>>> read = co_await platform::attempt(
      [&] { return cache->readEnvelope<SelectedNodeCacheEntry>(cacheKey(), decodeSelectedNodeCacheEntry); });
  if (read.error) {
    platform::handleError(read.error, [](const std::exception& error) {
      qCWarning(lcSelectedNode) << "stored selection unreadable:" << error.what();
    });
  }
  const std::optional<CacheEnvelope<SelectedNodeCacheEntry>> envelope =
      read.value ? std::move(*read.value) : std::nullopt;
  if (!alive) co_return;
  if (envelope && !chosenDuringRestore_) {
    restoredFromCache_ = true;
    setState(envelope->data().node);
  }
  restoreFinished_ = true;
  // Line lists that came while the restore ran were ignored; catch up with the latest one.
  if (const auto loaded = ref().read(nodesLoadProvider).loadedValue()) reconcileWithNodes(loaded->result());
}

void SelectedNodeNotifier::reconcileWithNodes(const NodesLoadResult& result) {
  if (!restoreFinished_ || result.nodes.isEmpty()) return;
  const std::optional<NodeInfo> selection = state();
  if (!selection) {
    if (restoredFromCache_) return;
    // The default is shown and used, not stored.
    if (const auto fallback = NodeInfo::pickDefault(result.nodes)) setNode(*fallback, result.catalog, false);
    return;
  }
  std::optional<NodeInfo> fresh = enrichNodeFromLoad(*selection, result);
  if (!fresh) {
    const std::optional<NodeInfo> fallback = NodeInfo::pickDefault(result.nodes);
    if (!fallback) return;
    if (fallback->id != selection->id) {
      setNode(*fallback, result.catalog, true);
      ref().notifier(selectedNodeNoticeProvider).show();
      return;
    }
    // The default is the unavailable line itself: nothing was switched, so no notice; the
    // list's own node replaces a stale copy as below.
    fresh = fallback;
  }
  if (sameLine(*fresh, *selection)) return;
  setNode(*fresh, result.catalog, true);
}

void SelectedNodeNotifier::setNode(const NodeInfo& node, const std::optional<NodeCatalogV2>& catalog, bool persist) {
  if (!restoreFinished_) chosenDuringRestore_ = true;
  setState(node);
  NodeSelectionLog::logNodeInfo(node, catalog);
  if (persist) platform::spawn(store(node), QStringLiteral("selected line store"));
}

QCoro::Task<void> SelectedNodeNotifier::store(NodeInfo node) {
  LocalCacheStore* cache = ref().read(localCacheStoreProvider);
  std::string text =
      writeSelectedNodeEnvelopeText(SelectedNodeCacheEntry{node.id, node}, platform::Scheduler::instance().now());
  const platform::StepError failed =
      co_await platform::attempt([&] { return cache->writeTextUtf8(cacheKey(), std::move(text)); });
  if (failed) {
    // The selection in memory stands; the previous entry stays stored.
    platform::handleError(failed, [](const std::exception& error) {
      qCWarning(lcSelectedNode) << "selection not stored:" << error.what();
    });
  }
}

const platform::NotifierProvider<SelectedNodeNotifier, std::optional<NodeInfo>> selectedNodeProvider{
    QStringLiteral("selectedNodeProvider")};

QString SelectedNodeNoticeNotifier::show() {
  const QString text = QString::fromUtf16(kReplacedText);
  setState(text);
  return text;
}

void SelectedNodeNoticeNotifier::clear() { setState(std::nullopt); }

const platform::NotifierProvider<SelectedNodeNoticeNotifier, std::optional<QString>> selectedNodeNoticeProvider{
    QStringLiteral("selectedNodeNoticeProvider")};

}  // namespace brisvale
