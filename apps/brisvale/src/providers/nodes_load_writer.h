#pragma once

#include <string>

#include "models/node_info.h"
#include "platform/core/json_writer.h"
#include "platform/core/utc_time.h"
#include "services/nodes_load_result.h"

namespace brisvale {

// The stored text of "cache.nodes.v1", written straight from the models: the cache envelope
// (cache_envelope.h) of the load-result object, compact JSON (dumpJson's text of the same tree).
std::string writeNodesLoadEnvelopeText(const NodesLoadResult& result, platform::UtcTime savedAt);

// The load-result object: "used_v2", "nodes", then "v2" (the version-2 answer: "api_version",
// "generated_at", "lines") and "fallback_reason" when present. Node, line and entry-point
// objects hold every field in a fixed order, absent values as null, with the keys the answer
// parsers read, so a stored version-2 answer reads back through the same parsers.
void writeNodesLoadResult(platform::JsonWriter& writer, const NodesLoadResult& result);
// One node object: 20 members, "regionName" the one camelCase key, "raw" the node's raw object
// ({} when it is none); also the snapshot of the selected line.
void writeNodeInfo(platform::JsonWriter& writer, const NodeInfo& node);

}  // namespace brisvale
