// The resend cool-down in virtual time: the count, a restart, and the end with its owner.

#include "pages/account/resend_cooldown.h"

#include <gtest/gtest.h>

#include "platform/async/virtual_scheduler.h"

namespace brisvale {
namespace {

using namespace std::chrono_literals;

TEST(ResendCooldownTest, CountsDownAndRestarts) {
  platform::VirtualScheduler scheduler;
  QList<int> shown;
  ResendCooldown cooldown([&](int s) { shown.append(s); }, scheduler);
  cooldown.start(3);
  scheduler.advanceBy(1s);
  EXPECT_EQ(cooldown.remaining(), 2);
  scheduler.advanceBy(1s);
  EXPECT_EQ(cooldown.remaining(), 1);  // the label's last second
  scheduler.advanceBy(1s);
  EXPECT_EQ(cooldown.remaining(), 0);
  EXPECT_FALSE(cooldown.isRunning());
  EXPECT_EQ(shown, (QList<int>{3, 2, 1, 0}));

  cooldown.start(30);
  scheduler.advanceBy(10s);
  cooldown.start(5);  // a refusal's retry-after replaces the running count
  scheduler.advanceBy(4s);
  EXPECT_EQ(cooldown.remaining(), 1);
  scheduler.advanceBy(1s);
  EXPECT_EQ(cooldown.remaining(), 0);
  EXPECT_EQ(scheduler.pendingTimers(), 0u);
}

TEST(ResendCooldownTest, StopsWithItsOwner) {
  platform::VirtualScheduler scheduler;
  {
    ResendCooldown cooldown({}, scheduler);
    cooldown.start(60);
    EXPECT_EQ(scheduler.pendingTimers(), 1u);
  }
  EXPECT_EQ(scheduler.pendingTimers(), 0u);
}

}  // namespace
}  // namespace brisvale
