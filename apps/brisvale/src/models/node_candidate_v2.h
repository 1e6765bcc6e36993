#pragma once

#include <QString>

#include <optional>

#include "platform/core/json.h"
#include "platform/core/simd_value.h"
#include "platform/core/text_pool.h"

namespace brisvale {

// One entry point of a line as the version-2 line list gives it.
struct NodeCandidateV2 {
  QString candidateId;
  QString nodeId;
  QString name;
  QString country;
  QString region;
  QString regionName;
  QString endpointLabel;
  QString status;
  QString health = QStringLiteral("unknown");
  QString label;
  bool selectable = true;
  bool recommended = false;
  std::optional<QString> warning;
  std::optional<QString> healthReason;
  std::optional<QString> lastCheckedAt;
  std::optional<QString> lastSuccessAt;
  std::optional<QString> failureKind;
  std::optional<double> successRateRecent;
  std::optional<double> latencyMsRecent;

  // Never fails: every malformed value becomes its default.
  static NodeCandidateV2 fromJson(const platform::Json& map);
  // The same for a value read by simdjson (platform/core/simd_json.h).
  static NodeCandidateV2 fromSimd(platform::SimdValue map);
  // The same, the texts that repeat across a list's entry points shared through `pool`.
  static NodeCandidateV2 fromJson(const platform::Json& map, platform::TextPool& pool);
  static NodeCandidateV2 fromSimd(platform::SimdValue map, platform::TextPool& pool);

  bool operator==(const NodeCandidateV2&) const = default;
};

}  // namespace brisvale
