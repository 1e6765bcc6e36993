#pragma once

// What the client program passes to the start-up: the native plug-in whose export the runner
// calls and the client's root seams (clientRootSeams). main.cpp, the end-to-end test harness
// and the activation test's client start the client with these same options.

#include "app/app_main.h"

namespace brisvale {

AppRunOptions clientRunOptions();

}  // namespace brisvale
