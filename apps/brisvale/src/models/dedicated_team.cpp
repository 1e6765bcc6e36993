#include "models/dedicated_team.h"

#include "models/account_json.h"
#include "models/dedicated_instance.h"

namespace brisvale {

namespace aj = account_json;

DedicatedTeam DedicatedTeam::fromJson(const platform::Json& object) {
  const platform::Json& map = aj::asMap(object);
  return DedicatedTeam{dedicatedStoreInt(map, "team_id"), aj::textOr(map, "name", {})};
}

}  // namespace brisvale
