/*
 * Converts the C registrar handle into the embedding's C++ registrar and passes it to the plug-in
 * class, which registers itself there.
 */
#include "tarnwick_windows_vpn_plugin_c_api.h"

#include "platform/embedding/plugin_registrar.h"
#include "tarnwick_windows_vpn_plugin.h"

void TarnwickWindowsVpnPluginCApiRegisterWithRegistrar(BrisvaleDesktopPluginRegistrarRef registrar) {
  tarnwick_windows_vpn::TarnwickWindowsVpnPlugin::RegisterWithRegistrar(
      platform::PluginRegistrarManager::instance().getRegistrar<platform::PluginRegistrar>(registrar));
}
