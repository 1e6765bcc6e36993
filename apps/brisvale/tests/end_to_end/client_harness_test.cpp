// The harness itself: the real client starts in its window as the program does, on this
// test's own folders, and reaches the tunnel-service simulator through the real plug-in.

#include "client_harness.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>

#include <gtest/gtest.h>

#include "platform/async/wait_for.h"
#include "platform/storage/memory_secret_store.h"
#include "platform/testing/watchdog.h"
#include "providers/account_providers.h"
#include "providers/nodes_load_provider.h"
#include "services/windows/native_vpn_service.h"
#include "tools/devstack/backend/backend_simulator.h"
#include "tools/devstack/tunnel-service/tunnel_service_simulator.h"
#include "widgets/navigator.h"
#include "widgets/tappable.h"

namespace brisvale::testing {
namespace {

using namespace std::chrono_literals;

TEST(ClientHarnessTest, TheClientStartsInItsTitledWindowWithTheHomeOnItsOwnFoldersAndStandIns) {
  ClientHarness client;
  ASSERT_TRUE(client.start());

  EXPECT_TRUE(client.window().isVisible());
  EXPECT_EQ(client.window().windowTitle(), QStringLiteral("Orvanta"));
  // The expected size is the default of Options::windowSize, so changing that default breaks this
  // line.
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
  // The wait above has already seen a loaded value, so the dereference has one to read; before
  // that the optional could be empty.
  EXPECT_FALSE(*client.read(isLoggedInProvider).loadedValue());
  // A lower bound, because the test needs proof that the memory store was asked, not how often the
  // start-up reads from it.
  EXPECT_GE(client.secrets().callCount(platform::MemorySecretStore::Operation::read), 1);

  // The plug-in the runner registered carries a status query over the pipe to the simulator.
  const std::optional<platform::Json> status =
      platform::waitForTask(NativeVpnService::instance().queryStatus(), std::chrono::seconds(30));
  ASSERT_TRUE(status.has_value());
  bool sawStatus = false;
  // Searches the whole list instead of one position, so other exchanges before or after the status
  // query do not matter.
  for (const devstack::PipeExchange& exchange : client.tunnelService().exchanges()) {
    sawStatus = sawStatus || exchange.op == "status";
  }
  EXPECT_TRUE(sawStatus);
}

TEST(ClientHarnessTest, ADownBackendStillStartsTheClientAndTheKeysDriveItsWidgets) {
  ClientHarness::Options options;
  options.languageChoice = QStringLiteral("en");
  ClientHarness client(options);
  // Set before start(), so the start-up steps already meet a backend that is down.
  client.backend().setDown(true);
  ASSERT_TRUE(client.start());
  EXPECT_EQ(client.window().windowTitle(), QStringLiteral("Tarnwick Global"));
  // The line list cannot load (nothing cached).
  ASSERT_TRUE(client.waitUntil([&] { return client.read(nodesLoadProvider).hasError(); },
                               QStringLiteral("the line list to fail")));
  // The load has failed by now, yet the route counts no hit: the error comes from the backend
  // being down, not from an answer of that route.
  EXPECT_EQ(client.backend().hits(QStringLiteral("nodes_v2")), 0);

  // A page as a screen pushes it, driven by its keys.
  client.navigator().pushWithoutResult(client.pages().helpCenterPage(client.container()));
  ASSERT_TRUE(client.waitForKey(u"appBar.back"));
  // isShown() only reports; find() with an unknown key would itself add a test failure.
  EXPECT_FALSE(client.isShown(u"no-such-key"));
  ASSERT_TRUE(client.click(u"appBar.back"));
  // Depth goes from 1 to 2 with the push and has to come back to 1. It is waited for because the
  // page may close only after further events have run.
  ASSERT_TRUE(client.waitUntil([&] { return client.navigator().depth() == 1; }, QStringLiteral("the page to close")));
  EXPECT_FALSE(client.isShown(u"appBar.back"));
}

TEST(ClientHarnessTest, WaitsOfOddLengthsEndByTheirDeadlineAndSayWhatTheScreenShowed) {
  ClientHarness client;
  ASSERT_TRUE(client.start());
  // start() waits only for the root, while the messages checked below must list this key, so it
  // has to be on screen first.
  ASSERT_TRUE(client.waitForKey(u"connect-button"));
  const std::chrono::milliseconds lengths[] = {3ms,   11ms,  19ms,  37ms,  53ms,  67ms,  89ms,  103ms, 127ms, 151ms,
                                               173ms, 181ms, 223ms, 241ms, 263ms, 307ms, 347ms, 389ms, 433ms, 457ms};
  for (const std::chrono::milliseconds length : lengths) {
    // Made anew in each round, with five seconds on top of the wait under test: 5003 ms for the 3
    // ms wait, 5457 ms for the last.
    const platform::testing::Watchdog watchdog(length + 5s);
    QElapsedTimer clock;
    clock.start();
    // The condition never holds, so only the deadline can end the wait. The clock starts before
    // the call, so a correct wait measures at least its full length.
    const ::testing::AssertionResult waited = client.waitUntil([] { return false; }, QStringLiteral("nothing"), length);
    EXPECT_GE(clock.elapsed(), length.count()) << "returned before its deadline";
    ASSERT_FALSE(waited) << length.count() << " ms";
    const std::string message = waited.message();
    // For the 37 ms round the text looked for is "waited 37 ms for nothing", built from the length
    // and the name passed to waitUntil().
    EXPECT_NE(message.find("waited " + std::to_string(length.count()) + " ms for nothing"), std::string::npos)
        << message;
    EXPECT_NE(message.find("top: homePage"), std::string::npos) << message;
    EXPECT_NE(message.find("connect-button"), std::string::npos) << message;
  }
}

TEST(ClientHarnessTest, APressOnAnInertOrDisabledControlFailsAtOnceAndTheWaitForAPressableOneSaysSo) {
  ClientHarness client;
  ASSERT_TRUE(client.start());
  // Without setAction() the widget is enabled but has nothing to run, which is the inert case. The
  // home page is its parent and so owns it.
  auto* inert = new Tappable(client.navigator().home());
  inert->setObjectName(QStringLiteral("harness.inert"));
  inert->setGeometry(0, 0, 40, 40);
  // A child added to a parent that is already visible stays hidden until it is shown explicitly.
  inert->show();
  // Puts it above the page's own widgets in that corner, since click() also fails on a covered
  // widget and would then give another reason.
  inert->raise();
  auto* disabled = new Tappable(client.navigator().home());
  disabled->setObjectName(QStringLiteral("harness.disabled"));
  // With an action set, being disabled is the only thing left that can refuse the press.
  disabled->setAction([] {});
  disabled->setEnabled(false);
  disabled->setGeometry(50, 0, 40, 40);
  disabled->show();

  const ::testing::AssertionResult inertPress = client.click(u"harness.inert");
  ASSERT_FALSE(inertPress);
  EXPECT_NE(std::string(inertPress.message()).find("has no action (inert)"), std::string::npos) << inertPress.message();
  const ::testing::AssertionResult disabledPress = client.click(u"harness.disabled");
  ASSERT_FALSE(disabledPress);
  EXPECT_NE(std::string(disabledPress.message()).find("is disabled"), std::string::npos) << disabledPress.message();

  // Short because this wait is meant to run out: the widget is shown all along but gets no action
  // until later.
  const ::testing::AssertionResult waited = client.waitForPressable(u"harness.inert", 50ms);
  ASSERT_FALSE(waited);
  EXPECT_NE(std::string(waited.message()).find("\"harness.inert\" to show and take a press"), std::string::npos)
      << waited.message();
  bool pressed = false;
  // The same widget becomes pressable just by gaining an action, which shows that the earlier
  // refusals did not come from its place or visibility.
  inert->setAction([&] { pressed = true; });
  ASSERT_TRUE(client.waitForPressable(u"harness.inert", 1s));
  ASSERT_TRUE(client.click(u"harness.inert"));
  // Waits for the flag instead of reading it at once, so an action that runs from the event loop
  // after click() returns also counts.
  EXPECT_TRUE(client.waitUntil([&] { return pressed; }, QStringLiteral("the press")));
}

}  // namespace
}  // namespace brisvale::testing
