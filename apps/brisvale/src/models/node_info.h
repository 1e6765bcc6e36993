#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "models/candidate_attempt.h"
#include "models/node_candidate_v2.h"
#include "models/node_line_v2.h"
#include "platform/core/json.h"
#include "platform/core/shared_json.h"
#include "platform/core/simd_value.h"
#include "platform/core/text_pool.h"

namespace brisvale {

// One connectable node, read from the legacy line list, a version-2 entry point or the cache.
struct NodeInfo {
  static constexpr int kDefaultWgPort = 51820;

  QString id;
  QString name;
  QString country;
  QString region;
  QString regionName;
  QStringList tags;
  QString clientNotice;
  QString endpointIp;
  int wgPort = kDefaultWgPort;
  QString serverPublicKey;
  std::optional<bool> isRecommended;
  std::optional<bool> isMaintenance;
  std::optional<QString> presentationLabel;
  std::optional<QString> presentationHealth;
  std::optional<QString> presentationWarning;
  std::optional<QString> presentationHealthReason;
  std::optional<bool> presentationSelectable;
  std::optional<bool> presentationRecommended;
  bool fromNodesV2 = false;
  // The node object as read (legacy and cache) or as built (version 2); shared by copies.
  platform::SharedJson raw;

  // A legacy or cached node. Throws platform::JsonTypeError when a recommended or maintenance
  // flag is neither a boolean nor null.
  static NodeInfo fromJson(const platform::Json& json);
  // The same fields with `raw` left empty, for a reader that takes `raw` from elsewhere.
  static NodeInfo fieldsFromJson(const platform::Json& json);
  // The same for a value read by simdjson (platform/core/simd_json.h).
  static NodeInfo fieldsFromSimd(platform::SimdValue json);
  // The same, the texts that repeat across a list's nodes shared through `pool`.
  static NodeInfo fromJson(const platform::Json& json, platform::TextPool& pool);
  static NodeInfo fieldsFromJson(const platform::Json& json, platform::TextPool& pool);
  static NodeInfo fieldsFromSimd(platform::SimdValue json, platform::TextPool& pool);
  // The legacy list: an array of node objects. An element that is not an object, or a bad
  // flag, fails the whole list (platform::JsonTypeError); any other value gives no nodes.
  static QList<NodeInfo> listFrom(const platform::Json& value);
  static NodeInfo fromV2Candidate(const NodeCandidateV2& candidate, const NodeLineV2& line, const QString& lineId);
  // The same node for an entry point whose attempt has read the label already (the catalogue).
  static NodeInfo fromV2Candidate(const NodeCandidateV2& candidate, const CandidateAttempt& attempt,
                                  const NodeLineV2& line, const QString& lineId);
  // The default node: recommended and selectable first, "hk-01" preferred, domestic-only
  // nodes only when there is nothing else.
  static std::optional<NodeInfo> pickDefault(const QList<NodeInfo>& nodes);

  std::optional<QString> presentationEndpointLabel() const;
  std::optional<QString> endpointHost() const;
  int endpointPort() const;
  bool isDomesticOnly() const;
  // "domestic" or "international".
  QString lineGroup() const;

  bool operator==(const NodeInfo&) const = default;
};

}  // namespace brisvale
