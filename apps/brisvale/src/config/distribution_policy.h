#pragma once

#include <QString>

#include "config/app_release_metadata.h"

namespace brisvale {

// A public plan's crypto payment flags (models of the plans screens); the policy only judges it.
class CryptoGatewayEligibility;

// The fixed switches of the distribution channel, immutable. Every switch is off in the
// channel of this build (BRISVALE_CHANNEL in cmake/BuildSettings.cmake).
class DistributionPolicy final {
 public:
  struct Switches final {
    // The orders screen lists commerce (membership) orders.
    bool showCommerceOrders = false;
    // A commerce order whose payment provider has no rule of its own (a plan without
    // crypto-gateway data) may be paid directly in the payment screen.
    bool allowPaymentShell = false;
    // A commerce order card may open the payment screen.
    bool allowCommerceOrderCardNavigation = false;
    // Direct payment for a plan that has crypto-gateway data.
    bool allowDirectUsdtWithGateway = false;

    bool operator==(const Switches&) const = default;
  };

  // The channel's own switches.
  DistributionPolicy(QString channel, QString platform);
  // Explicit switches, for tests of the screens that read them.
  DistributionPolicy(QString channel, QString platform, Switches switches);

  // From the given metadata, or from AppReleaseMetadata::instance().
  static DistributionPolicy fromMetadata();
  static DistributionPolicy fromMetadata(const AppReleaseMetadata& metadata);
  // The fixed answers of a channel: all off for every channel of this build.
  static Switches switchesForChannel(const QString& channel);

  const QString& channel() const noexcept { return channel_; }
  const QString& platform() const noexcept { return platform_; }

  bool showCommerceOrders() const noexcept { return switches_.showCommerceOrders; }
  bool allowPaymentShell() const noexcept { return switches_.allowPaymentShell; }
  bool allowCommerceOrderCardNavigation() const noexcept { return switches_.allowCommerceOrderCardNavigation; }
  // No channel of this build allows it, so no rule on the plan's flags is fixed yet.
  bool allowsDirectUsdtFor(const CryptoGatewayEligibility& eligibility) const noexcept;

  bool operator==(const DistributionPolicy&) const = default;

 private:
  QString channel_;
  QString platform_;
  Switches switches_;
};

// The build's fixed policy (DistributionPolicy::fromMetadata()); pure, never fails.
DistributionPolicy readDistributionPolicy();

}  // namespace brisvale
