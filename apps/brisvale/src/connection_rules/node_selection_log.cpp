/*
 * Traces which line, candidate, node and endpoint were selected, with the same keys for a picker
 * choice and for a bare node. When a bare node's raw data names no line, the catalog's record is
 * preferred; otherwise the text is pieced together from the node. The line builders only return
 * text, and the log calls print it.
 */
#include "connection_rules/node_selection_log.h"

#include <QLoggingCategory>

#include "platform/core/lenient.h"

namespace brisvale {

namespace {

// The engine's fallback category: the selection is traced beside the connect queue.
Q_LOGGING_CATEGORY(lcSelection, "brisvale.connection_rules.fallback", QtInfoMsg)

}  // namespace

void NodeSelectionLog::logPickerSelection(const NodePickerItem& item) {
  qCDebug(lcSelection).noquote() << pickerSelectionLine(item);
}

void NodeSelectionLog::logNodeInfo(const NodeInfo& node, const std::optional<NodeCatalogV2>& catalog) {
  qCDebug(lcSelection).noquote() << nodeInfoLine(node, catalog);
}

QString NodeSelectionLog::pickerSelectionLine(const NodePickerItem& item) {
  return QStringLiteral("selected_line_id=") + item.line.id + QStringLiteral(" selected_candidate_id=") +
         item.attempt.candidateId + QStringLiteral(" selected_node_id=") + item.attempt.nodeId +
         QStringLiteral(" selected_endpoint=") + item.attempt.endpointDisplay();
}

QString NodeSelectionLog::nodeInfoLine(const NodeInfo& node, const std::optional<NodeCatalogV2>& catalog) {
  const QString lineId = platform::readText(platform::field(*node.raw, "line_id")).value_or(QString());
  // An absent and an empty line_id count alike. If there is no catalog or it has no item for the
  // node, the text is still built, with selected_line_id left empty.
  if (lineId.isEmpty() && catalog) {
    if (const auto item = catalog->itemForNodeId(node.id)) return pickerSelectionLine(*item);
  }
  QString endpoint;
  // The host comes first: "h" with port 443 gives "h:443". Without a host the raw endpoint_label
  // is used, and without that the node id.
  if (const auto host = node.endpointHost()) {
    endpoint = *host + u':' + QString::number(node.endpointPort());
  } else {
    endpoint = platform::readText(platform::field(*node.raw, "endpoint_label")).value_or(node.id);
  }
  const QString candidateId = platform::readText(platform::field(*node.raw, "candidate_id")).value_or(QString());
  return QStringLiteral("selected_line_id=") + lineId + QStringLiteral(" selected_candidate_id=") + candidateId +
         QStringLiteral(" selected_node_id=") + node.id + QStringLiteral(" selected_endpoint=") + endpoint;
}

}  // namespace brisvale
