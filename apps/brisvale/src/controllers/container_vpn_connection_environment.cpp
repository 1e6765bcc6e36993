// The controller's environment over the state container: every read goes to a provider at the
// moment it is asked, so a reload of the line list or the account is seen by the next step.

#include <QLoggingCategory>

#include "controllers/auth_actions.h"
#include "controllers/vpn_connection_controller.h"
#include "platform/async/spawn.h"
#include "providers/account_notifiers.h"
#include "providers/account_providers.h"
#include "providers/nodes_load_provider.h"
#include "providers/selected_node_provider.h"
#include "services/api_providers.h"
#include "services/cache/auth_token_store.h"
#include "services/profile_api.h"

Q_LOGGING_CATEGORY(lcVpnEnvironment, "brisvale.controllers.vpn_environment", QtWarningMsg)

namespace brisvale {

namespace {

// A read of the line or account state; a provider in error counts as no value.
template <typename Read>
auto readOrNone(const char* what, Read read) -> decltype(read()) {
  try {
    return read();
  } catch (const std::exception& error) {
    qCWarning(lcVpnEnvironment) << what << "unreadable:" << error.what();
    return {};
  }
}

class ContainerVpnConnectionEnvironment final : public VpnConnectionEnvironment {
 public:
  explicit ContainerVpnConnectionEnvironment(platform::Ref& ref) : ref_(ref) {}

  QCoro::Task<std::optional<QString>> readToken() override {
    AuthTokenStore* tokens = ref_.read(authTokenStoreProvider);
    return tokens->readToken();
  }

  std::shared_ptr<ProfileApi> profileApi() override { return ref_.read(profileApiProvider); }

  std::optional<NodeCatalogV2> nodeCatalog() override {
    return readOrNone("line catalogue", [this] { return ref_.read(nodeCatalogV2Provider); });
  }

  std::optional<NodeInfo> selectedNode() override {
    return readOrNone("selected line", [this] { return ref_.read(selectedNodeProvider); });
  }

  std::optional<QString> currentUserId() override {
    return readOrNone("current user", [this]() -> std::optional<QString> {
      const auto loaded = ref_.read(currentUserProvider).loadedValue();
      if (!loaded || loaded->data().id.isEmpty()) return std::nullopt;
      return loaded->data().id;
    });
  }

  QCoro::Task<void> logout() override {
    const std::shared_ptr<AuthActions> actions = ref_.read(authActionsProvider);
    co_await actions->logout();
  }

  void refreshMembership() override {
    platform::spawn(ref_.notifier(membershipInfoProvider).refresh(), QStringLiteral("membership refresh"));
  }

 private:
  platform::Ref& ref_;
};

}  // namespace

VpnConnectionController::EnvironmentFactory VpnConnectionController::containerEnvironment() {
  return [](platform::Ref& ref) { return std::make_unique<ContainerVpnConnectionEnvironment>(ref); };
}

const platform::NotifierProvider<VpnConnectionController, VpnUiState> vpnConnectionControllerProvider{
    "vpnConnectionControllerProvider"};

}  // namespace brisvale
