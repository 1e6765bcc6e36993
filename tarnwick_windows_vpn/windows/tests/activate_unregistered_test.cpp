// When "TarnwickVpnClientActivate" cannot be registered (id 0, kept for the process), the
// activation path stays off. A binary of its own: the plug-in keeps the id it got first.

#include <gtest/gtest.h>

#include "plugin_test_support.h"

namespace {

using platform::EncodableMap;
using platform::EncodableValue;
using tarnwick_windows_vpn::testing::FakeWindows;
using tarnwick_windows_vpn::testing::PluginHarness;

TEST(ActivateUnregistered, NoActivationWithoutTheMessage) {
  win32compat_testing_fail_register_window_message(TRUE);
  FakeWindows windows;
  PluginHarness harness;
  ASSERT_TRUE(harness.loaded()) << harness.loadError().toStdString();
  const HWND main = windows.add(0x2001, {true, true});

  const platform::ChannelOutcome diagnostics = harness.window("getSingleInstanceDiagnostics");
  ASSERT_TRUE(diagnostics.ok());
  const EncodableMap* map = diagnostics.value->map();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(*map->find(std::string_view("activate_existing_window_supported")), EncodableValue(false));

  // The id stays 0 even once registration works again; no message counts as the activation.
  win32compat_testing_fail_register_window_message(FALSE);
  const UINT activate = RegisterWindowMessageW(L"TarnwickVpnClientActivate");
  EXPECT_EQ(harness.host().sendWindowMessage(main, activate), std::nullopt);
  EXPECT_EQ(harness.host().sendWindowMessage(main, 0), std::nullopt);
  ASSERT_TRUE(harness.roundTrip());  // a call the messages made would have come before its answer
  EXPECT_TRUE(harness.windowCalls().empty());
  EXPECT_TRUE(windows.calls().empty());
  EXPECT_EQ(*harness.window("getSingleInstanceDiagnostics")
                 .value->map()
                 ->find(std::string_view("activate_existing_window_supported")),
            EncodableValue(false));
}

}  // namespace
