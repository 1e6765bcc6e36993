// The main road in the real client by the keyboard alone: real key events (Tab, Shift+Tab,
// typing, Enter, Space, arrows) from a signed-out start through sign-in, connect, the line
// picker, another line and disconnect, against the backend, tunnel-service and probe stand-ins.

#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include "client_harness.h"
#include "controllers/vpn_connection_controller.h"
#include "keyboard.h"
#include "pages/locations/line_picker_list.h"
#include "providers/account_providers.h"
#include "providers/selected_node_provider.h"
#include "tools/devstack/backend/account_area.h"
#include "widgets/navigator.h"

namespace brisvale::testing {
namespace {

using devstack::AccountArea;

// The shown line list that has the keyboard focus, or null.
LinePickerList* focusedList(ClientHarness& client) {
  auto* list = qobject_cast<LinePickerList*>(client.window().focusWidget());
  return list != nullptr && list->isVisible() ? list : nullptr;
}

// Tab until a shown line list has the focus.
::testing::AssertionResult tabToList(ClientHarness& client) {
  for (int i = 0; i < 40 && focusedList(client) == nullptr; ++i) pressKey(client.window(), Qt::Key_Tab);
  if (focusedList(client) != nullptr) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "Tab never reached the line list";
}

// Arrows from the list's first row down to the card with `key`.
::testing::AssertionResult arrowToCard(ClientHarness& client, LinePickerList& list, const QString& key) {
  pressKey(client.window(), Qt::Key_Home);
  for (int i = 0; i < 400; ++i) {
    if (list.currentIndex().data(LinePickerListModel::keyRole).toString() == key) {
      return ::testing::AssertionSuccess();
    }
    pressKey(client.window(), Qt::Key_Down);
  }
  return ::testing::AssertionFailure() << "the arrows never reached " << key.toStdString();
}

::testing::AssertionResult press(ClientHarness& client, QStringView key, Qt::Key how = Qt::Key_Return) {
  if (auto reached = tabTo(client.window(), key); !reached) return reached;
  pressKey(client.window(), how);
  client.settle();
  return ::testing::AssertionSuccess();
}

void type(ClientHarness& client, const QString& text) {
  QTest::keyClicks(client.window().focusWidget(), text);
  client.settle();
}

TEST(KeyboardEndToEnd, TheMainRoadByKeysAlone) {
  ClientHarness client;
  ASSERT_TRUE(client.start());
  const auto state = [&] { return client.read(vpnConnectionControllerProvider); };

  // Sign in: the home's card, the two fields, Enter in the password submits.
  ASSERT_TRUE(client.waitForKey(u"homeLogin.signIn"));
  ASSERT_TRUE(press(client, u"homeLogin.signIn"));
  ASSERT_TRUE(client.waitForKey(u"login-submit-button"));
  ASSERT_TRUE(tabTo(client.window(), u"login-account-input"));
  type(client, QString::fromLatin1(AccountArea::kAliceEmail));
  pressKey(client.window(), Qt::Key_Tab);
  ASSERT_EQ(focusedKey(client.window()), QStringLiteral("login-password-input"));
  type(client, QString::fromLatin1(AccountArea::kAlicePassword));
  pressKey(client.window(), Qt::Key_Return);
  ASSERT_TRUE(client.waitUntil(
      [&] { return client.navigator().depth() == 1 && client.read(isLoggedInProvider).loadedValue() == true; },
      QStringLiteral("signed in, back on the home")));
  ASSERT_TRUE(
      client.waitUntil([&] { return client.isShown(u"connect-button") && !client.isShown(u"homeLogin.signIn"); },
                       QStringLiteral("the signed-in home")));
  ASSERT_TRUE(client.waitUntil([&] { return client.read(selectedNodeProvider).has_value(); },
                               QStringLiteral("a selected line")));
  const QString first = client.read(selectedNodeProvider)->id;

  // Connect with Space on the power button (it takes the focus once it has an action).
  ASSERT_TRUE(client.waitForPressable(u"connect-button"));
  ASSERT_TRUE(press(client, u"connect-button", Qt::Key_Space));
  ASSERT_TRUE(client.waitUntil([&] { return client.isShown(u"disconnect-button"); }, QStringLiteral("connected")));
  const std::optional<QString> firstRun = state().sessionId;

  // The picker: the switch asks first while connected (Shift+Tab to it from the power
  // button), the question's primary button has the focus, Enter goes on.
  ASSERT_TRUE(tabTo(client.window(), u"switch-node-button", /*backwards=*/true));
  pressKey(client.window(), Qt::Key_Return);
  client.settle();
  ASSERT_TRUE(client.waitForKey(u"appConfirmDialog.primary"));
  EXPECT_EQ(focusedKey(client.window()), QStringLiteral("appConfirmDialog.primary"));
  pressKey(client.window(), Qt::Key_Return);
  client.settle();
  ASSERT_TRUE(client.waitForKey(u"node-tab-international"));
  ASSERT_TRUE(press(client, u"node-tab-international", Qt::Key_Space));

  // Another line: into the list, arrows to its card, Enter; the client switches to it in a run
  // of its own (the line is chosen before the old run ends, so connected alone is not it).
  const QString next = first == u"jp-01" ? QStringLiteral("hk-02") : QStringLiteral("jp-01");
  ASSERT_TRUE(tabToList(client));
  ASSERT_TRUE(arrowToCard(client, *focusedList(client), QStringLiteral("node-card-") + next));
  pressKey(client.window(), Qt::Key_Return);
  client.settle();
  ASSERT_TRUE(client.waitUntil(
      [&] {
        const auto selected = client.read(selectedNodeProvider);
        return client.navigator().depth() == 1 && selected && selected->id == next && state().sessionId != firstRun &&
               state().phase == VpnConnectionPhase::connected && client.isShown(u"disconnect-button");
      },
      QStringLiteral("connected on the other line")));

  // Disconnect with Enter on the power button.
  ASSERT_TRUE(press(client, u"disconnect-button"));
  ASSERT_TRUE(
      client.waitUntil([&] { return client.isShown(u"connect-button") && state().phase == VpnConnectionPhase::idle; },
                       QStringLiteral("disconnected")));
}

}  // namespace
}  // namespace brisvale::testing
