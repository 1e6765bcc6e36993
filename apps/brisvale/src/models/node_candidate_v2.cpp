/*
 * Reads one entry point of a line into a NodeCandidateV2 from either an nlohmann or a simdjson
 * value. All four public readers end in readCandidate, so both libraries share one set of keys and
 * defaults; they differ only in the value type and in whether the caller supplies the TextPool.
 * Ids, names and endpoint labels are read without the pool, and the other texts go through it.
 */
#include "models/node_candidate_v2.h"

#include "platform/core/lenient.h"
#include "platform/core/simd_lenient.h"
#include "platform/core/text.h"

namespace brisvale {
namespace {

using platform::Json;
using platform::SimdValue;
using platform::TextPool;

// A missing text becomes an empty string, so callers test isEmpty(); LogicalLine::fromV2 drops a
// candidate whose nodeId is empty that way.
template <typename Value>
QString text(const Value& map, std::initializer_list<std::string_view> keys) {
  return platform::readText(platform::field(map, keys)).value_or(QString());
}

// For the texts that repeat from entry point to entry point.
template <typename Value>
QString text(const Value& map, std::initializer_list<std::string_view> keys, TextPool& pool) {
  return platform::readText(platform::field(map, keys), pool).value_or(QString());
}

// Folds an empty text into nullopt, so a value that is present has at least one character. It may
// still be only spaces, which is why NodePickerItem::statusHint trims it again.
template <typename Value>
std::optional<QString> optionalText(const Value& map, std::initializer_list<std::string_view> keys, TextPool& pool) {
  auto value = platform::readText(platform::field(map, keys), pool);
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
NodeCandidateV2 readCandidate(const Value& map, TextPool& pool) {
  NodeCandidateV2 c;
  c.candidateId = text(map, {"candidate_id", "candidateId"});
  c.nodeId = text(map, {"node_id", "nodeId"});
  c.name = text(map, {"name"});
  c.country = text(map, {"country"}, pool);
  c.region = text(map, {"region"}, pool);
  c.regionName = text(map, {"region_name", "regionName"}, pool);
  c.endpointLabel = text(map, {"endpoint_label", "endpointLabel"});
  c.status = text(map, {"status"}, pool);
  c.health = text(map, {"health"}, pool);
  // The assignment above has overwritten the struct's own default with an empty text, so "unknown"
  // has to be put back.
  if (c.health.isEmpty()) c.health = QStringLiteral("unknown");
  c.label = text(map, {"label"}, pool);
  // An entry point counts as selectable unless the answer says otherwise, but is recommended only
  // when the answer says so.
  c.selectable = truth(map, "selectable", true);
  c.recommended = truth(map, "recommended", false);
  c.warning = optionalText(map, {"warning"}, pool);
  c.healthReason = optionalText(map, {"health_reason", "healthReason"}, pool);
  c.lastCheckedAt = optionalText(map, {"last_checked_at", "lastCheckedAt"}, pool);
  c.lastSuccessAt = optionalText(map, {"last_success_at", "lastSuccessAt"}, pool);
  c.failureKind = optionalText(map, {"failure_kind", "failureKind"}, pool);
  // Both measurements stay optional, which keeps "not measured" apart from a real 0.
  c.successRateRecent = platform::readDouble(platform::field(map, {"success_rate_recent", "successRateRecent"}));
  c.latencyMsRecent = platform::readDouble(platform::field(map, {"latency_ms_recent", "latencyMsRecent"}));
  return c;
}

}  // namespace

// This pool lasts for a single entry point. To share texts across a whole list, keep one pool and
// call the overload that takes it.
NodeCandidateV2 NodeCandidateV2::fromJson(const Json& map) {
  TextPool pool;
  return readCandidate(map, pool);
}

NodeCandidateV2 NodeCandidateV2::fromJson(const Json& map, TextPool& pool) { return readCandidate(map, pool); }

NodeCandidateV2 NodeCandidateV2::fromSimd(SimdValue map) {
  TextPool pool;
  return readCandidate(map, pool);
}

NodeCandidateV2 NodeCandidateV2::fromSimd(SimdValue map, TextPool& pool) { return readCandidate(map, pool); }

}  // namespace brisvale
