#pragma once

#include "models/node_info.h"
#include "platform/core/json.h"
#include "platform/core/simd_value.h"
#include "services/nodes_load_result.h"

namespace brisvale {

// The stored form of a line-list load ("cache.nodes.v1"): "used_v2", "nodes", then "v2" and
// "fallback_reason" when present. Node, line and entry-point objects hold every field, absent
// values as null, and use the keys the answer parsers read, so a stored version-2 answer reads
// back through the same parsers.
platform::Json encodeNodesLoadResult(const NodesLoadResult& result);
// The reverse; the catalogue is rebuilt from the stored answer (absent when that fails). Throws
// when a stored node has a flag of the wrong type (the entry then reads as no cache).
NodesLoadResult decodeNodesLoadResult(const platform::Json& json);
// The same from a value read by simdjson (platform/core/simd_json.h), with the same result.
NodesLoadResult decodeNodesLoadResultSimd(platform::SimdValue json);
// The same in two parts that two workers read side by side: everything but the lines, and the
// lines with their catalogue. joinNodesLoadParts(nodes, lines) is decodeNodesLoadResultSimd's
// value; where that throws, one of the parts throws.
NodesLoadResult decodeNodesLoadNodesSimd(platform::SimdValue json);
NodesLoadResult decodeNodesLoadLinesSimd(platform::SimdValue json);
NodesLoadResult joinNodesLoadParts(NodesLoadResult nodes, NodesLoadResult lines);

// The stored form of one node (20 members, "regionName" the one camelCase key); also the
// snapshot of the selected line.
platform::Json encodeNodeInfo(const NodeInfo& node);
// The node a stored object holds: NodeInfo::fromJson, then the fields only the cache holds. A
// node read back equals the node written.
NodeInfo decodeCachedNodeInfo(const platform::Json& json);

}  // namespace brisvale
