#include "models/account_profile_snapshot.h"

#include "models/account_json.h"
#include "platform/core/lenient.h"

namespace brisvale {

using platform::Json;
namespace aj = account_json;

Json encodeAccountProfileSnapshot(const AccountProfileSnapshot& profile) {
  Json json = Json::object();
  json["user"] = encodeUserInfo(profile.user);
  json["membership"] = encodeMembershipInfo(profile.membership);
  return json;
}

AccountProfileSnapshot decodeAccountProfileSnapshot(const Json& object) {
  const Json& map = aj::asMap(object);
  if (!aj::hasObject(map, "user") || !aj::hasObject(map, "membership")) {
    throw platform::JsonTypeError("invalid account profile cache");
  }
  return {decodeUserInfo(aj::objectAt(map, "user")), decodeMembershipInfo(aj::objectAt(map, "membership"))};
}

}  // namespace brisvale
