#include "providers/nodes_load_codec.h"

#include <QLoggingCategory>

#include "models/json_optional.h"
#include "models/node_catalog_v2.h"
#include "platform/core/lenient.h"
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
std::optional<QString> storedText(const Json& json, std::string_view key) {
  return platform::readText(platform::field(json, key));
}
// A stored boolean; null, missing or another type gives absent.
std::optional<bool> storedFlag(const Json& json, std::string_view key) {
  const Json* value = platform::field(json, key);
  if (value == nullptr || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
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
  json["raw"] = node.raw.is_object() ? node.raw : Json::object();
  return json;
}

NodeInfo decodeCachedNodeInfo(const Json& json) {
  NodeInfo node = NodeInfo::fieldsFromJson(json);
  node.regionName = storedText(json, "regionName").value_or(QString());
  node.presentationLabel = storedText(json, "presentation_label");
  node.presentationHealth = storedText(json, "presentation_health");
  node.presentationWarning = storedText(json, "presentation_warning");
  node.presentationHealthReason = storedText(json, "presentation_health_reason");
  node.presentationSelectable = storedFlag(json, "presentation_selectable");
  node.presentationRecommended = storedFlag(json, "presentation_recommended");
  node.fromNodesV2 = platform::readFlag(platform::field(json, "from_nodes_v2"));
  const Json* raw = platform::field(json, "raw");
  if (raw != nullptr && raw->is_object()) {
    node.raw = *raw;
  } else if (json.is_object()) {
    node.raw = json;
  }
  return node;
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

NodesLoadResult decodeNodesLoadResult(const Json& json) {
  NodesLoadResult result;
  result.usedV2 = platform::readFlag(platform::field(json, "used_v2"));
  if (const Json* nodes = platform::field(json, "nodes"); nodes != nullptr && nodes->is_array()) {
    for (const Json& node : *nodes) {
      if (node.is_object()) result.nodes.append(decodeCachedNodeInfo(node));
    }
  }
  if (const Json* v2 = platform::field(json, "v2"); v2 != nullptr && v2->is_object()) {
    result.v2 = NodeLinesResponse::fromJson(*v2);
    try {
      result.catalog = NodeCatalogV2::fromResponse(*result.v2);
    } catch (const std::exception& error) {
      qCWarning(lcNodesCodec) << "stored line list without catalogue:" << error.what();
    }
  }
  result.fallbackReason = storedText(json, "fallback_reason");
  return result;
}

}  // namespace brisvale
