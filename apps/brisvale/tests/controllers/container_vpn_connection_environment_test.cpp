// The controller's environment over the state container: the credential, the profile client,
// the selected line, the signed-in user, the sign-out and the membership refresh come from the
// account and line providers, with the account actions against the backend simulator over HTTPS.
// The tunnel side is the scripted one of ControllerParts, on a scaled real scheduler.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "account_session_fixture.h"
#include "controller_harness.h"
#include "diagnostics/connect_diagnostic_privacy.h"
#include "platform/async/real_scheduler.h"
#include "platform/testing/wait_until.h"
#include "providers/nodes_load_provider.h"
#include "providers/selected_node_provider.h"
#include "services/api_providers.h"
#include "services/api_service.h"

namespace brisvale::testing {
namespace {

using Phase = VpnConnectionPhase;

bool waitUntil(const std::function<bool()>& done) {
  return platform::testing::waitUntil(done, std::chrono::seconds(10));
}

class ContainerEnvironmentTest : public AccountSessionFixture {
 protected:
  ContainerEnvironmentTest() {
    ApiTimeouts timeouts;
    timeouts.client = {std::chrono::seconds(5), std::chrono::seconds(10), std::chrono::seconds(10)};
    timeouts.profile = std::chrono::seconds(10);
    container.overrideWithValue(
        profileApiProvider,
        std::make_shared<ProfileApi>(std::make_shared<ApiService>(
            ApiService::buildHttpClient(sim.origin(), sim.clientConfiguration(), timeouts.client), tokens, timeouts)));
    // No line list from the default backend: the lines come from the selection below.
    container.overrideWithValue(nodeCatalogV2Provider, std::optional<NodeCatalogV2>{});
    platform::waitForTask(parts.deviceIdentity.init());
    const VpnConnectionControllerSeams deps = parts.deps();
    container.overrideWith(vpnConnectionControllerProvider, [deps] {
      return std::make_unique<VpnConnectionController>(VpnConnectionController::containerEnvironment(), deps);
    });
  }

  VpnConnectionController& controller() { return container.notifier(vpnConnectionControllerProvider); }
  VpnUiState state() { return container.read(vpnConnectionControllerProvider); }
  void run(QCoro::Task<void> task) { platform::waitForTask(task, std::chrono::seconds(30)); }

  platform::RealScheduler realTime{0.01};
  ControllerParts parts{realTime, std::chrono::milliseconds(0)};
};

TEST_F(ContainerEnvironmentTest, AnInvalidCredentialOnTheProfileRequestSignsOutThroughTheAccountActions) {
  signInAlice();
  ASSERT_TRUE(storedCredential().has_value());
  const int versionBefore = sessionVersion();
  // A credential the backend does not know.
  secrets.inner.seed(QString::fromLatin1(AuthTokenStore::kCredentialName), QStringLiteral("forgotten-token"));

  run(controller().connect(node("hk-01")));
  EXPECT_EQ(state().phase, Phase::failed);
  EXPECT_EQ(state().message, QStringLiteral("登录状态已失效，请重新登录。"));
  EXPECT_FALSE(storedCredential().has_value()) << "the full sign-out ran";
  EXPECT_GT(sessionVersion(), versionBefore);
  EXPECT_TRUE(log.contains(QStringLiteral("remove velmora_vpn_had_stable_probe_v1")));
  EXPECT_EQ(parts.tunnel.startCount(), 0);
}

TEST_F(ContainerEnvironmentTest, ALineTheMembershipDoesNotAllowRefreshesTheMembership) {
  signInAlice();
  // The sign-in's own membership requests have all been answered and handled: a late one
  // cannot stand in for the refresh below.
  ASSERT_TRUE(work.waitUntilEnded());
  const int membershipHits = sim.hits(QStringLiteral("membership")) + sim.hits(QStringLiteral("billing_membership"));
  // The line under maintenance is not selectable: the backend refuses its profile with
  // {"error": "err_node_not_allowed", ...}, the code in "error" only.
  run(controller().connect(node("de-01", "DE")));
  EXPECT_EQ(state().message, QStringLiteral("当前会员暂不支持该线路，请切换线路或查看会员状态。"));
  EXPECT_TRUE(waitUntil([&] {
    return sim.hits(QStringLiteral("membership")) + sim.hits(QStringLiteral("billing_membership")) > membershipHits;
  }));
  EXPECT_TRUE(storedCredential().has_value()) << "no sign-out for a membership error";
}

TEST_F(ContainerEnvironmentTest, TheSelectedLineAndTheSignedInUserComeFromTheProviders) {
  signInAlice();
  ASSERT_TRUE(waitUntil([&] { return container.read(currentUserProvider).loadedValue().has_value(); }));
  const QString userId = container.read(currentUserProvider).loadedValue()->data().id;
  ASSERT_FALSE(userId.isEmpty());
  container.notifier(selectedNodeProvider).setNode(node("hk-01"), std::nullopt, false);

  run(controller().reconnectCurrentNode());
  EXPECT_EQ(state().phase, Phase::connected);
  EXPECT_EQ(parts.tunnel.startedNodeId(), QStringLiteral("hk-01"));
  ASSERT_TRUE(waitUntil([&] { return !parts.diagnosticStore.events().isEmpty(); }));
  EXPECT_EQ(parts.diagnosticStore.events().back().userIdHash, ConnectDiagnosticPrivacy::hashId(userId));
}

}  // namespace
}  // namespace brisvale::testing
