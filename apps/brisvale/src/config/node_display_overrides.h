#pragma once

#include <QString>

#include <optional>

namespace brisvale {

// A fixed display record of a known node. Only cityLabel is read (the home screen's region
// label); the other fields are data of the table.
struct NodeDisplayOverride {
  QString groupCode;
  QString groupLabel;
  QString slug;
  QString cityLabel;
  QString displayName;
  QString statusLabel;
  bool isStable = false;
  int sortOrder = 0;
  bool isTesting = false;

  bool operator==(const NodeDisplayOverride&) const = default;
};

// The record of a node id ("hk-01", "us-01", "cn-sh-01", "cn-sz-ecs-01"); exact match.
std::optional<NodeDisplayOverride> nodeDisplayOverrideFor(const QString& nodeId);

}  // namespace brisvale
