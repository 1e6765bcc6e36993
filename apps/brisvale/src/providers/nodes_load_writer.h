#pragma once

#include <string>

#include "models/node_info.h"
#include "platform/core/json_writer.h"
#include "platform/core/utc_time.h"
#include "services/nodes_load_result.h"

namespace brisvale {

// The stored text of "cache.nodes.v1" written straight from the models: byte for byte the
// text of the envelope of encodeNodesLoadResult, without building its tree.
std::string writeNodesLoadEnvelopeText(const NodesLoadResult& result, platform::UtcTime savedAt);

// The load-result object and one node object, as encodeNodesLoadResult and encodeNodeInfo
// build them.
void writeNodesLoadResult(platform::JsonWriter& writer, const NodesLoadResult& result);
void writeNodeInfo(platform::JsonWriter& writer, const NodeInfo& node);

}  // namespace brisvale
