/*
 * Packs the user and the membership into one cached JSON object and unpacks them again, leaving
 * each part to its own codec.
 */
#include "models/account_profile_snapshot.h"

#include "platform/core/lenient.h"

namespace brisvale {

using platform::Json;

Json encodeAccountProfileSnapshot(const AccountProfileSnapshot& profile) {
  Json json = Json::object();
  json["user"] = encodeUserInfo(profile.user);
  json["membership"] = encodeMembershipInfo(profile.membership);
  return json;
}

AccountProfileSnapshot decodeAccountProfileSnapshot(const Json& object) {
  const Json& map = platform::objectOrEmpty(object);
  // Tested before either part is decoded, so a cache lacking one fails as a whole instead of
  // yielding a half-empty snapshot.
  if (!platform::hasObject(map, "user") || !platform::hasObject(map, "membership")) {
    throw platform::JsonTypeError("invalid account profile cache");
  }
  return {decodeUserInfo(platform::readObject(map, "user")),
          decodeMembershipInfo(platform::readObject(map, "membership"))};
}

}  // namespace brisvale
