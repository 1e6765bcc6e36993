#pragma once

#include <QString>

#include <optional>

#include "models/node_catalog_v2.h"
#include "models/node_info.h"

namespace brisvale {

// Developer-console traces of the line selection; no lasting effect.
class NodeSelectionLog final {
 public:
  static void logPickerSelection(const NodePickerItem& item);
  static void logNodeInfo(const NodeInfo& node, const std::optional<NodeCatalogV2>& catalog = std::nullopt);

  // The lines the hooks above print. A node without a non-empty raw "line_id" is traced as its
  // catalogue entry when the catalogue has one.
  static QString pickerSelectionLine(const NodePickerItem& item);
  static QString nodeInfoLine(const NodeInfo& node, const std::optional<NodeCatalogV2>& catalog);
};

}  // namespace brisvale
