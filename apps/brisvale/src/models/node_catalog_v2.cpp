/*
 * Flattens the version-2 line list into picker entries and answers questions about them: which
 * belong to a tab, how they group by region, and which one holds a given node. fromResponse pairs
 * each candidate that has a node id with the attempt LogicalLine::fromV2 made from it. Each entry
 * holds its own line, attempt and node, so it can be used apart from the catalogue. Lookups, tabs
 * and groups walk the entries in order and keep that order.
 */
#include "models/node_catalog_v2.h"

#include "platform/core/text.h"

namespace brisvale {
namespace {

bool inTab(const CandidateAttempt& a, NodePickerTabV2 tab) {
  switch (tab) {
    case NodePickerTabV2::recommended:
      return a.recommended && a.selectable;
    case NodePickerTabV2::china:
      return a.country == u"CN";
    case NodePickerTabV2::international:
      // The exact complement of the china tab, so an entry point with an empty country appears
      // here.
      return a.country != u"CN";
    case NodePickerTabV2::testing:
      return a.isTestingTab();
    case NodePickerTabV2::unavailable:
      return a.isMaintenanceTab();
  }
  return false;
}

}  // namespace

std::optional<QString> NodePickerItem::statusHint() const {
  if (attempt.warning) {
    const QString warning = platform::trimWs(*attempt.warning);
    if (!warning.isEmpty()) return warning;
  }
  if (attempt.healthReason) {
    const QString reason = platform::trimWs(*attempt.healthReason);
    if (!reason.isEmpty()) return reason;
  }
  return std::nullopt;
}

QString NodePickerItem::cardSemanticsKey() const { return QStringLiteral("node-card-") + attempt.nodeId; }

QString NodePickerItem::regionSemanticsKey() const {
  QString region = attempt.region;
  // A blank region on the attempt falls back to the line's. If both are blank, the key ends up as
  // the bare "node-region-" prefix.
  if (platform::isBlank(region)) region = line.region;
  region = platform::trimWs(region);
  const QString normalised = region.toLower().replace(u' ', u'-');
  // Matches part of the text, so "cn-shanghai-2" and a Chinese name containing the city share one
  // key and therefore one group. Other regions keep their own text: " Hong Kong " gives
  // "node-region-hong-kong".
  if (normalised.contains(u"shanghai") || region.contains(u"上海")) return QStringLiteral("node-region-shanghai");
  if (normalised.contains(u"shenzhen") || region.contains(u"深圳")) return QStringLiteral("node-region-shenzhen");
  return QStringLiteral("node-region-") + normalised;
}

NodeCatalogV2 NodeCatalogV2::fromResponse(const NodeLinesResponse& response) {
  NodeCatalogV2 catalog;
  // Counts every candidate, also those skipped below, so the reservation is an upper bound and the
  // list need not grow while it is filled.
  qsizetype count = 0;
  for (const NodeLineV2& answered : response.lines) count += answered.candidates.size();
  catalog.items.reserve(count);
  for (const NodeLineV2& answered : response.lines) {
    const LogicalLine line = LogicalLine::fromV2(answered);
    // The line's attempts are its candidates with a node id, in the same order.
    qsizetype next = 0;
    for (const NodeCandidateV2& candidate : answered.candidates) {
      // Must skip exactly what LogicalLine::fromV2 skips, or next points at the wrong attempt.
      // With node ids "a", "" and "b" the line has two attempts, and "b" takes index 1 although it
      // is the third candidate.
      if (candidate.nodeId.isEmpty()) continue;
      const CandidateAttempt& attempt = line.attempts[next++];
      catalog.items.emplaceBack(
          NodePickerItem{line, attempt, NodeInfo::fromV2Candidate(candidate, attempt, answered, line.id)});
    }
  }
  return catalog;
}

std::optional<NodePickerItem> NodeCatalogV2::itemForNodeId(const QString& nodeId) const {
  if (nodeId.isEmpty()) return std::nullopt;
  for (const NodePickerItem& item : items) {
    if (item.attempt.nodeId == nodeId) return item;
  }
  return std::nullopt;
}

std::optional<NodePickerItem> NodeCatalogV2::pickerItemForNode(const std::optional<NodeInfo>& node,
                                                               const std::optional<NodeCatalogV2>& catalog) {
  if (!node || !catalog) return std::nullopt;
  return catalog->itemForNodeId(node->id);
}

QList<NodePickerItem> NodeCatalogV2::forTab(NodePickerTabV2 tab) const {
  QList<NodePickerItem> result;
  for (const NodePickerItem& item : items) {
    if (inTab(item.attempt, tab)) result.append(item);
  }
  return result;
}

// Groups whatever list it is given; choosing the entries of the china tab is up to the caller.
// Shanghai, Shenzhen, Shanghai gives two groups, Shanghai first with two entries.
NodePickerGroups NodeCatalogV2::groupChinaByRegion(const QList<NodePickerItem>& items) {
  NodePickerGroups groups;
  for (const NodePickerItem& item : items) {
    const QString key = item.regionSemanticsKey();
    // A linear search over a vector, because a sorted or hashed map would lose the order in which
    // the regions first appear.
    auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == key; });
    if (it == groups.end()) {
      groups.emplace_back(key, QList<NodePickerItem>{item});
    } else {
      it->second.append(item);
    }
  }
  return groups;
}

}  // namespace brisvale
