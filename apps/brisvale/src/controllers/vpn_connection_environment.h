#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "models/node_catalog_v2.h"
#include "models/node_info.h"

namespace brisvale {

class ProfileApi;

// What the connection controller takes from the account and line state of the application: the
// credential, the profile client, the line catalogue and selection, the signed-in user, and the
// two account actions it triggers. The controller's provider binds it to the state container;
// tests pass their own.
class VpnConnectionEnvironment {
 public:
  virtual ~VpnConnectionEnvironment() = default;

  // The bearer credential without surrounding blanks; absent when none is stored. Throws when
  // protected storage cannot be read.
  virtual QCoro::Task<std::optional<QString>> readToken() = 0;
  virtual std::shared_ptr<ProfileApi> profileApi() = 0;
  // The picker's catalogue when one is loaded.
  virtual std::optional<NodeCatalogV2> nodeCatalog() = 0;
  virtual std::optional<NodeInfo> selectedNode() = 0;
  // The signed-in user's id when a user is loaded.
  virtual std::optional<QString> currentUserId() = 0;
  // The full sign-out.
  virtual QCoro::Task<void> logout() = 0;
  // Starts a refresh of the membership; does not wait for it.
  virtual void refreshMembership() = 0;
};

}  // namespace brisvale
