/*
 * Reads one team from a JSON value.
 */
#include "models/dedicated_team.h"

#include "models/dedicated_instance.h"
#include "platform/core/lenient.h"

namespace brisvale {

DedicatedTeam DedicatedTeam::fromJson(const platform::Json& object) {
  const platform::Json& map = platform::objectOrEmpty(object);
  // The braces fill by position, so teamId must stay declared before name.
  return DedicatedTeam{dedicatedStoreInt(map, "team_id"), platform::readTextOr(map, "name", {})};
}

}  // namespace brisvale
