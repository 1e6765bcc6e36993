/*
 * Builds the connection chain step by step and hands the caller a running controller. start() sets
 * up the folders and environment variables, starts the simulators and loads the plug-in. It then
 * stacks the channel client, parent service, native service, API and probe, each using objects
 * made before it, and last gives them to the controller through the container's overrides.
 * Published states come back through one subscription into phases_ and Options::onState.
 * controller(), state() and lineFromBackend() use objects that start() makes, so it must have
 * succeeded first; the destructor takes the chain down in a set order.
 */
#include "connection_chain.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

#include "platform/async/wait_for.h"
#include "services/host_resolver.h"
#include "services/windows/windows_vpn_ipc_backend.h"
#include "tools/devstack/backend/vpn_area.h"

namespace brisvale::testing {

using platform::Json;
using platform::nameOf;

namespace {

const QString kToken = QStringLiteral("chain-token");

}  // namespace

QString ConnectionChain::credential() { return kToken; }

ConnectionChain::ConnectionChain(Paths paths, platform::Scheduler& scheduler)
    : ConnectionChain(std::move(paths), scheduler, Options{}) {}

ConnectionChain::ConnectionChain(Paths paths, platform::Scheduler& scheduler, Options options)
    : paths_(std::move(paths)),
      scheduler_(scheduler),
      options_(std::move(options)),
      sc_(commands_, paths_.scProgram),
      activeServiceWait_(sc_, scheduler_),
      parts_(scheduler_, std::chrono::milliseconds(0)) {}

ConnectionChain::~ConnectionChain() {
  // Closed first so that no state published during the teardown reaches the listener, which writes
  // to phases_ and calls onState.
  subscription_.close();
  container_.reset();  // the controller before what it borrows
  // From here on each object goes before the one it borrows: native_ makes backends over client_
  // and parent_, and client_ speaks through the messenger of host_.
  native_.reset();
  parent_.reset();
  client_.reset();
  host_.reset();  // the plug-in goes before the pipe's server
  tunnelService_.reset();
}

std::optional<QString> ConnectionChain::start() {
  // Both environment variables set below hold for the whole process, so the chain started last
  // decides them. A child process inherits the values of the moment it starts and must therefore
  // be started after this.
  if (!dir_.isValid()) return QStringLiteral("no temporary folder");
  ::setenv("BRISVALE_PIPE_DIR", pipeFolder().toUtf8().constData(), 1);
  // An installation under PROGRAMFILES, laid out as on Windows.
  const QString serviceDir = dir_.path() + "/pf/Tarnwick/service";
  QDir().mkpath(serviceDir);
  QFile exe(serviceDir + "/TarnwickVpnService.exe");
  if (!exe.open(QIODevice::WriteOnly)) return QStringLiteral("cannot lay out the installation");
  exe.close();
  ::setenv("PROGRAMFILES", (dir_.path() + "/pf").toUtf8().constData(), 1);

  if (options_.inProcessTunnelService) {
    devstack::TunnelServiceSimulator::Options options;
    options.controlSocket = true;  // the `sc` stand-in asks the simulator over it
    tunnelService_ = std::make_unique<devstack::TunnelServiceSimulator>(options);
    std::string error;
    if (!tunnelService_->start(&error)) return QString::fromStdString(error);
  }
  platform::HeadlessEmbeddingHostOptions hostOptions;
  hostOptions.pluginSettings["tarnwick_windows_vpn.pipe_io_bound_ms"] = std::to_string(options_.pipeIoBoundMs);
  host_ = std::make_unique<platform::HeadlessEmbeddingHost>(hostOptions);
  QString loadError;
  if (!host_->loadPlugin(paths_.pluginLibrary, "TarnwickWindowsVpnPluginCApiRegisterWithRegistrar", &loadError)) {
    return loadError;
  }
  client_ = std::make_unique<tarnwick_windows_vpn::MethodChannelTarnwickWindowsVpn>(host_->embedding().appMessenger());
  parent_ = std::make_unique<WindowsVpnParentService>(
      WindowsServiceSeams{sc_, scheduler_, systemEnvironment_, files_, process_, parts_.ringLog, readiness_});
  // The backend is made by a factory that refers to client_ and parent_ through this chain, so
  // both must exist before it is called and stay until native_ is gone.
  native_ = std::make_unique<NativeVpnService>(
      [this] { return std::make_unique<WindowsVpnIpcBackend>(*client_, *parent_, parts_.adminBypass); }, parts_.ringLog,
      parts_.events);

  // Port 0 lets the system pick a free one. The origin is known only once the server listens, so
  // this must come before the endpoints below are put together.
  if (!probeTargets_.listen(0)) return probeTargets_.errorString();
  // The same credential goes to both ends: the backend accepts it here, and the next line puts it
  // where the client's token store looks.
  backend_.state().acceptToken(kToken);
  parts_.secrets.seed(QString::fromLatin1(AuthTokenStore::kCredentialName), kToken);
  ApiTimeouts timeouts;
  timeouts.client = {std::chrono::seconds(5), std::chrono::seconds(10), std::chrono::seconds(10)};
  timeouts.profile = options_.profileTimeout;
  api_ = std::make_shared<ApiService>(
      ApiService::buildHttpClient(backend_.origin(), backend_.clientConfiguration(), timeouts.client), parts_.tokens,
      timeouts);
  environment_.emplace(parts_.tokens, std::make_shared<ProfileApi>(api_), parts_.trace);

  ConnectivityProbeEndpoints endpoints;
  endpoints.healthUrl = backend_.origin() + "/health";
  endpoints.domesticSiteUrl = probeTargets_.origin() + "/";
  endpoints.dnsHost = QStringLiteral("localhost");
  endpoints.ipEchoUrl = probeTargets_.origin() + "/echo";
  endpoints.ipEchoLabel = QStringLiteral("echo");
  endpoints.http204Url = probeTargets_.origin() + "/generate_204";
  endpoints.http204Label = QStringLiteral("gen204");
  endpoints.firstGeoSource = QStringLiteral("geo-one");
  endpoints.secondGeoUrl = probeTargets_.origin() + "/geo2";
  endpoints.secondGeoSource = QStringLiteral("geo-two");
  // The probe's own delays as the build has them; generous request limits, since a TLS
  // handshake under the sanitizers is slow.
  ConnectivityProbeTimings timings;
  timings.outboundRequestTimeout = timings.requestTimeout = timings.dnsTimeout = timings.geoTimeout =
      std::chrono::seconds(60);
  probe_ = std::make_unique<ConnectivityProbeService>(endpoints, timings, HostResolver::system(), parts_.connectivity,
                                                      scheduler_, backend_.clientConfiguration());

  platform::waitForTask(parts_.deviceIdentity.init());
  container_.emplace();
  // The overrides are in place before the first listen() or read(), so that the controller is made
  // over this chain's services.
  overrideController(*container_,
                     parts_.deps(*native_, activeServiceWait_,
                                 [this](NodeInfo node, RoutePurpose purpose, QString sessionId) {
                                   return probe_->probe(std::move(node), purpose, std::move(sessionId));
                                 }),
                     *environment_);
  subscription_ = container_->listen(vpnConnectionControllerProvider,
                                     [this](const std::optional<VpnUiState>&, const VpnUiState& next) {
                                       const QString phase = nameOf(next.phase);
                                       // Only neighbours are folded: connecting, connecting,
                                       // verifying is kept as two entries, while a phase that
                                       // comes back after another is listed again. onState below
                                       // still gets each state, repeats included.
                                       if (phases_.isEmpty() || phases_.back() != phase) phases_ << phase;
                                       if (options_.onState) options_.onState(next);
                                     });
  container_->read(vpnConnectionControllerProvider);
  return std::nullopt;
}

VpnConnectionController& ConnectionChain::controller() { return container_->notifier(vpnConnectionControllerProvider); }

VpnUiState ConnectionChain::state() { return container_->read(vpnConnectionControllerProvider); }

// Hands the list over and leaves an empty one, so each call covers only what came after the call
// before. The next phase is then recorded even when it equals the last one handed out.
QStringList ConnectionChain::takePhases() { return std::exchange(phases_, {}); }

std::optional<NodeInfo> ConnectionChain::lineFromBackend(const QString& nodeId) {
  const NodesLoadResult loaded = platform::waitForTask(api_->loadNodesWithFallback(), std::chrono::seconds(30));
  // The catalogue is stored also when the id is not in the list and the result is nullopt.
  environment_->catalog = loaded.catalog;
  for (const NodeInfo& n : loaded.nodes) {
    if (n.id == nodeId) return n;
  }
  return std::nullopt;
}

}  // namespace brisvale::testing
