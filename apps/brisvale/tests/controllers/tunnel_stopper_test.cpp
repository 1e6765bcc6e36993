// The controller's stop path on its own: it answers what a stop did and publishes nothing, on
// virtual time over the harness's scripted tunnel.
#include "controller_harness.h"

#include <gtest/gtest.h>

#include "controllers/native_tunnel_still_running_exception.h"
#include "controllers/tunnel_stopper.h"
#include "services/windows/state_error.h"

namespace brisvale::testing {
namespace {

// A tunnel left running, the stopper over it, and the session id the guarded wait reads.
class TunnelStopperTest : public ::testing::Test, public detail::VirtualTime, public ControllerParts {
 protected:
  TunnelStopperTest() : ControllerParts(scheduler, 0ms) { tunnel.leaveRunning(); }

  std::optional<QString> session = QStringLiteral("s-1");
  std::unique_ptr<TunnelStopper> stopper = std::make_unique<TunnelStopper>(
      native, activeServiceWait, nodeSwitch, ringLog, scheduler, [this] { return session; });
};

struct GuardCase {
  const char* name;
  bool sessionGuard;
  bool sessionReplacedAt1s;
  bool stillRunning;  // the wait ran out with the tunnel up
  qint64 endsAtMs;
};
void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

class IdleWaitGuardTest : public TunnelStopperTest, public ::testing::WithParamInterface<GuardCase> {};

// The tunnel needs 3 s to go down and the idle wait allows 2 s. A guarded wait gives up on the
// tunnel once another run owns the state, then waits for the per-connection service only.
TEST_P(IdleWaitGuardTest, EndsEarlyOnlyWhenGuardedAndTheSessionChanged) {
  const GuardCase& c = GetParam();
  tunnel.stopTakes = 3s;
  platform::TimerHandle replace;
  if (c.sessionReplacedAt1s) replace = scheduler.singleShot(1s, [this] { session = QStringLiteral("s-2"); });

  bool stillRunning = false;
  try {
    scheduler.run(
        stopper->nativeStopAndWaitIdle(c.sessionGuard, 2s, QStringLiteral("user_action"), QStringLiteral("s-1")));
  } catch (const NativeTunnelStillRunningException& e) {
    stillRunning = true;
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("tunnel_running=true backend=true")))
        << e.message().toStdString();
  }
  EXPECT_EQ(stillRunning, c.stillRunning);
  EXPECT_NEAR(scheduler.elapsed().count(), c.endsAtMs, 300);
  EXPECT_EQ(tunnel.stopReasons(), QStringList{QStringLiteral("user_action")});
}

INSTANTIATE_TEST_SUITE_P(Stopper, IdleWaitGuardTest,
                         ::testing::Values(GuardCase{"guardedAndReplaced", true, true, false, 3'000},
                                           GuardCase{"guardedSameSession", true, false, true, 2'000},
                                           GuardCase{"unguardedAndReplaced", false, true, true, 2'000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TunnelStopperTest, CleanupTellsAStuckTunnelFromAFailedStop) {
  tunnel.stopNeverWorks = true;
  const CandidateCleanupResult stuck = scheduler.run(stopper->cleanupForCandidateFallback(QStringLiteral("s-1")));
  EXPECT_FALSE(stuck.cleanupOk);
  EXPECT_TRUE(stuck.tunnelRunning);
  EXPECT_TRUE(stuck.systemVpn);
  EXPECT_EQ(tunnel.stopReasons().value(0), QStringLiteral("candidate_fallback_cleanup"));

  tunnel.stopFailure = [] { throw StateError(QStringLiteral("channel gone")); };
  EXPECT_THROW(scheduler.run(stopper->cleanupForCandidateFallback(QStringLiteral("s-1"))), StateError);

  // Counted as a tunnel that may still run: every flag false, nothing clean, the error logged.
  const CandidateCleanupResult assumed = scheduler.run(stopper->cleanupOrAssumeRunning(QStringLiteral("s-1")));
  EXPECT_FALSE(assumed.cleanupOk);
  EXPECT_FALSE(assumed.tunnelRunning);
  EXPECT_FALSE(assumed.systemVpn);
  EXPECT_TRUE(ringLog.snapshotLines().last().contains(QStringLiteral("candidate_cleanup session=s-1 ignored_error=")))
      << ringLog.snapshotLines().last().toStdString();
}

TEST_F(TunnelStopperTest, AStopperDestroyedMidWaitEndsItsRunWithoutTouchingItself) {
  tunnel.stopNeverWorks = true;
  const platform::TimerHandle destroy = scheduler.singleShot(1s, [this] { stopper.reset(); });
  auto run = stopper->stopTunnelForNodeSwitch(QStringLiteral("failure_panel"), QStringLiteral("s-1"));
  EXPECT_THROW(scheduler.run(run), platform::OwnerGone);
  EXPECT_LT(scheduler.elapsed(), 2s);
  EXPECT_EQ(tunnel.stopReasons(), QStringList{QStringLiteral("failure_panel")}) << "no forced stop followed";
}

}  // namespace
}  // namespace brisvale::testing
