#pragma once

#include "models/node_info.h"
#include "platform/core/json.h"
#include "platform/core/simd_value.h"
#include "services/nodes_load_result.h"

namespace brisvale {

// The reader of a stored line-list load ("cache.nodes.v1", written by nodes_load_writer.h); the
// catalogue is rebuilt from the stored answer (absent when that fails). Throws when a stored node
// has a flag of the wrong type (the entry then reads as no cache).
NodesLoadResult decodeNodesLoadResult(const platform::Json& json);
// The same from a value read by simdjson (platform/core/simd_json.h), with the same result.
NodesLoadResult decodeNodesLoadResultSimd(platform::SimdValue json);
// The same in two parts that two workers read side by side: everything but the lines, and the
// lines with their catalogue. joinNodesLoadParts(nodes, lines) is decodeNodesLoadResultSimd's
// value; where that throws, one of the parts throws.
NodesLoadResult decodeNodesLoadNodesSimd(platform::SimdValue json);
NodesLoadResult decodeNodesLoadLinesSimd(platform::SimdValue json);
NodesLoadResult joinNodesLoadParts(NodesLoadResult nodes, NodesLoadResult lines);

// The node a stored object holds (writeNodeInfo's; also the selected line's snapshot):
// NodeInfo::fromJson, then the fields only the cache holds. A node read back equals the node
// written.
NodeInfo decodeCachedNodeInfo(const platform::Json& json);

}  // namespace brisvale
