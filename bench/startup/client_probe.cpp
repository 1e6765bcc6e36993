// The client as main.cpp starts it, plus the first-paint report of its home screen.

#include "bench/startup/first_paint_report.h"
#include "client_run_options.h"
#include "pages/app_main.h"
#include "widgets/navigator.h"

int main(int argc, char** argv) {
  brisvale::AppRunOptions options = brisvale::clientRunOptions();
  options.onRootShown = [](brisvale::VpnRoot& root) { new FirstPaintReport(*root.navigator().home()); };
  return brisvale::runApplication(argc, argv, std::move(options));
}
