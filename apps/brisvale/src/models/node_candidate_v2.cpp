#include "models/node_candidate_v2.h"

#include "platform/core/lenient.h"
#include "platform/core/simd_lenient.h"
#include "platform/core/text.h"

namespace brisvale {
namespace {

using platform::Json;
using platform::SimdValue;

template <typename Value>
QString text(const Value& map, std::initializer_list<std::string_view> keys) {
  return platform::readText(platform::field(map, keys)).value_or(QString());
}

template <typename Value>
std::optional<QString> optionalText(const Value& map, std::initializer_list<std::string_view> keys) {
  auto value = platform::readText(platform::field(map, keys));
  if (value && value->isEmpty()) return std::nullopt;
  return value;
}

// Lower-cased but not trimmed: " 0 " is neither true nor false.
template <typename Value>
bool truth(const Value& map, std::string_view key, bool fallback) {
  return platform::readBool(platform::field(map, key), platform::BoolText::exact).value_or(fallback);
}

// The same reading for nlohmann and simdjson values.
template <typename Value>
NodeCandidateV2 readCandidate(const Value& map) {
  NodeCandidateV2 c;
  c.candidateId = text(map, {"candidate_id", "candidateId"});
  c.nodeId = text(map, {"node_id", "nodeId"});
  c.name = text(map, {"name"});
  c.country = text(map, {"country"});
  c.region = text(map, {"region"});
  c.regionName = text(map, {"region_name", "regionName"});
  c.endpointLabel = text(map, {"endpoint_label", "endpointLabel"});
  c.status = text(map, {"status"});
  c.health = text(map, {"health"});
  if (c.health.isEmpty()) c.health = QStringLiteral("unknown");
  c.label = text(map, {"label"});
  c.selectable = truth(map, "selectable", true);
  c.recommended = truth(map, "recommended", false);
  c.warning = optionalText(map, {"warning"});
  c.healthReason = optionalText(map, {"health_reason", "healthReason"});
  c.lastCheckedAt = optionalText(map, {"last_checked_at", "lastCheckedAt"});
  c.lastSuccessAt = optionalText(map, {"last_success_at", "lastSuccessAt"});
  c.failureKind = optionalText(map, {"failure_kind", "failureKind"});
  c.successRateRecent = platform::readDouble(platform::field(map, {"success_rate_recent", "successRateRecent"}));
  c.latencyMsRecent = platform::readDouble(platform::field(map, {"latency_ms_recent", "latencyMsRecent"}));
  return c;
}

}  // namespace

NodeCandidateV2 NodeCandidateV2::fromJson(const Json& map) { return readCandidate(map); }

NodeCandidateV2 NodeCandidateV2::fromSimd(SimdValue map) { return readCandidate(map); }

}  // namespace brisvale
