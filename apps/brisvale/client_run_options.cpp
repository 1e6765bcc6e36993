#include "client_run_options.h"

#include "controllers/app_lifecycle_refresh_provider.h"
#include "tarnwick_windows_vpn/windows/tarnwick_windows_vpn_plugin_c_api.h"

namespace brisvale {

AppRunOptions clientRunOptions() {
  AppRunOptions options;
  options.plugins = {{"tarnwick_windows_vpn", &TarnwickWindowsVpnPluginCApiRegisterWithRegistrar}};
  // Returning to the foreground refreshes by the time away.
  options.rootHooks.onLifecycleChanged = &forwardAppLifecycleState;
  return options;
}

}  // namespace brisvale
