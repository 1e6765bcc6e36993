#include "models/user_info.h"

#include "models/account_json.h"
#include "platform/core/text.h"

namespace brisvale {

using platform::Json;
namespace aj = account_json;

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
  if (user.email) json["email"] = platform::toUtf8(*user.email);
  if (user.phoneMasked) json["phone_masked"] = platform::toUtf8(*user.phoneMasked);
  if (user.createdAt) json["created_at"] = platform::toUtf8(platform::formatIso(*user.createdAt));
  json["role"] = platform::toUtf8(user.role);
  return json;
}

UserInfo decodeUserInfo(const Json& object) {
  const Json& map = aj::asMap(object);
  UserInfo user;
  user.id = aj::textOr(map, "id", {});
  user.displayName = aj::textOr(map, "display_name", {});
  user.authStatus =
      aj::text(map, "auth_status") == QStringLiteral("authenticated") ? AuthStatus::authenticated : AuthStatus::guest;
  user.email = aj::text(map, "email");
  user.phoneMasked = aj::text(map, "phone_masked");
  user.createdAt = aj::time(map, "created_at");
  user.role = aj::textOr(map, "role", QStringLiteral("user"));
  return user;
}

}  // namespace brisvale
