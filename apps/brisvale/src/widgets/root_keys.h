#pragma once

#include "widgets/global_key.h"

namespace brisvale {

class Navigator;
class OverlayHost;

// The root page navigator, bound by the root view; made on first use, kept for the process.
GlobalKey<Navigator>& rootNavigatorKey();
// The root overlay host (snack bars, dialogs and sheets from outside a screen); made on first
// use, kept for the process.
GlobalKey<OverlayHost>& rootScaffoldMessengerKey();

}  // namespace brisvale
