/*
 * Hands out two shared keys from function-local statics, so their construction cannot depend on
 * initialisation order between source files.
 */
#include "widgets/root_keys.h"

#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

namespace brisvale {

GlobalKey<Navigator>& rootNavigatorKey() {
  static GlobalKey<Navigator> key;
  return key;
}

GlobalKey<OverlayHost>& rootScaffoldMessengerKey() {
  static GlobalKey<OverlayHost> key;
  return key;
}

}  // namespace brisvale
