#include "models/node_info.h"

#include "models/endpoint_label.h"
#include "platform/core/lenient.h"
#include "platform/core/text.h"

namespace brisvale {
namespace {

using platform::Json;

QString text(const Json& map, std::initializer_list<std::string_view> keys) {
  return platform::readText(platform::field(map, keys)).value_or(QString());
}

int readPort(const Json* value) {
  const auto port = platform::readInt(value);
  if (!port || *port < std::numeric_limits<int>::min() || *port > std::numeric_limits<int>::max()) {
    return NodeInfo::kDefaultWgPort;
  }
  return static_cast<int>(*port);
}

}  // namespace

NodeInfo NodeInfo::fromJson(const Json& json) {
  NodeInfo node;
  node.id = text(json, {"id", "node_id"});
  node.name = text(json, {"name"});
  node.country = text(json, {"country"});
  node.region = text(json, {"region"});
  node.tags = platform::readTags(platform::field(json, "tags"));
  node.clientNotice = text(json, {"client_notice", "clientNotice"});
  node.endpointIp = text(json, {"endpoint_ip", "endpointIp"});
  node.wgPort = readPort(platform::field(json, {"wg_port", "wgPort"}));
  node.serverPublicKey = text(json, {"wg_server_public_key", "server_public_key", "wgServerPublicKey"});
  node.isRecommended =
      platform::readStrictBool(platform::field(json, {"is_recommended", "isRecommended"}), "is_recommended");
  node.isMaintenance =
      platform::readStrictBool(platform::field(json, {"is_maintenance", "isMaintenance"}), "is_maintenance");
  node.raw = json.is_object() ? json : Json::object();
  return node;
}

QList<NodeInfo> NodeInfo::listFrom(const Json& value) {
  QList<NodeInfo> nodes;
  for (const Json& element : platform::readObjectListStrict(value, "nodes")) {
    nodes.append(fromJson(element));
  }
  return nodes;
}

NodeInfo NodeInfo::fromV2Candidate(const NodeCandidateV2& candidate, const NodeLineV2& line, const QString& lineId) {
  NodeInfo node;
  node.id = candidate.nodeId;
  node.name = candidate.name;
  node.country = candidate.country;
  node.region = candidate.region.isEmpty() ? line.region : candidate.region;
  node.regionName = candidate.regionName.isEmpty() ? line.regionName : candidate.regionName;
  node.tags = line.tags;
  node.clientNotice = line.clientNotice;
  node.endpointIp = endpointLabelHost(candidate.endpointLabel).value_or(QString());
  node.wgPort = endpointLabelPort(candidate.endpointLabel).value_or(kDefaultWgPort);
  node.presentationLabel = candidate.label;
  node.presentationHealth = candidate.health;
  node.presentationWarning = candidate.warning;
  node.presentationHealthReason = candidate.healthReason;
  node.presentationSelectable = candidate.selectable;
  node.presentationRecommended = candidate.recommended;
  node.fromNodesV2 = true;
  node.raw = Json::object();
  node.raw["node_id"] = platform::toUtf8(candidate.nodeId);
  node.raw["candidate_id"] = platform::toUtf8(candidate.candidateId);
  node.raw["line_id"] = platform::toUtf8(lineId);
  node.raw["endpoint_label"] = platform::toUtf8(candidate.endpointLabel);
  return node;
}

std::optional<NodeInfo> NodeInfo::pickDefault(const QList<NodeInfo>& nodes) {
  if (nodes.isEmpty()) return std::nullopt;
  QList<NodeInfo> pool;
  for (const NodeInfo& node : nodes) {
    if (!node.isDomesticOnly()) pool.append(node);
  }
  if (pool.isEmpty()) pool = nodes;

  QList<NodeInfo> recommended;
  for (const NodeInfo& node : pool) {
    if (node.presentationRecommended.value_or(false) && node.presentationSelectable.value_or(true)) {
      recommended.append(node);
    }
  }
  const QList<NodeInfo>& choice = recommended.isEmpty() ? pool : recommended;
  for (const NodeInfo& node : choice) {
    if (node.id == u"hk-01") return node;
  }
  return choice.first();
}

std::optional<QString> NodeInfo::presentationEndpointLabel() const {
  const Json* label = platform::field(raw, "endpoint_label");
  if (!label) return std::nullopt;
  const QString trimmed = platform::trimWs(platform::textForm(*label));
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

std::optional<QString> NodeInfo::endpointHost() const {
  const QString ip = platform::trimWs(endpointIp);
  if (!ip.isEmpty()) return ip;
  if (const auto label = presentationEndpointLabel()) return endpointLabelHost(*label);
  return std::nullopt;
}

int NodeInfo::endpointPort() const {
  if (platform::isBlank(endpointIp)) {
    if (const auto label = presentationEndpointLabel()) {
      if (const auto port = endpointLabelPort(*label)) return *port;
    }
  }
  return wgPort;
}

bool NodeInfo::isDomesticOnly() const {
  for (const QString& tag : tags) {
    const QString t = platform::trimWs(tag).toLower();
    if (t == u"domestic" || t == u"china-mainland") return true;
  }
  return false;
}

QString NodeInfo::lineGroup() const {
  return isDomesticOnly() ? QStringLiteral("domestic") : QStringLiteral("international");
}

}  // namespace brisvale
