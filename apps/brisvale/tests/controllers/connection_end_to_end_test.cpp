// The connection controller over the real chain (see connection_chain.h): real HTTPS, the real
// plug-in over the POSIX pipe, the tunnel-service simulator and the sc stand-in, the probe
// against loopback stand-ins. Real scheduler, its waits scaled down.

#include <gtest/gtest.h>

#include "connection_chain.h"
#include "platform/async/real_scheduler.h"
#include "platform/async/wait_for.h"
#include "platform/http/testing/gtest_support.h"
#include "platform/testing/wait_until.h"
#include "services/windows/windows_vpn_ipc_failure.h"
#include "tools/devstack/backend/vpn_area.h"

namespace brisvale::testing {
namespace {

using Phase = VpnConnectionPhase;

// A 500 ms poll step lasts 25 ms, the 60 s connected wait 3 s.
constexpr double kTimeScale = 0.05;

class ConnectionEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::failTestOnUnexpectedRequests(chain.backend().server());
    const std::optional<QString> error = chain.start();
    ASSERT_FALSE(error.has_value()) << error->toStdString();
    const std::optional<NodeInfo> line = chain.lineFromBackend(QStringLiteral("hk-01"));
    ASSERT_TRUE(line.has_value());
    hk = *line;
  }

  void run(QCoro::Task<void> task) { platform::waitForTask(task, std::chrono::seconds(60)); }

  platform::RealScheduler scheduler{kTimeScale};
  ConnectionChain chain{{QStringLiteral(TARNWICK_PLUGIN_LIBRARY), QStringLiteral(DEVSTACK_SC_EXE)}, scheduler};
  NodeInfo hk;
};

TEST_F(ConnectionEndToEndTest, ConnectsVerifiesDisconnectsAndReportsAFailingService) {
  run(chain.controller().connect(hk));
  VpnUiState s = chain.state();
  ASSERT_EQ(s.phase, Phase::connected) << s.message.value_or(QString()).toStdString() << " / "
                                       << s.lastResultSummary.value_or(QString()).toStdString();
  EXPECT_EQ(chain.takePhases(),
            QStringList({"preparing", "requestingProfile", "profileReady", "connecting", "verifying", "connected"}));
  EXPECT_EQ(s.message, QStringLiteral("已连接 · 国际线路可用"));
  ASSERT_TRUE(s.lastSelfCheck.has_value());
  EXPECT_EQ(s.lastSelfCheck->exitIp, QString::fromLatin1(devstack::kStandinExitAddress));
  EXPECT_TRUE(chain.tunnelService().tunnelRunning());
  EXPECT_EQ(chain.backend().vpn().profilesServed(chain.deviceId()), 1);
  EXPECT_EQ(chain.native().startWithProfileInvocations(), 1);
  // The recent profile keeps no key material.
  const auto stored = chain.preferences().getString(QStringLiteral("vpn_recent_profile_cache_v1"));
  ASSERT_TRUE(stored.has_value());
  EXPECT_FALSE(stored->contains(QStringLiteral("client_private_key")));

  run(chain.controller().disconnect());
  s = chain.state();
  EXPECT_EQ(s.phase, Phase::idle);
  EXPECT_EQ(chain.takePhases(), QStringList({"disconnecting", "idle"}));
  EXPECT_FALSE(chain.tunnelService().tunnelRunning());
  ASSERT_FALSE(chain.tunnelService().disconnectReasons().empty());
  EXPECT_EQ(chain.tunnelService().disconnectReasons().back(), "user_action");

  // The tunnel service goes away: the next connect fails with the runtime failure's own text.
  chain.tunnelService().setServiceState(devstack::ServiceState::NotInstalled);
  run(chain.controller().connect(hk));
  s = chain.state();
  EXPECT_EQ(s.phase, Phase::failed);
  EXPECT_EQ(s.message, WindowsVpnIpcFailure::serviceMissing().userMessage());
  EXPECT_EQ(s.failureReason, ConnectionFailureReason::profileError);
  EXPECT_FALSE(s.lastFailureAfterNativeStart);
  EXPECT_EQ(chain.backend().vpn().profilesServed(chain.deviceId()), 2);
  // The events are built in the background.
  ASSERT_TRUE(platform::testing::waitUntil([&] { return chain.diagnosticStore().events().size() >= 2; },
                                           std::chrono::seconds(10)))
      << chain.diagnosticStore().events().size() << " of the 2 connect events built";
  ASSERT_EQ(chain.diagnosticStore().events().size(), 2);
  EXPECT_EQ(chain.diagnosticStore().events().back().failureStage, QStringLiteral("service_missing"));
  EXPECT_EQ(chain.diagnosticStore().events().back().errorCode, QStringLiteral("W-RUNTIME-SERVICE-MISSING"));
}

TEST_F(ConnectionEndToEndTest, AServiceThatNeverReachesConnectedEndsAsATunnelStartFailure) {
  chain.tunnelService().setConnectStages({"connecting"});
  run(chain.controller().connect(hk));
  const VpnUiState s = chain.state();
  EXPECT_EQ(s.phase, Phase::failed);
  EXPECT_EQ(s.message, QStringLiteral("VPN 启动失败，请重试或切换线路"));
  EXPECT_EQ(s.failureReason, ConnectionFailureReason::tunnelStartFailed);
  // No clean-up before the probe: the picker's preparation finds the tunnel and stops it.
  EXPECT_TRUE(chain.tunnelService().disconnectReasons().empty());
  run(chain.controller().prepareForNodeSelectionIfNeeded());
  ASSERT_FALSE(chain.tunnelService().disconnectReasons().empty());
  EXPECT_EQ(chain.tunnelService().disconnectReasons().back(), "open_node_picker");
  EXPECT_EQ(chain.state().phase, Phase::idle);
  EXPECT_FALSE(chain.tunnelService().tunnelRunning());
}

}  // namespace
}  // namespace brisvale::testing
