// The harness itself: the real client starts in its window as the program does, on this
// test's own folders, and reaches the tunnel-service simulator through the real plug-in.

#include "client_harness.h"

#include <QFile>
#include <QMainWindow>

#include <gtest/gtest.h>

#include "platform/async/wait_for.h"
#include "platform/storage/memory_secret_store.h"
#include "providers/account_providers.h"
#include "providers/nodes_load_provider.h"
#include "services/windows/native_vpn_service.h"
#include "tools/devstack/backend/backend_simulator.h"
#include "tools/devstack/tunnel-service/tunnel_service_simulator.h"
#include "widgets/navigator.h"

namespace brisvale::testing {
namespace {

TEST(ClientHarnessTest, TheClientStartsInItsTitledWindowWithTheHomeOnItsOwnFoldersAndStandIns) {
  ClientHarness client;
  ASSERT_TRUE(client.start());

  EXPECT_TRUE(client.window().isVisible());
  EXPECT_EQ(client.window().windowTitle(), QStringLiteral("Orvanta"));
  EXPECT_EQ(client.window().size(), QSize(1100, 760));
  ASSERT_EQ(client.navigator().depth(), 1);
  EXPECT_EQ(client.navigator().home()->objectName(), QStringLiteral("homePage"));
  EXPECT_TRUE(client.navigator().home()->isVisible());

  // This test's installation and folders.
  EXPECT_EQ(client.read(currentDeviceIdProvider), client.deviceId());
  EXPECT_TRUE(QFile::exists(client.appDataFolder() + QStringLiteral("/preferences.json")));
  // Signed out: the credential is looked for in the test's memory store.
  ASSERT_TRUE(client.waitUntil([&] { return client.read(isLoggedInProvider).loadedValue().has_value(); },
                               QStringLiteral("the sign-in state")));
  EXPECT_FALSE(*client.read(isLoggedInProvider).loadedValue());
  EXPECT_GE(client.secrets().callCount(platform::MemorySecretStore::Operation::read), 1);

  // The plug-in the runner registered carries a status query over the pipe to the simulator.
  const std::optional<platform::Json> status =
      platform::waitForTask(NativeVpnService::instance().queryStatus(), std::chrono::seconds(30));
  ASSERT_TRUE(status.has_value());
  bool sawStatus = false;
  for (const devstack::PipeExchange& exchange : client.tunnelService().exchanges()) {
    sawStatus = sawStatus || exchange.op == "status";
  }
  EXPECT_TRUE(sawStatus);
}

TEST(ClientHarnessTest, ADownBackendStillStartsTheClientAndTheKeysDriveItsWidgets) {
  ClientHarness::Options options;
  options.languageChoice = QStringLiteral("en");
  ClientHarness client(options);
  client.backend().setDown(true);
  ASSERT_TRUE(client.start());
  EXPECT_EQ(client.window().windowTitle(), QStringLiteral("Tarnwick Global"));
  // The line list cannot load (nothing cached).
  ASSERT_TRUE(client.waitUntil([&] { return client.read(nodesLoadProvider).hasError(); },
                               QStringLiteral("the line list to fail")));
  EXPECT_EQ(client.backend().hits(QStringLiteral("nodes_v2")), 0);

  // A page as a screen pushes it, driven by its keys.
  client.navigator().pushWithoutResult(client.pages().helpCenterPage(client.container()));
  ASSERT_TRUE(client.waitForKey(u"appBar.back"));
  EXPECT_FALSE(client.isShown(u"no-such-key"));
  ASSERT_TRUE(client.click(u"appBar.back"));
  ASSERT_TRUE(client.waitUntil([&] { return client.navigator().depth() == 1; }, QStringLiteral("the page to close")));
  EXPECT_FALSE(client.isShown(u"appBar.back"));
}

}  // namespace
}  // namespace brisvale::testing
