// The home screen in the real client, driven by its automation keys against the backend
// simulator, the tunnel-service simulator and the probe stand-ins: the road from a signed-in
// start through connect, connected and disconnect; a refused connect with its failure card and
// details sheet; a start with the backend down over cached lines; a language switch in place.

#include <QMainWindow>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include "client_harness.h"
#include "controllers/vpn_connection_controller.h"
#include "home_test_support.h"
#include "pages/home/current_node_card.h"
#include "pages/home/home_page.h"
#include "pages/locations/line_picker_list.h"
#include "platform/async/spawn.h"
#include "platform/core/utc_time.h"
#include "providers/nodes_load_provider.h"
#include "providers/nodes_load_writer.h"
#include "providers/selected_node_provider.h"
#include "services/cache/local_cache_store.h"
#include "tools/devstack/backend/account_area.h"
#include "tools/devstack/backend/backend_simulator.h"
#include "tools/devstack/backend/vpn_area.h"
#include "tools/devstack/probe/probe_standins.h"
#include "tools/devstack/tunnel-service/tunnel_service_simulator.h"
#include "widgets/app_language_picker.h"
#include "widgets/elided_label.h"
#include "widgets/navigator.h"

namespace brisvale::testing {
namespace {

using devstack::AccountArea;

// The text of the shown label with that key; empty while none is shown.
QString textOf(ClientHarness& client, QStringView key) {
  if (!client.isShown(key)) return QString();
  const ElidedLabel* label = client.find<ElidedLabel>(key);
  return label != nullptr ? label->text() : QString();
}

// The line the home's card shows; none while no card or no line is shown.
std::optional<CurrentNodeCardView> lineCard(ClientHarness& client) {
  if (!client.isShown(u"current-node-card")) return std::nullopt;
  QWidget* keyed = client.find(u"current-node-card");
  while (keyed != nullptr && qobject_cast<CurrentNodeCard*>(keyed) == nullptr) keyed = keyed->parentWidget();
  const auto* card = qobject_cast<CurrentNodeCard*>(keyed);
  if (card == nullptr || !card->view().hasNode) return std::nullopt;
  return card->view();
}

// Clicks the line picker's card with that key as the mouse would, scrolled into view in the
// shown list that holds it (the cards are rows of a list view, not widgets of their own).
::testing::AssertionResult clickCard(ClientHarness& client, const QString& key) {
  for (LinePickerList* list : client.window().findChildren<LinePickerList*>()) {
    if (!list->isVisible()) continue;
    const QRect rect = list->revealCard(key);
    if (rect.isEmpty()) continue;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    client.settle();
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "no shown card " << key.toStdString();
}

// A client started signed in as Alice, its home showing the selected line.
class HomeEndToEndTest : public ::testing::Test {
 protected:
  explicit HomeEndToEndTest(ClientHarness::Options options = {}) : client(std::move(options)) {}

  ::testing::AssertionResult startSignedIn() {
    if (!client.signInBeforeStart(QString::fromLatin1(AccountArea::kAliceEmail),
                                  QString::fromLatin1(AccountArea::kAlicePassword))) {
      return ::testing::AssertionFailure() << "the backend refused Alice";
    }
    if (auto started = client.start(); !started) return started;
    return client.waitUntil([this] { return lineCard(client).has_value() && !client.isShown(u"homeLogin.signIn"); },
                            QStringLiteral("the signed-in home with its line"));
  }

  VpnUiState state() const { return client.read(vpnConnectionControllerProvider); }
  HomePage* home() const { return qobject_cast<HomePage*>(client.navigator().home()); }

  ::testing::AssertionResult connectByKey() {
    if (auto clicked = client.click(u"connect-button"); !clicked) return clicked;
    return client.waitUntil([this] { return client.isShown(u"disconnect-button"); }, QStringLiteral("connected"));
  }

  // The network card shows the exit the probe saw through the tunnel (the probe answers after
  // the connect has ended).
  bool exitAddressShown() {
    return textOf(client, u"networkStatusCard.exitIp").contains(QLatin1String(devstack::kStandinExitAddress));
  }

  ClientHarness client;
};

TEST_F(HomeEndToEndTest, ConnectShowsTheNetworkCardAndDisconnectReturnsToIdle) {
  ASSERT_TRUE(startSignedIn());
  const std::optional<NodeInfo> line = client.read(selectedNodeProvider);
  ASSERT_TRUE(line.has_value());
  EXPECT_FALSE(lineCard(client)->title.isEmpty());
  EXPECT_FALSE(client.isShown(u"failureCompact.title"));

  ASSERT_TRUE(connectByKey());
  EXPECT_EQ(state().phase, VpnConnectionPhase::connected);
  // The network card shows the exit the probe saw through the new tunnel.
  ASSERT_TRUE(
      client.waitUntil([&] { return exitAddressShown(); }, QStringLiteral("the exit address on the network card")));
  EXPECT_FALSE(client.isShown(u"failureCompact.title"));
  // The profile asked for was the selected line's.
  const auto profiles = client.backend().server().requestsTo("POST", "/api/profile");
  ASSERT_FALSE(profiles.empty());
  EXPECT_EQ(profiles.back().json().value_or(platform::Json()).value("node_id", std::string()), line->id.toStdString());

  ASSERT_TRUE(client.click(u"disconnect-button"));
  ASSERT_TRUE(
      client.waitUntil([&] { return client.isShown(u"connect-button") && state().phase == VpnConnectionPhase::idle; },
                       QStringLiteral("disconnected")));
  EXPECT_FALSE(client.isShown(u"failureCompact.title"));
  EXPECT_EQ(client.navigator().depth(), 1);
}

TEST_F(HomeEndToEndTest, ARefusedConnectShowsItsFailureCardAndDetailsSheet) {
  client.tunnelService().setConnectOutcome(devstack::ConnectOutcome::Denied, "policy refused the tunnel");
  ASSERT_TRUE(startSignedIn());
  ASSERT_TRUE(client.click(u"connect-button"));
  ASSERT_TRUE(client.waitForKey(u"failureCompact.title"));
  EXPECT_EQ(state().phase, VpnConnectionPhase::failed);
  EXPECT_EQ(textOf(client, u"failureCompact.title"), QStringLiteral("连接失败"));
  const QString failure = textOf(client, u"failureCompact.text");
  EXPECT_FALSE(failure.isEmpty());
  EXPECT_TRUE(client.isShown(u"connect-button"));

  ASSERT_TRUE(client.click(u"failureCompact.failureDetails"));
  ASSERT_TRUE(client.waitForKey(u"failureSheet"));
  EXPECT_TRUE(client.isShown(u"failurePanel.retry"));
  EXPECT_TRUE(client.isShown(u"failurePanel.switchLine"));

  // The service takes the connect now: the sheet's retry closes it and connects again.
  client.tunnelService().setConnectOutcome(devstack::ConnectOutcome::Success);
  ASSERT_TRUE(client.click(u"failurePanel.retry"));
  ASSERT_TRUE(client.waitUntil([&] { return !client.isShown(u"failureSheet"); }, QStringLiteral("the sheet to close")));
  ASSERT_TRUE(client.waitUntil([&] { return client.isShown(u"disconnect-button"); }, QStringLiteral("connected")));
  EXPECT_FALSE(client.isShown(u"failureCompact.title"));
}

// The line list as the client cached it on an earlier run.
ClientHarness::Options withCachedLines() {
  ClientHarness::Options options;
  options.preferences[CacheKeys::nodes] =
      writeNodesLoadEnvelopeText(sampleLines(), *platform::parseIso(u"2026-06-26T08:00:00Z"));
  return options;
}

class HomeWithCachedLinesTest : public HomeEndToEndTest {
 protected:
  HomeWithCachedLinesTest() : HomeEndToEndTest(withCachedLines()) {}
};

TEST_F(HomeWithCachedLinesTest, ABackendDownStartShowsTheCachedLinesWithTheErrorCardAndItsRetry) {
  ASSERT_TRUE(client.signInBeforeStart(QString::fromLatin1(AccountArea::kAliceEmail),
                                       QString::fromLatin1(AccountArea::kAlicePassword)));
  client.backend().setDown(true);
  ASSERT_TRUE(client.start());
  // The error card follows the failed fetch, the line card the cached list read on its own.
  ASSERT_TRUE(client.waitUntil([&] { return client.isShown(u"home-node-load-error") && lineCard(client).has_value(); },
                               QStringLiteral("the error card over the cached line")));
  EXPECT_TRUE(client.read(nodesLoadProvider).hasValue());
  ASSERT_TRUE(client.waitForPressable(u"homeNodeLoadError.retry"));

  client.backend().setDown(false);
  const int fetched = client.backend().hits(QString::fromLatin1(devstack::VpnArea::kNodesV2));
  ASSERT_TRUE(client.click(u"homeNodeLoadError.retry"));
  ASSERT_TRUE(client.waitUntil(
      [&] {
        // The fresh list from the backend, not the cached one revalidating.
        const auto load = client.read(nodesLoadProvider).loadedValue();
        return load && !load->isFromCache() && !client.isShown(u"home-node-load-error");
      },
      QStringLiteral("the error card to go after the retry")));
  EXPECT_GT(client.backend().hits(QString::fromLatin1(devstack::VpnArea::kNodesV2)), fetched);
  EXPECT_TRUE(lineCard(client).has_value());
}

TEST_F(HomeEndToEndTest, SwitchingTheLanguageRetranslatesTheOpenHomeInPlaceAndKeepsTheConnection) {
  ASSERT_TRUE(startSignedIn());
  ASSERT_TRUE(connectByKey());
  ASSERT_TRUE(
      client.waitUntil([&] { return exitAddressShown(); }, QStringLiteral("the exit address on the network card")));
  const QString chineseStatus = textOf(client, u"homeStatusLine.text");
  const QPointer<HomePage> page = home();
  const QPointer<QWidget> power = client.find(u"disconnect-button");
  ASSERT_TRUE(page && power);

  // The language sheet as the settings open it, answered by its key.
  platform::spawn(showAppLanguagePicker(page.data(), client.container()), QStringLiteral("language sheet"));
  ASSERT_TRUE(client.waitForKey(u"appLanguage.en"));
  ASSERT_TRUE(client.click(u"appLanguage.en"));
  ASSERT_TRUE(
      client.waitUntil([&] { return !client.isShown(u"appLanguage.en"); }, QStringLiteral("the sheet to close")));

  ASSERT_TRUE(client.waitUntil([&] { return textOf(client, u"homeStatusLine.text") != chineseStatus; },
                               QStringLiteral("the status line in English")));
  EXPECT_EQ(client.window().windowTitle(), QStringLiteral("Tarnwick Global"));
  // The same page and widgets, still connected.
  EXPECT_EQ(home(), page.data());
  EXPECT_EQ(client.find(u"disconnect-button"), power.data());
  EXPECT_EQ(state().phase, VpnConnectionPhase::connected);
  EXPECT_TRUE(exitAddressShown());
}

TEST_F(HomeEndToEndTest, WhileConnectedAnotherLineChosenInThePickerIsConnected) {
  ASSERT_TRUE(startSignedIn());
  ASSERT_TRUE(connectByKey());
  const std::optional<NodeInfo> first = client.read(selectedNodeProvider);
  ASSERT_TRUE(first.has_value());
  const QString next = first->id == u"jp-01" ? QStringLiteral("hk-02") : QStringLiteral("jp-01");
  const std::optional<QString> firstRun = state().sessionId;

  // The switch asks first while connected, then the picker opens on its Mainland China tab.
  ASSERT_TRUE(client.click(u"switch-node-button"));
  ASSERT_TRUE(client.waitForKey(u"appConfirmDialog.primary"));
  ASSERT_TRUE(client.click(u"appConfirmDialog.primary"));
  ASSERT_TRUE(client.waitForKey(u"node-tab-international"));
  EXPECT_TRUE(client.isShown(u"locationsPage"));
  ASSERT_TRUE(client.click(u"node-tab-international"));
  ASSERT_TRUE(clickCard(client, QStringLiteral("node-card-") + next));

  // The page closed with the line; the client reconnects on it (a run of its own, its profile
  // asked for) and ends connected. The line is chosen before the old run ends, so connected
  // alone is not it.
  const auto lastProfileNode = [&] {
    const auto profiles = client.backend().server().requestsTo("POST", "/api/profile");
    return profiles.empty() ? std::string()
                            : profiles.back().json().value_or(platform::Json()).value("node_id", std::string());
  };
  ASSERT_TRUE(client.waitUntil(
      [&] {
        const std::optional<NodeInfo> selected = client.read(selectedNodeProvider);
        return selected && selected->id == next && state().sessionId != firstRun &&
               lastProfileNode() == next.toStdString() && state().phase == VpnConnectionPhase::connected &&
               client.isShown(u"disconnect-button");
      },
      QStringLiteral("connected on the new line")));
  EXPECT_EQ(client.navigator().depth(), 1);
  ASSERT_TRUE(lineCard(client).has_value());
}

}  // namespace
}  // namespace brisvale::testing
