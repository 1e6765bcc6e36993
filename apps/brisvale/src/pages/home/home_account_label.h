#pragma once

#include <QString>

#include <optional>

#include "models/membership_info.h"
#include "models/user_info.h"

namespace brisvale {

// The account pill of the home header, in Chinese under every language: "…" while loading,
// "注册 / 登录" signed out, "管理员账号" for an operator role, else the membership's label
// (homeHeaderAccountLabelForMembership).
QString homeHeaderAccountLabel(bool loading, bool signedIn, const std::optional<MembershipInfo>& membership,
                               const std::optional<UserInfo>& user);

}  // namespace brisvale
