// The device screen in the real client against the backend simulator over HTTPS (the
// end-to-end harness): the list with this device, an unbind and its limits, and a session
// ended by the server switching the screen to the sign-in prompt.

#include "pages/account/device_management_page.h"

#include <gtest/gtest.h>

#include <QMainWindow>

#include "app/vpn_root.h"
#include "client_harness.h"
#include "platform/storage/memory_secret_store.h"
#include "providers/account_providers.h"
#include "tools/devstack/backend/account_area.h"
#include "widget_finder.h"
#include "widgets/navigator.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;
using devstack::AccountArea;
using testing::ClientHarness;

// Runs the device screen in the real client and checks what the user sees after a list load, an
// unbind and a revoked session. open() signs Alice in, starts the client, pushes the page and
// waits for a row, so the tests begin with a loaded list. They then read or change the simulator's
// own records through client.accounts() and wait for the window to follow, because answers arrive
// over HTTPS some time after a click.
const QString kAlice = QString::fromLatin1(AccountArea::kAliceEmail);

class DeviceManagementPageTest : public ::testing::Test {
 protected:
  void open() {
    ASSERT_TRUE(client.signInBeforeStart(kAlice, QString::fromLatin1(AccountArea::kAlicePassword)));
    ASSERT_TRUE(client.start());
    client.navigator().pushWithoutResult(client.pages().deviceManagementPage(client.container()));
    // The phone's presence decides whether this row exists, so the unbind test can wait for the
    // same key to disappear.
    ASSERT_TRUE(client.waitForKey(u"device-row-1"));
  }
  // Holds only until the unbind: the phone is the account's first device, and this installation is
  // the last.
  QString phoneId() { return client.accounts().user(kAlice)->devices.front().id; }
  ::testing::AssertionResult unbindPhone() {
    // The row's button only opens the question; the request needs the confirm click as well. The
    // first step that fails is returned with its message.
    if (auto r = client.click(u"device-unbind-"_s + phoneId()); !r) return r;
    if (auto r = client.waitForKey(u"dialog.confirm"); !r) return r;
    return client.click(u"dialog.confirm");
  }

  ClientHarness client;
};

TEST_F(DeviceManagementPageTest, ListsTheDevicesWithThisOneMarked) {
  open();
  const QStringList texts = testing::visibleTexts(client.window());
  EXPECT_TRUE(texts.contains(u"Alice's phone"_s));
  EXPECT_TRUE(texts.contains(u"30 天内还可解绑 3 次"_s));
  EXPECT_TRUE(texts.contains(truncateDeviceLabel(client.deviceId())));
  // This installation is listed as current, without an unbind button.
  EXPECT_FALSE(client.isShown(u"device-unbind-"_s + client.accounts().user(kAlice)->devices.back().id));
  EXPECT_TRUE(client.isShown(u"device-unbind-"_s + phoneId()));
  EXPECT_TRUE(testing::labelsNotInPlainText(client.window()).isEmpty());
}

TEST_F(DeviceManagementPageTest, AnUnbindReloadsTheListWithTheCount) {
  open();
  ASSERT_TRUE(unbindPhone());
  ASSERT_TRUE(client.waitForSnackBar(u"设备已解绑 · 30 天内还可解绑 2 次"_s));
  // The snack bar may show before the list has been loaded again, so the new count is read after
  // the row has gone.
  ASSERT_TRUE(client.waitUntil([&] { return !client.isShown(u"device-row-1"); }, u"the phone gone"_s));
  EXPECT_TRUE(testing::visibleTexts(client.window()).contains(u"30 天内还可解绑 2 次"_s));
}

TEST_F(DeviceManagementPageTest, NoUnbindsLeftShowsTheCooldownAndKeepsTheList) {
  open();
  // Changed after the list was loaded, so the screen still offers the button and the refusal comes
  // from the server.
  client.accounts().user(kAlice)->remainingUnbinds = 0;
  client.accounts().user(kAlice)->nextUnbindAllowedAt = QDateTime::fromString(u"2026-03-05T01:07:00Z"_s, Qt::ISODate);
  ASSERT_TRUE(unbindPhone());
  MembershipApiException refusal(u"x"_s, u"err_device_unbind_cooldown"_s, 429, std::nullopt,
                                 u"2026-03-05T01:07:00.000Z"_s);
  // The expected text is computed from an equal refusal, since the clock time in it depends on the
  // time zone.
  ASSERT_TRUE(client.waitForSnackBar(deviceUnbindCooldownMessage(refusal)));
  EXPECT_TRUE(client.isShown(u"device-row-1"));
}

TEST_F(DeviceManagementPageTest, ASessionEndedByTheServerShowsTheSignInPrompt) {
  open();
  // This changes the simulator alone; the reload below is the request in which the client meets
  // the ended session.
  client.accounts().revokeSessions(kAlice);
  client.container().invalidate(deviceListProvider);  // any reload of the list
  ASSERT_TRUE(client.waitForKey(u"device-sign-in-button"));
  EXPECT_TRUE(testing::visibleTexts(client.window()).contains(u"登录后可查看已绑定设备并解绑旧设备。"_s));
  ASSERT_TRUE(client.click(u"device-sign-in-button"));
  ASSERT_TRUE(client.waitForKey(u"login-submit-button"));
}

}  // namespace
}  // namespace brisvale
