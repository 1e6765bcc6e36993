#pragma once

#include <QString>

#include <optional>

#include "l10n/app_localizations.h"
#include "models/node_catalog_v2.h"
#include "models/node_info.h"

namespace brisvale {

// The title and subtitle of the home screen's current-line card. `item` is the node's entry
// in the catalogue (NodeCatalogV2::pickerItemForNode), none when it has none.
//
// Title: "选择线路" / "Choose a line" without a node; with an entry, its country (mainland China
// as "中国大陆" / "Mainland China") and " · " its city or region when there is one; without an
// entry, the node's name, or its country's name when the name is empty, is that country name
// or contains the node's id.
QString localizedNodeCardTitle(const AppLocalizations& l10n, const std::optional<NodeInfo>& node,
                               const std::optional<NodePickerItem>& item);
// Subtitle: "点击选择要使用的线路" / "Tap to pick a line" without a node (or when nothing is
// known of it); with an entry, country · region · node id; without, country · region.
QString localizedNodeCardSubtitle(const AppLocalizations& l10n, const std::optional<NodeInfo>& node,
                                  const std::optional<NodePickerItem>& item);
// "推荐" or "recommended" (trimmed, any case) as "推荐" / "Recommended"; anything else unchanged.
QString localizedPresentationLabel(const AppLocalizations& l10n, const QString& label);

}  // namespace brisvale
