/*
 * Turns the release metadata into a policy: channel and platform are stored, the switches are
 * fixed at construction, and later questions only read them.
 */
#include "config/distribution_policy.h"

namespace brisvale {

// The channel is copied, not moved, since switchesForChannel reads the same parameter in this
// argument list and the evaluation order of arguments isn't fixed.
DistributionPolicy::DistributionPolicy(QString channel, QString platform)
    : DistributionPolicy(channel, std::move(platform), switchesForChannel(channel)) {}

DistributionPolicy::DistributionPolicy(QString channel, QString platform, Switches switches)
    : channel_(std::move(channel)), platform_(std::move(platform)), switches_(switches) {}

DistributionPolicy DistributionPolicy::fromMetadata() { return fromMetadata(*AppReleaseMetadata::instance()); }

DistributionPolicy DistributionPolicy::fromMetadata(const AppReleaseMetadata& metadata) {
  return DistributionPolicy(metadata.channel(), metadata.platform());
}

DistributionPolicy::Switches DistributionPolicy::switchesForChannel(const QString& /*channel*/) { return Switches{}; }

bool DistributionPolicy::allowsDirectUsdtFor(const CryptoGatewayEligibility& /*eligibility*/) const noexcept {
  return switches_.allowDirectUsdtWithGateway;
}

DistributionPolicy readDistributionPolicy() { return DistributionPolicy::fromMetadata(); }

}  // namespace brisvale
