/*
 * Gives the runner one plug-in, by name and registration export, plus the root seams; other
 * options keep their defaults.
 */
#include "client_run_options.h"

#include "tarnwick_windows_vpn/windows/tarnwick_windows_vpn_plugin_c_api.h"

namespace brisvale {

AppRunOptions clientRunOptions() {
  AppRunOptions options;
  options.plugins = {{"tarnwick_windows_vpn", &TarnwickWindowsVpnPluginCApiRegisterWithRegistrar}};
  options.rootSeams = clientRootSeams();
  return options;
}

}  // namespace brisvale
