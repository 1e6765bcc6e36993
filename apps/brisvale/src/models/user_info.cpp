/*
 * Builds the signed-out user and converts users to and from their cached JSON form. Both
 * directions use the same keys, so a change to one needs the same change in the other or cached
 * users lose that field.
 */
#include "models/user_info.h"

#include "platform/core/lenient.h"
#include "platform/core/text.h"

namespace brisvale {

using platform::Json;
using platform::nameOf;

UserInfo UserInfo::guest() {
  UserInfo user;
  user.id = QStringLiteral("guest");
  user.displayName = QStringLiteral("未登录用户");
  user.authStatus = AuthStatus::guest;
  return user;
}

Json encodeUserInfo(const UserInfo& user) {
  Json json = Json::object();
  json["id"] = platform::toUtf8(user.id);
  json["display_name"] = platform::toUtf8(user.displayName);
  json["auth_status"] = platform::toUtf8(nameOf(user.authStatus));
  // Absent values are left out, not written as null, so decoding finds no key and gives absent
  // again.
  if (user.email) json["email"] = platform::toUtf8(*user.email);
  if (user.phoneMasked) json["phone_masked"] = platform::toUtf8(*user.phoneMasked);
  if (user.createdAt) json["created_at"] = platform::toUtf8(platform::formatIso(*user.createdAt));
  json["role"] = platform::toUtf8(user.role);
  return json;
}

UserInfo decodeUserInfo(const Json& object) {
  const Json& map = platform::objectOrEmpty(object);
  UserInfo user;
  user.id = platform::readTextOr(map, "id", {});
  user.displayName = platform::readTextOr(map, "display_name", {});
  // Anything but the exact text "authenticated", a missing status included, decodes as guest, so a
  // damaged entry never reads as signed in.
  user.authStatus = platform::readText(map, "auth_status") == QStringLiteral("authenticated")
                        ? AuthStatus::authenticated
                        : AuthStatus::guest;
  user.email = platform::readText(map, "email");
  user.phoneMasked = platform::readText(map, "phone_masked");
  user.createdAt = platform::readTime(map, "created_at");
  user.role = platform::readTextOr(map, "role", QStringLiteral("user"));
  return user;
}

}  // namespace brisvale
