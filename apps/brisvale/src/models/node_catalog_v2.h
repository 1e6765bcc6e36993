#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

#include "models/candidate_attempt.h"
#include "models/logical_line.h"
#include "models/node_info.h"
#include "models/node_line_v2.h"

namespace brisvale {

// The picker's tabs, in index order. They overlap.
enum class NodePickerTabV2 { recommended, china, international, testing, unavailable };

// One picker entry: a line, one of its entry points and the node to connect to.
struct NodePickerItem {
  LogicalLine line;
  CandidateAttempt attempt;
  NodeInfo node;

  // The entry point's warning, else its health reason, trimmed; absent when both are blank.
  std::optional<QString> statusHint() const;
  QString cardSemanticsKey() const;
  // "node-region-shanghai", "node-region-shenzhen" or "node-region-" and the region.
  QString regionSemanticsKey() const;

  bool operator==(const NodePickerItem&) const = default;
};

// Entries grouped under a key, keys in the order of their first appearance.
using NodePickerGroups = std::vector<std::pair<QString, QList<NodePickerItem>>>;

// The version-2 line list as one flat list of picker entries: line order, then entry-point order.
struct NodeCatalogV2 {
  QList<NodePickerItem> items;

  static NodeCatalogV2 fromResponse(const NodeLinesResponse& response);
  static std::optional<NodePickerItem> pickerItemForNode(const std::optional<NodeInfo>& node,
                                                         const std::optional<NodeCatalogV2>& catalog);
  static NodePickerGroups groupChinaByRegion(const QList<NodePickerItem>& items);

  // The first entry whose node id equals `nodeId`; absent for an empty id.
  std::optional<NodePickerItem> itemForNodeId(const QString& nodeId) const;
  QList<NodePickerItem> forTab(NodePickerTabV2 tab) const;

  bool operator==(const NodeCatalogV2&) const = default;
};

}  // namespace brisvale
