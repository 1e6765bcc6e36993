/*
 * Turns the stored JSON of a line list back into a NodesLoadResult, with one set of templates for
 * nlohmann and simdjson values. Small overloads such as fieldsOf, treeOf and isObject hide the
 * difference between the two libraries, so the reading rules are written once. readNodesPart and
 * readLinesPart fill separate fields of the result. The entry points run both over one result or
 * just one of them, and joinNodesLoadParts merges two half-filled results.
 */
#include "providers/nodes_load_codec.h"

#include <QLoggingCategory>

#include <exception>
#include <utility>

#include "models/node_catalog_v2.h"
#include "platform/core/lenient.h"
#include "platform/core/simd_json.h"
#include "platform/core/simd_lenient.h"

namespace brisvale {

namespace {

Q_LOGGING_CATEGORY(lcNodesCodec, "brisvale.providers.nodes_codec", QtWarningMsg)

using platform::Json;

// A stored text as written (its text form); null or missing gives absent.
template <typename Value>
std::optional<QString> storedText(const Value& json, std::string_view key) {
  return platform::readText(platform::field(json, key));
}
// The same for the texts that repeat from node to node.
template <typename Value>
std::optional<QString> storedText(const Value& json, std::string_view key, platform::TextPool& pool) {
  return platform::readText(platform::field(json, key), pool);
}
// A stored boolean; null, missing or another type gives absent.
std::optional<bool> storedFlag(const Json& json, std::string_view key) {
  // The value true gives true, but the text "true" or the number 1 gives absent, not false.
  const Json* value = platform::field(json, key);
  if (value == nullptr || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
}
std::optional<bool> storedFlag(platform::SimdValue json, std::string_view key) {
  // The type is tested first, so readFlag below meets nothing but a boolean.
  const platform::SimdField value = platform::field(json, key);
  if (!value || !value->is_bool()) return std::nullopt;
  return platform::readFlag(value);
}

// What the two readers build differently: the fields, the `raw` tree and the lines.
NodeInfo fieldsOf(const Json& json, platform::TextPool& pool) { return NodeInfo::fieldsFromJson(json, pool); }
NodeInfo fieldsOf(platform::SimdValue json, platform::TextPool& pool) { return NodeInfo::fieldsFromSimd(json, pool); }
Json treeOf(const Json& json) { return json; }
// Builds a tree that owns its data, so NodeInfo::raw stays valid after the simdjson document is
// released.
Json treeOf(platform::SimdValue json) { return platform::toJson(json); }
bool isObject(const Json& json) { return json.is_object(); }
bool isObject(platform::SimdValue json) { return json.is_object(); }
bool isObject(const Json* json) { return json != nullptr && json->is_object(); }
bool isObject(const platform::SimdField& json) { return json && json->is_object(); }
bool isArray(const Json* json) { return json != nullptr && json->is_array(); }
bool isArray(const platform::SimdField& json) { return json && json->is_array(); }
// Dereferences without a test; call it only after isArray has returned true for the same value.
const Json& elementsOf(const Json* array) { return *array; }
simdjson::dom::array elementsOf(const platform::SimdField& array) { return platform::arrayOf(*array); }
NodeLinesResponse linesOf(const Json& json) { return NodeLinesResponse::fromJson(json); }
NodeLinesResponse linesOf(platform::SimdValue json) { return NodeLinesResponse::fromSimd(json); }

// The same reading for nlohmann and simdjson values.
template <typename Value>
NodeInfo readCachedNode(const Value& json, platform::TextPool& pool) {
  // This has to come first: it assigns the whole node and would wipe the cache-only fields set
  // below.
  NodeInfo node = fieldsOf(json, pool);
  // A missing regionName becomes an empty text, while the presentation texts below pass the absent
  // value on.
  node.regionName = storedText(json, "regionName", pool).value_or(QString());
  node.presentationLabel = storedText(json, "presentation_label", pool);
  node.presentationHealth = storedText(json, "presentation_health", pool);
  node.presentationWarning = storedText(json, "presentation_warning", pool);
  node.presentationHealthReason = storedText(json, "presentation_health_reason", pool);
  node.presentationSelectable = storedFlag(json, "presentation_selectable");
  node.presentationRecommended = storedFlag(json, "presentation_recommended");
  // Goes through readFlag rather than storedFlag, so a value of the wrong type is not quietly
  // turned into absent here.
  node.fromNodesV2 = platform::readFlag(platform::field(json, "from_nodes_v2"));
  // A stored "raw" object wins; otherwise the node's own object serves as the tree. So
  // {"a":1,"raw":{"b":2}} gives {"b":2}, and {"a":1} gives {"a":1}.
  const auto raw = platform::field(json, "raw");
  if (isObject(raw)) {
    node.raw = treeOf(*raw);
  } else if (isObject(json)) {
    node.raw = treeOf(json);
  }
  return node;
}

// Everything but the lines: the flags, the nodes and the fallback reason.
template <typename Value>
void readNodesPart(const Value& json, NodesLoadResult& result) {
  result.usedV2 = platform::readFlag(platform::field(json, "used_v2"));
  if (const auto nodes = platform::field(json, "nodes"); isArray(nodes)) {
    // One pool serves the whole list, so texts that recur in different nodes can be shared.
    platform::TextPool pool;
    for (const auto& node : elementsOf(nodes)) {
      // Elements that are not objects are skipped and the order is kept: an object, null and
      // another object give two nodes.
      if (isObject(node)) result.nodes.append(readCachedNode(node, pool));
    }
  }
  result.fallbackReason = storedText(json, "fallback_reason");
}

// The catalogue rebuilt from the stored answer's lines; absent when that fails.
void addCatalog(NodesLoadResult& result) {
  // result.v2 must be set before the call. When the rebuild throws, v2 stays and only the
  // catalogue is absent, so the stored lines are not lost with it.
  try {
    result.catalog = NodeCatalogV2::fromResponse(*result.v2);
  } catch (const std::exception& error) {
    qCWarning(lcNodesCodec) << "stored line list without catalogue:" << error.what();
  }
}

// The stored answer's lines and their catalogue.
template <typename Value>
void readLinesPart(const Value& json, NodesLoadResult& result) {
  if (const auto v2 = platform::field(json, "v2"); isObject(v2)) {
    // Outside the try block of addCatalog: a throw from linesOf fails the whole decode.
    result.v2 = linesOf(*v2);
    addCatalog(result);
  }
}

// Neither part reads what the other wrote, which is why the split decoders can run them on
// separate workers.
template <typename Value>
NodesLoadResult readLoadResult(const Value& json) {
  NodesLoadResult result;
  readNodesPart(json, result);
  readLinesPart(json, result);
  return result;
}

}  // namespace

NodeInfo decodeCachedNodeInfo(const Json& json) {
  platform::TextPool pool;
  return readCachedNode(json, pool);
}

NodesLoadResult decodeNodesLoadResult(const Json& json) { return readLoadResult(json); }

NodesLoadResult decodeNodesLoadResultSimd(platform::SimdValue json) { return readLoadResult(json); }

NodesLoadResult decodeNodesLoadNodesSimd(platform::SimdValue json) {
  NodesLoadResult result;
  readNodesPart(json, result);
  return result;
}

NodesLoadResult decodeNodesLoadLinesSimd(platform::SimdValue json) {
  NodesLoadResult result;
  readLinesPart(json, result);
  return result;
}

// The nodes half is the base and keeps its flags, nodes and fallback reason. A field added to
// readLinesPart must also be moved here, or the split read would drop it while the single read
// kept it.
NodesLoadResult joinNodesLoadParts(NodesLoadResult nodes, NodesLoadResult lines) {
  nodes.v2 = std::move(lines.v2);
  nodes.catalog = std::move(lines.catalog);
  return nodes;
}

}  // namespace brisvale
