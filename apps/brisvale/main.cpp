// The client's entry: the runner hosts the application and calls the native plug-in's export.

#include "controllers/app_lifecycle_refresh_provider.h"
#include "pages/app_main.h"
#include "tarnwick_windows_vpn/windows/tarnwick_windows_vpn_plugin_c_api.h"

int main(int argc, char** argv) {
  brisvale::AppRunOptions options;
  options.plugins = {{"tarnwick_windows_vpn", &TarnwickWindowsVpnPluginCApiRegisterWithRegistrar}};
  // Returning to the foreground refreshes by the time away.
  options.rootHooks.onLifecycleChanged = &brisvale::forwardAppLifecycleState;
  return brisvale::runApplication(argc, argv, std::move(options));
}
