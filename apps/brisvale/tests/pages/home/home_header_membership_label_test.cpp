/*
 * Checks which label the home header gives a membership, row by row from plain specs, and then for
 * no membership at all.
 */
#include "pages/home/home_header_membership_label.h"

#include <gtest/gtest.h>

#include "qt_printers.h"

#include <vector>

namespace brisvale {

using platform::nameOf;

namespace {

QString t(const char* utf8) { return QString::fromUtf8(utf8); }

TEST(HomeHeaderMembershipLabelTest, LabelByMembership) {
  struct Case {
    MembershipStatus status;
    const char* planId;
    bool isVip;
    bool canConnect;
    bool signupBonus;
    const char* expected;
  };
  using S = MembershipStatus;
  // The rows fix the precedence. A free membership that cannot connect reads "额度已用完" even with the
  // signup bonus active, and only one that can connect gets as far as "新用户试用". With `isVip` set,
  // the same blocked free status reads "VIP会员", so that flag outranks the quota.
  const std::vector<Case> cases = {
      {S::trialing, "trial", false, true, false, "VIP会员"},
      {S::expired, nullptr, true, false, false, "VIP会员"},
      {S::active, " FREE ", false, true, false, "VIP会员"},
      {S::gracePeriod, "velmora_monthly", false, true, false, "VIP会员"},
      {S::free, nullptr, false, false, true, "额度已用完"},
      {S::free, nullptr, false, true, true, "新用户试用"},
      {S::free, nullptr, false, true, false, "免费权益"},
      {S::free, nullptr, true, false, false, "VIP会员"},
      {S::none, nullptr, false, false, false, "免费会员"},
      {S::expired, "velmora_yearly", false, false, false, "免费会员"},
  };
  for (const Case& c : cases) {
    MembershipInfo m;
    m.status = c.status;
    // A null plan stays unset instead of becoming an empty string.
    if (c.planId) m.planId = t(c.planId);
    m.isVip = c.isVip;
    m.canConnect = c.canConnect;
    if (c.signupBonus) {
      FreeEntitlementInfo free;
      free.signupBonusActive = true;
      m.freeEntitlement = free;
    }
    EXPECT_EQ(homeHeaderAccountLabelForMembership(m), t(c.expected)) << nameOf(c.status).toStdString();
  }
  // An absent membership gives an ellipsis, unlike a present one with status `none`, which reads
  // "免费会员".
  EXPECT_EQ(homeHeaderAccountLabelForMembership(std::nullopt), t("…"));
}

}  // namespace
}  // namespace brisvale
