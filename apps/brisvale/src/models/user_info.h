#pragma once

#include <QString>

#include <array>
#include <optional>
#include <string_view>

#include "platform/core/enum_names.h"
#include "platform/core/json.h"
#include "platform/core/utc_time.h"

namespace brisvale {

BRISVALE_NAMED_ENUM(AuthStatus, guest, authenticated);

// The signed-in user (or the guest placeholder while signed out).
struct UserInfo {
  QString id;
  QString displayName;
  AuthStatus authStatus = AuthStatus::guest;
  std::optional<QString> email;
  std::optional<QString> phoneMasked;
  std::optional<platform::UtcTime> createdAt;
  QString role = QStringLiteral("user");

  // The signed-out user: id "guest", "未登录用户", role "user".
  static UserInfo guest();

  bool operator==(const UserInfo&) const = default;
};

// Cache codec of "cache.user.v1": "id", "display_name", "auth_status", then "email",
// "phone_masked" and "created_at" when present, then "role".
platform::Json encodeUserInfo(const UserInfo& user);
// Never fails on an object; an empty e-mail or phone stays an empty text.
UserInfo decodeUserInfo(const platform::Json& object);

}  // namespace brisvale
