#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "models/node_catalog_v2.h"
#include "models/node_info.h"
#include "models/node_line_v2.h"

namespace brisvale {

// The line list as loaded: the version-2 answer with its catalogue, or the legacy list after a
// failed version-2 load.
struct NodesLoadResult {
  bool usedV2 = false;
  // With version 2, the node of every catalogue entry in catalogue order; else the legacy list.
  QList<NodeInfo> nodes;
  std::optional<NodeLinesResponse> v2;
  std::optional<NodeCatalogV2> catalog;
  // The text form of the version-2 failure that caused the fallback.
  std::optional<QString> fallbackReason;

  bool operator==(const NodesLoadResult&) const = default;
};

}  // namespace brisvale
