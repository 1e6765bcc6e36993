#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "models/node_candidate_v2.h"
#include "platform/core/json.h"
#include "platform/core/simd_value.h"

#include <string_view>

namespace brisvale {

// One line of the version-2 line list, with its entry points in the order of the answer.
struct NodeLineV2 {
  QString id;
  QString name;
  QString country;
  QString countryName;
  QString region;
  QString regionName;
  QStringList tags;
  QString clientNotice;
  QString status;
  QString health = QStringLiteral("unknown");
  QString label;
  bool recommended = false;
  QList<NodeCandidateV2> candidates;

  // Never fails; candidates that are not objects are skipped.
  static NodeLineV2 fromJson(const platform::Json& json);
  // The same for a value read by simdjson (platform/core/simd_json.h).
  static NodeLineV2 fromSimd(platform::SimdValue json);

  bool operator==(const NodeLineV2&) const = default;
};

// The version-2 line list answer.
struct NodeLinesResponse {
  qint64 apiVersion = 2;
  QString generatedAt;
  QList<NodeLineV2> lines;

  // Never fails; lines that are not objects are skipped.
  static NodeLinesResponse fromJson(const platform::Json& json);
  // The same for a value read by simdjson (platform/core/simd_json.h).
  static NodeLinesResponse fromSimd(platform::SimdValue json);
  // The answer's JSON text read straight into the models; throws platform::JsonParseError as
  // platform::parseJson does.
  static NodeLinesResponse fromText(std::string_view text);

  bool operator==(const NodeLinesResponse&) const = default;
};

}  // namespace brisvale
