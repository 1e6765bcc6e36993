// The client as main.cpp starts it, plus the first-paint report of its home screen.
// `--end-at-first-frame` ends the process right after that report.

#include "app/app_main.h"
#include "bench/startup/first_paint_report.h"
#include "client_run_options.h"
#include "widgets/navigator.h"

#include <cstring>

int main(int argc, char** argv) {
  const bool endAtFirstFrame = argc > 1 && std::strcmp(argv[argc - 1], "--end-at-first-frame") == 0;
  brisvale::AppRunOptions options = brisvale::clientRunOptions();
  options.onRootShown = [endAtFirstFrame](brisvale::VpnRoot& root) {
    new FirstPaintReport(*root.navigator().home(), endAtFirstFrame);
  };
  return brisvale::runApplication(argc, argv, std::move(options));
}
