#pragma once

#include <QString>

#include "platform/core/json.h"

namespace brisvale {

// One team of the user (element of "teams").
struct DedicatedTeam {
  qint64 teamId = 0;
  QString name;

  static DedicatedTeam fromJson(const platform::Json& object);

  bool operator==(const DedicatedTeam&) const = default;
};

}  // namespace brisvale
