/*
 * Pins where a distribution policy takes its channel, platform and switches from: the build's own
 * metadata, metadata handed in, or switches given explicitly. The first test depends on the
 * channel and platform this test program is built for.
 */
#include "config/distribution_policy.h"

#include <gtest/gtest.h>

namespace brisvale {

// Stands in for the plans model: the policy only takes it by reference.
class CryptoGatewayEligibility {};

namespace {

TEST(DistributionPolicyTest, EverySwitchIsOffInThisChannel) {
  const DistributionPolicy policy = readDistributionPolicy();
  EXPECT_EQ(policy.channel(), "windows_full_tunnel_internal");
  EXPECT_EQ(policy.platform(), "windows");
  EXPECT_FALSE(policy.showCommerceOrders());
  EXPECT_FALSE(policy.allowPaymentShell());
  EXPECT_FALSE(policy.allowCommerceOrderCardNavigation());
  EXPECT_FALSE(policy.allowsDirectUsdtFor(CryptoGatewayEligibility{}));
}

TEST(DistributionPolicyTest, TakesChannelAndPlatformFromTheGivenMetadata) {
  const DistributionPolicy policy =
      DistributionPolicy::fromMetadata(AppReleaseMetadata("windows", "other_channel", "1", "2"));
  EXPECT_EQ(policy.channel(), "other_channel");
  EXPECT_EQ(policy.platform(), "windows");
  // A channel name without switches of its own gets the value-initialized set, not an error.
  EXPECT_EQ(DistributionPolicy::switchesForChannel("other_channel"), DistributionPolicy::Switches{});
}

TEST(DistributionPolicyTest, ExplicitSwitchesAreAnsweredAsGiven) {
  // The single false sits in second place, so a payment shell getter that reads a neighbouring
  // field would fail here.
  const DistributionPolicy policy("c", "windows", DistributionPolicy::Switches{true, false, true, true});
  EXPECT_TRUE(policy.showCommerceOrders());
  EXPECT_FALSE(policy.allowPaymentShell());
  EXPECT_TRUE(policy.allowCommerceOrderCardNavigation());
  EXPECT_TRUE(policy.allowsDirectUsdtFor(CryptoGatewayEligibility{}));
}

}  // namespace
}  // namespace brisvale
