/*
 * Chooses the header's account text by testing its cases in order, the first match winning.
 */
#include "pages/home/home_account_label.h"

#include "pages/home/home_header_membership_label.h"
#include "pages/node_display_helpers.h"

namespace brisvale {

QString homeHeaderAccountLabel(bool loading, bool signedIn, const std::optional<MembershipInfo>& membership,
                               const std::optional<UserInfo>& user) {
  if (loading) return QStringLiteral("…");
  if (!signedIn) return QStringLiteral("注册 / 登录");
  // Tested before the membership, so an operator never sees a plan label; without a user this is
  // skipped.
  if (user && canSeeOpsNodeTabs(user->role)) return QStringLiteral("管理员账号");
  return homeHeaderAccountLabelForMembership(membership);
}

}  // namespace brisvale
