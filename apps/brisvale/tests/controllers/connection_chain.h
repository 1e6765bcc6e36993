#pragma once

// The connection controller over the real chain on this machine, for the end-to-end test and
// the connect benchmark: the profile request over HTTPS to the backend simulator,
// NativeVpnService -> IPC backend -> application channel -> the embedding's messenger -> the real
// plug-in library -> the POSIX pipe -> the tunnel-service simulator (with the devstack `sc` run
// as a process), and the connectivity probe against the loopback stand-ins. Every wait goes
// through the scheduler it is given (a scaled real one: virtual time would skip real I/O).

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "controller_harness.h"
#include "platform/embedding/testing/headless_embedding_host.h"
#include "platform/system/environment.h"
#include "platform/system/file_system.h"
#include "platform/system/process_command_runner.h"
#include "platform/system/process_info.h"
#include "services/api_service.h"
#include "services/connectivity_probe_service.h"
#include "services/windows/windows_vpn_connect_diagnostics.h"
#include "services/windows/windows_vpn_parent_service.h"
#include "tarnwick_windows_vpn/src/method_channel_tarnwick_windows_vpn.h"
#include "tools/devstack/backend/backend_simulator.h"
#include "tools/devstack/probe/probe_standins.h"
#include "tools/devstack/tunnel-service/tunnel_service_simulator.h"

namespace brisvale::testing {

class ConnectionChain final {
 public:
  struct Paths {
    QString pluginLibrary;  // the built tarnwick_windows_vpn_plugin
    QString scProgram;      // the built devstack sc stand-in
  };

  struct Options {
    // The plug-in's pipe I/O bound (its "tarnwick_windows_vpn.pipe_io_bound_ms" setting).
    int pipeIoBoundMs = 2000;
    // The tunnel-service simulator in this process; false: the caller runs one on the pipe
    // folder (pipeFolder()) itself, e.g. as the tunnel-service-sim process.
    bool inProcessTunnelService = true;
    // The profile request's limit (a stalled answer ends as the client's profile time-out).
    std::chrono::milliseconds profileTimeout = std::chrono::seconds(10);
    // Called with every state the controller publishes.
    std::function<void(const VpnUiState&)> onState;
  };

  // `scheduler` outlives the chain.
  ConnectionChain(Paths paths, platform::Scheduler& scheduler);
  ConnectionChain(Paths paths, platform::Scheduler& scheduler, Options options);
  ~ConnectionChain();
  Q_DISABLE_COPY_MOVE(ConnectionChain)

  // Starts the simulators, loads the plug-in and makes the controller; an error text when any
  // part cannot start.
  std::optional<QString> start();

  VpnConnectionController& controller();
  VpnUiState state();
  // The phases published since the last call, repeats of one phase folded.
  QStringList takePhases();
  // A line of the backend's list as the client reads it (the catalogue is kept for the purpose).
  std::optional<NodeInfo> lineFromBackend(const QString& nodeId);
  QString deviceId() const { return parts_.deviceIdentity.deviceId(); }
  // The line the account state holds as selected (reconnectCurrentNode reads it).
  void selectLine(std::optional<NodeInfo> line) { environment_->selected = std::move(line); }
  // The bearer credential the backend accepts.
  static QString credential();
  // Where the plug-in and the simulator make their pipe sockets (BRISVALE_PIPE_DIR).
  QString pipeFolder() const { return dir_.path() + QStringLiteral("/pipes"); }

  // Only with Options::inProcessTunnelService.
  devstack::TunnelServiceSimulator& tunnelService() { return *tunnelService_; }
  devstack::BackendSimulator& backend() { return backend_; }
  devstack::ProbeStandinServer& probeTargets() { return probeTargets_; }
  NativeVpnService& native() { return *native_; }
  ConnectDiagnosticStore& diagnosticStore() { return parts_.diagnosticStore; }
  platform::MemoryPreferenceStore& preferences() { return parts_.preferences; }
  DiagnosticRingLog& ringLog() { return parts_.ringLog; }
  DiagnosticEvents& events() { return parts_.events; }

 private:
  Paths paths_;
  platform::Scheduler& scheduler_;
  Options options_;
  QTemporaryDir dir_;
  platform::ProcessCommandRunner commands_;
  WindowsScRunner sc_;
  platform::SystemEnvironment systemEnvironment_;
  platform::LocalFileSystem files_;
  platform::SystemProcessInfo process_;
  WindowsVpnConnectDiagnostics readiness_;
  WindowsActiveServiceWait activeServiceWait_;
  // The diagnostics, recorder and caches; its fake tunnel side is not used.
  ControllerParts parts_;

  devstack::BackendSimulator backend_;
  devstack::ProbeStandinServer probeTargets_;
  std::unique_ptr<devstack::TunnelServiceSimulator> tunnelService_;
  std::unique_ptr<platform::HeadlessEmbeddingHost> host_;
  std::unique_ptr<tarnwick_windows_vpn::MethodChannelTarnwickWindowsVpn> client_;
  std::unique_ptr<WindowsVpnParentService> parent_;
  std::unique_ptr<NativeVpnService> native_;
  std::shared_ptr<ApiService> api_;
  std::unique_ptr<ConnectivityProbeService> probe_;
  std::optional<FakeEnvironment> environment_;  // on the parts' credential
  std::optional<platform::ProviderContainer> container_;
  platform::ProviderSubscription subscription_;
  QStringList phases_;
};

}  // namespace brisvale::testing
