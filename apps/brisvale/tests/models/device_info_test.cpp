/*
 * Checks under several time zones that the last-seen label of a device is in UTC.
 */
#include <gtest/gtest.h>

#include "fixed_zone.h"
#include "models/device_info.h"
#include "platform/core/utc_time.h"

namespace brisvale {
namespace {

class DeviceInfoTest : public ::testing::TestWithParam<const char*> {};

TEST_P(DeviceInfoTest, LastSeenIsShownInUtcWhateverTheZone) {
  const testing::FixedZone zone(GetParam());
  DeviceInfo device;
  device.lastSeenAt = *platform::parseIso(u"2026-06-26T23:30:59.999Z");
  // Seconds are cut, not rounded: 23:30:59.999 stays 23:30.
  EXPECT_EQ(device.lastSeenLabel(), "2026-06-26 23:30");
  device.lastSeenAt = *platform::parseIso(u"2026-01-02T03:04:00Z");
  EXPECT_EQ(device.lastSeenLabel(), "2026-01-02 03:04");
}

// In POSIX notation CST-8 lies east of UTC, so a label in local time would show the next day.
INSTANTIATE_TEST_SUITE_P(Zones, DeviceInfoTest, ::testing::Values("UTC0", "CST-8", "EST+5"));

}  // namespace
}  // namespace brisvale
