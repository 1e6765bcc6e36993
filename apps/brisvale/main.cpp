// The client's entry: the runner hosts the application and calls the native plug-in's export.

#include "pages/app_main.h"
#include "tarnwick_windows_vpn/windows/tarnwick_windows_vpn_plugin_c_api.h"

int main(int argc, char** argv) {
  brisvale::AppRunOptions options;
  options.plugins = {{"tarnwick_windows_vpn", &TarnwickWindowsVpnPluginCApiRegisterWithRegistrar}};
  options.rootHooks = brisvale::clientRootHooks();
  return brisvale::runApplication(argc, argv, std::move(options));
}
