/*
 * Pins the header's account label, which depends on loading, sign-in, role and membership in that
 * order of precedence.
 */
#include "pages/home/home_account_label.h"

#include <gtest/gtest.h>

#include "qt_printers.h"

namespace brisvale {
namespace {

QString t(const char* utf8) { return QString::fromUtf8(utf8); }

TEST(HomeAccountLabelTest, LoadingSignedOutOperatorAndMembership) {
  MembershipInfo active;
  active.status = MembershipStatus::active;
  UserInfo user;
  UserInfo admin;
  // The spaces and the capital show that the role is normalised before it is compared.
  admin.role = t(" Ops ");
  EXPECT_EQ(homeHeaderAccountLabel(true, true, active, user), t("…"));
  EXPECT_EQ(homeHeaderAccountLabel(false, false, active, user), t("注册 / 登录"));
  EXPECT_EQ(homeHeaderAccountLabel(false, true, active, admin), t("管理员账号"));
  EXPECT_EQ(homeHeaderAccountLabel(false, true, active, user), t("VIP会员"));
  // An unknown membership shows the loading mark, but a missing user does not.
  EXPECT_EQ(homeHeaderAccountLabel(false, true, std::nullopt, user), t("…"));
  EXPECT_EQ(homeHeaderAccountLabel(false, true, active, std::nullopt), t("VIP会员"));
}

}  // namespace
}  // namespace brisvale
