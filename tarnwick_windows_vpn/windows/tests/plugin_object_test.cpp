// The plug-in object built into the test (not loaded): what its destructor unregisters.

#include <gtest/gtest.h>

#include "platform/embedding/desktop_embedding.h"
#include "platform/embedding/plugin_registrar.h"
#include "tarnwick_windows_vpn_plugin.h"

namespace {

using tarnwick_windows_vpn::TarnwickWindowsVpnPlugin;

TEST(TarnwickWindowsVpnPluginObject, UnregistersOnlyItsOwnDelegate) {
  platform::DesktopEmbedding embedding;
  {
    platform::PluginRegistrar registrar(embedding.createRegistrar("object_test"));
    const int32_t other = registrar.registerTopLevelWindowProcDelegate(
        [](void*, uint32_t, uintptr_t, intptr_t) -> std::optional<intptr_t> { return std::nullopt; });
    ASSERT_GE(other, 1);
    {
      TarnwickWindowsVpnPlugin unregistered(&registrar);  // never registered: its id is 0
      EXPECT_EQ(unregistered.window_proc_id(), 0);
    }
    EXPECT_EQ(embedding.windowProcDelegateCount(), 1u);

    TarnwickWindowsVpnPlugin::RegisterWithRegistrar(&registrar);
    EXPECT_EQ(embedding.windowProcDelegateCount(), 2u);
  }  // the registrar destroys the plug-in (its delegate goes) and drops the other delegate
  EXPECT_EQ(embedding.windowProcDelegateCount(), 0u);
  { TarnwickWindowsVpnPlugin withoutRegistrar(nullptr); }
  embedding.shutdown();
}

}  // namespace
