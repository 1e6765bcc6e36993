#include "providers/nodes_load_writer.h"

#include "services/cache/cache_envelope.h"

namespace brisvale {

namespace {

using platform::JsonWriter;

void writeCandidate(JsonWriter& w, const NodeCandidateV2& c) {
  w.beginObject();
  w.key("candidate_id");
  w.text(c.candidateId);
  w.key("node_id");
  w.text(c.nodeId);
  w.key("name");
  w.text(c.name);
  w.key("country");
  w.text(c.country);
  w.key("region");
  w.text(c.region);
  w.key("region_name");
  w.text(c.regionName);
  w.key("endpoint_label");
  w.text(c.endpointLabel);
  w.key("status");
  w.text(c.status);
  w.key("health");
  w.text(c.health);
  w.key("label");
  w.text(c.label);
  w.key("selectable");
  w.boolean(c.selectable);
  w.key("recommended");
  w.boolean(c.recommended);
  w.key("warning");
  w.text(c.warning);
  w.key("health_reason");
  w.text(c.healthReason);
  w.key("last_checked_at");
  w.text(c.lastCheckedAt);
  w.key("last_success_at");
  w.text(c.lastSuccessAt);
  w.key("failure_kind");
  w.text(c.failureKind);
  w.key("success_rate_recent");
  w.number(c.successRateRecent);
  w.key("latency_ms_recent");
  w.number(c.latencyMsRecent);
  w.endObject();
}

void writeLine(JsonWriter& w, const NodeLineV2& line) {
  w.beginObject();
  w.key("id");
  w.text(line.id);
  w.key("name");
  w.text(line.name);
  w.key("country");
  w.text(line.country);
  w.key("country_name");
  w.text(line.countryName);
  w.key("region");
  w.text(line.region);
  w.key("region_name");
  w.text(line.regionName);
  w.key("tags");
  w.texts(line.tags);
  w.key("client_notice");
  w.text(line.clientNotice);
  w.key("status");
  w.text(line.status);
  w.key("health");
  w.text(line.health);
  w.key("label");
  w.text(line.label);
  w.key("recommended");
  w.boolean(line.recommended);
  w.key("candidates");
  w.beginArray();
  for (const NodeCandidateV2& c : line.candidates) writeCandidate(w, c);
  w.endArray();
  w.endObject();
}

void writeLinesResponse(JsonWriter& w, const NodeLinesResponse& response) {
  w.beginObject();
  w.key("api_version");
  w.integer(response.apiVersion);
  w.key("generated_at");
  w.text(response.generatedAt);
  w.key("lines");
  w.beginArray();
  for (const NodeLineV2& line : response.lines) writeLine(w, line);
  w.endArray();
  w.endObject();
}

// Room for the text of a list this long, so the buffer grows once.
std::size_t expectedBytes(const NodesLoadResult& result) {
  constexpr std::size_t kPerNode = 3500;
  return static_cast<std::size_t>(result.nodes.size()) * kPerNode;
}

}  // namespace

void writeNodeInfo(JsonWriter& w, const NodeInfo& node) {
  w.beginObject();
  w.key("id");
  w.text(node.id);
  w.key("name");
  w.text(node.name);
  w.key("country");
  w.text(node.country);
  w.key("region");
  w.text(node.region);
  w.key("regionName");
  w.text(node.regionName);
  w.key("tags");
  w.texts(node.tags);
  w.key("client_notice");
  w.text(node.clientNotice);
  w.key("endpoint_ip");
  w.text(node.endpointIp);
  w.key("wg_port");
  w.integer(node.wgPort);
  w.key("server_public_key");
  w.text(node.serverPublicKey);
  w.key("is_recommended");
  w.boolean(node.isRecommended);
  w.key("is_maintenance");
  w.boolean(node.isMaintenance);
  w.key("presentation_label");
  w.text(node.presentationLabel);
  w.key("presentation_health");
  w.text(node.presentationHealth);
  w.key("presentation_warning");
  w.text(node.presentationWarning);
  w.key("presentation_health_reason");
  w.text(node.presentationHealthReason);
  w.key("presentation_selectable");
  w.boolean(node.presentationSelectable);
  w.key("presentation_recommended");
  w.boolean(node.presentationRecommended);
  w.key("from_nodes_v2");
  w.boolean(node.fromNodesV2);
  w.key("raw");
  if (node.raw.type() == platform::Json::value_t::object) {
    node.raw.write(w);
  } else {
    w.beginObject();
    w.endObject();
  }
  w.endObject();
}

void writeNodesLoadResult(JsonWriter& w, const NodesLoadResult& result) {
  w.beginObject();
  w.key("used_v2");
  w.boolean(result.usedV2);
  w.key("nodes");
  w.beginArray();
  for (const NodeInfo& node : result.nodes) writeNodeInfo(w, node);
  w.endArray();
  if (result.v2) {
    w.key("v2");
    writeLinesResponse(w, *result.v2);
  }
  if (result.fallbackReason) {
    w.key("fallback_reason");
    w.text(*result.fallbackReason);
  }
  w.endObject();
}

std::string writeNodesLoadEnvelopeText(const NodesLoadResult& result, platform::UtcTime savedAt) {
  return writeEnvelopeText(
      savedAt, [&result](JsonWriter& w) { writeNodesLoadResult(w, result); }, expectedBytes(result));
}

}  // namespace brisvale
