#pragma once

#include <optional>

#include "models/node_catalog_v2.h"
#include "models/node_info.h"
#include "models/route_purpose.h"
#include "utils/client_network_region.h"

namespace brisvale {

// A picker entry of the test tab: status "testing", or label "测试" or "连接异常".
bool isTestingNodeItem(const NodePickerItem& item);
// isTestingNodeItem, or status "testing".
bool isTestingCandidate(const NodePickerItem& item);
// A node whose line ends in mainland China: country "CN" (trimmed, any case), a domestic-only
// tag, or a raw "country" whose text form is "CN".
bool isChinaMainlandNode(const NodeInfo& node);

// The purpose of connecting to `node` from `region`; `item` is the node's picker entry, absent
// when no catalogue is loaded or the node is not in it. Pure; `region` is an argument (not the
// build's setting) so callers and tests choose it.
RoutePurpose resolveRoutePurpose(const std::optional<NodePickerItem>& item, ClientNetworkRegion region,
                                 const NodeInfo& node);

}  // namespace brisvale
