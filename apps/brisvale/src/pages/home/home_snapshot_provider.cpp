/*
 * Gathers the separate account, line and connection providers into one HomeSnapshot. Each watched
 * provider makes the whole snapshot be built again, so the fields always come from the same pass.
 */
#include "pages/home/home_snapshot_provider.h"

#include "controllers/vpn_connection_controller.h"
#include "providers/account_notifiers.h"
#include "providers/account_providers.h"
#include "providers/nodes_load_provider.h"
#include "providers/selected_node_provider.h"
#include "services/windows/windows_admin_bypass_diagnostics.h"
#include "services/windows/windows_diagnostics_providers.h"

namespace brisvale {

const platform::Provider<HomeSnapshot> homeSnapshotProvider{
    "homeSnapshotProvider", [](platform::Ref& ref) {
      HomeSnapshot snapshot;
      snapshot.nodes = ref.watch(nodesLoadProvider);
      snapshot.catalog = ref.watch(nodeCatalogV2Provider);
      snapshot.selectedNode = ref.watch(selectedNodeProvider);
      snapshot.connection = ref.watch(vpnConnectionControllerProvider);
      snapshot.signedIn = ref.watch(isLoggedInProvider);
      snapshot.user = ref.watch(currentUserProvider);
      snapshot.membership = ref.watch(membershipInfoProvider);
      // Read, not watched: a change of this flag alone does not rebuild the snapshot. It is
      // sampled again whenever one of the watched values changes.
      snapshot.lastConnectSafeMode = ref.read(windowsAdminBypassDiagnosticsProvider)->isLastConnectSafeMode();
      return snapshot;
    }};

}  // namespace brisvale
