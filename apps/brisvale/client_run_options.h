#pragma once

// What the client program passes to the start-up: the native plug-in whose export the runner
// calls and the root's lifecycle hook. main.cpp and the end-to-end test harness start the
// client with these same options.

#include "pages/app_main.h"

namespace brisvale {

AppRunOptions clientRunOptions();

}  // namespace brisvale
