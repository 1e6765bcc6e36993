#include "providers/nodes_load_codec.h"

#include <QLoggingCategory>

#include <exception>
#include <utility>

#include "models/json_optional.h"
#include "models/node_catalog_v2.h"
#include "platform/core/lenient.h"
#include "platform/core/simd_json.h"
#include "platform/core/simd_lenient.h"
#include "platform/core/text.h"

namespace brisvale {

namespace {

Q_LOGGING_CATEGORY(lcNodesCodec, "brisvale.providers.nodes_codec", QtWarningMsg)

using platform::Json;
using platform::jsonText;
using platform::jsonTextList;

Json encodeCandidate(const NodeCandidateV2& c) {
  Json json = Json::object();
  json["candidate_id"] = jsonText(c.candidateId);
  json["node_id"] = jsonText(c.nodeId);
  json["name"] = jsonText(c.name);
  json["country"] = jsonText(c.country);
  json["region"] = jsonText(c.region);
  json["region_name"] = jsonText(c.regionName);
  json["endpoint_label"] = jsonText(c.endpointLabel);
  json["status"] = jsonText(c.status);
  json["health"] = jsonText(c.health);
  json["label"] = jsonText(c.label);
  json["selectable"] = c.selectable;
  json["recommended"] = c.recommended;
  json["warning"] = jsonText(c.warning);
  json["health_reason"] = jsonText(c.healthReason);
  json["last_checked_at"] = jsonText(c.lastCheckedAt);
  json["last_success_at"] = jsonText(c.lastSuccessAt);
  json["failure_kind"] = jsonText(c.failureKind);
  json["success_rate_recent"] = jsonOptional(c.successRateRecent);
  json["latency_ms_recent"] = jsonOptional(c.latencyMsRecent);
  return json;
}

Json encodeLine(const NodeLineV2& line) {
  Json json = Json::object();
  json["id"] = jsonText(line.id);
  json["name"] = jsonText(line.name);
  json["country"] = jsonText(line.country);
  json["country_name"] = jsonText(line.countryName);
  json["region"] = jsonText(line.region);
  json["region_name"] = jsonText(line.regionName);
  json["tags"] = jsonTextList(line.tags);
  json["client_notice"] = jsonText(line.clientNotice);
  json["status"] = jsonText(line.status);
  json["health"] = jsonText(line.health);
  json["label"] = jsonText(line.label);
  json["recommended"] = line.recommended;
  Json candidates = Json::array();
  for (const NodeCandidateV2& c : line.candidates) candidates.push_back(encodeCandidate(c));
  json["candidates"] = std::move(candidates);
  return json;
}

Json encodeLinesResponse(const NodeLinesResponse& response) {
  Json json = Json::object();
  json["api_version"] = response.apiVersion;
  json["generated_at"] = jsonText(response.generatedAt);
  Json lines = Json::array();
  for (const NodeLineV2& line : response.lines) lines.push_back(encodeLine(line));
  json["lines"] = std::move(lines);
  return json;
}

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
  const Json* value = platform::field(json, key);
  if (value == nullptr || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
}
std::optional<bool> storedFlag(platform::SimdValue json, std::string_view key) {
  const platform::SimdField value = platform::field(json, key);
  if (!value || !value->is_bool()) return std::nullopt;
  return platform::readFlag(value);
}

// What the two readers build differently: the fields, the `raw` tree and the lines.
NodeInfo fieldsOf(const Json& json, platform::TextPool& pool) { return NodeInfo::fieldsFromJson(json, pool); }
NodeInfo fieldsOf(platform::SimdValue json, platform::TextPool& pool) { return NodeInfo::fieldsFromSimd(json, pool); }
Json treeOf(const Json& json) { return json; }
Json treeOf(platform::SimdValue json) { return platform::toJson(json); }
bool isObject(const Json& json) { return json.is_object(); }
bool isObject(platform::SimdValue json) { return json.is_object(); }
bool isObject(const Json* json) { return json != nullptr && json->is_object(); }
bool isObject(const platform::SimdField& json) { return json && json->is_object(); }
bool isArray(const Json* json) { return json != nullptr && json->is_array(); }
bool isArray(const platform::SimdField& json) { return json && json->is_array(); }
const Json& elementsOf(const Json* array) { return *array; }
simdjson::dom::array elementsOf(const platform::SimdField& array) { return platform::arrayOf(*array); }
NodeLinesResponse linesOf(const Json& json) { return NodeLinesResponse::fromJson(json); }
NodeLinesResponse linesOf(platform::SimdValue json) { return NodeLinesResponse::fromSimd(json); }

// The same reading for nlohmann and simdjson values.
template <typename Value>
NodeInfo readCachedNode(const Value& json, platform::TextPool& pool) {
  NodeInfo node = fieldsOf(json, pool);
  node.regionName = storedText(json, "regionName", pool).value_or(QString());
  node.presentationLabel = storedText(json, "presentation_label", pool);
  node.presentationHealth = storedText(json, "presentation_health", pool);
  node.presentationWarning = storedText(json, "presentation_warning", pool);
  node.presentationHealthReason = storedText(json, "presentation_health_reason", pool);
  node.presentationSelectable = storedFlag(json, "presentation_selectable");
  node.presentationRecommended = storedFlag(json, "presentation_recommended");
  node.fromNodesV2 = platform::readFlag(platform::field(json, "from_nodes_v2"));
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
    platform::TextPool pool;
    for (const auto& node : elementsOf(nodes)) {
      if (isObject(node)) result.nodes.append(readCachedNode(node, pool));
    }
  }
  result.fallbackReason = storedText(json, "fallback_reason");
}

// The catalogue rebuilt from the stored answer's lines; absent when that fails.
void addCatalog(NodesLoadResult& result) {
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
    result.v2 = linesOf(*v2);
    addCatalog(result);
  }
}

template <typename Value>
NodesLoadResult readLoadResult(const Value& json) {
  NodesLoadResult result;
  readNodesPart(json, result);
  readLinesPart(json, result);
  return result;
}

}  // namespace

Json encodeNodeInfo(const NodeInfo& node) {
  Json json = Json::object();
  json["id"] = jsonText(node.id);
  json["name"] = jsonText(node.name);
  json["country"] = jsonText(node.country);
  json["region"] = jsonText(node.region);
  json["regionName"] = jsonText(node.regionName);
  json["tags"] = jsonTextList(node.tags);
  json["client_notice"] = jsonText(node.clientNotice);
  json["endpoint_ip"] = jsonText(node.endpointIp);
  json["wg_port"] = node.wgPort;
  json["server_public_key"] = jsonText(node.serverPublicKey);
  json["is_recommended"] = jsonOptional(node.isRecommended);
  json["is_maintenance"] = jsonOptional(node.isMaintenance);
  json["presentation_label"] = jsonText(node.presentationLabel);
  json["presentation_health"] = jsonText(node.presentationHealth);
  json["presentation_warning"] = jsonText(node.presentationWarning);
  json["presentation_health_reason"] = jsonText(node.presentationHealthReason);
  json["presentation_selectable"] = jsonOptional(node.presentationSelectable);
  json["presentation_recommended"] = jsonOptional(node.presentationRecommended);
  json["from_nodes_v2"] = node.fromNodesV2;
  json["raw"] = node.raw->is_object() ? *node.raw : Json::object();
  return json;
}

NodeInfo decodeCachedNodeInfo(const Json& json) {
  platform::TextPool pool;
  return readCachedNode(json, pool);
}

Json encodeNodesLoadResult(const NodesLoadResult& result) {
  Json json = Json::object();
  json["used_v2"] = result.usedV2;
  Json nodes = Json::array();
  for (const NodeInfo& node : result.nodes) nodes.push_back(encodeNodeInfo(node));
  json["nodes"] = std::move(nodes);
  if (result.v2) json["v2"] = encodeLinesResponse(*result.v2);
  if (result.fallbackReason) json["fallback_reason"] = platform::toUtf8(*result.fallbackReason);
  return json;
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

NodesLoadResult joinNodesLoadParts(NodesLoadResult nodes, NodesLoadResult lines) {
  nodes.v2 = std::move(lines.v2);
  nodes.catalog = std::move(lines.catalog);
  return nodes;
}

}  // namespace brisvale
