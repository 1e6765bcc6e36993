// The client as main.cpp starts it, plus the first-paint report of its home screen.

#include "bench/startup/first_paint_report.h"
#include "pages/app_main.h"
#include "tarnwick_windows_vpn/windows/tarnwick_windows_vpn_plugin_c_api.h"
#include "widgets/navigator.h"

int main(int argc, char** argv) {
  brisvale::AppRunOptions options;
  options.plugins = {{"tarnwick_windows_vpn", &TarnwickWindowsVpnPluginCApiRegisterWithRegistrar}};
  options.onRootShown = [](brisvale::VpnRoot& root) { new FirstPaintReport(*root.navigator().home()); };
  return brisvale::runApplication(argc, argv, std::move(options));
}
