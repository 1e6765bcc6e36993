#pragma once

// What the tests of the loaded plug-in share: a headless host with the real library, the
// tunnel-service simulator on the real POSIX pipe, and a fake window behind win32compat.

#include <QString>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/embedding/testing/headless_embedding_host.h"
#include "platform/win32compat/win32compat.h"
#include "tools/devstack/tunnel-service/tunnel_service_simulator.h"

namespace tarnwick_windows_vpn::testing {

inline const QString kIpc = QStringLiteral("tarnwick.windows_vpn/ipc");
inline const QString kWindow = QStringLiteral("tarnwick.windows_vpn/window");

struct FakeWindowState {
  bool iconic = false;
  bool visible = true;
};

// Windows the runner would own, as the window backend sees them.
class FakeWindows final {
 public:
  using Window = FakeWindowState;
  struct Posted {
    HWND window;
    UINT message;
  };

  FakeWindows();   // installs itself as the window backend
  ~FakeWindows();  // removes it

  HWND add(uintptr_t id, Window state = {});
  Window& state(HWND window) { return windows_.at(window); }
  // "show 9 @0x1001", "foreground @0x1001", "post 16 @0x1001", in call order.
  const std::vector<std::string>& calls() const { return calls_; }
  std::vector<Posted> takePosted();
  bool failPosts = false;

 private:
  std::map<HWND, Window> windows_;
  std::vector<std::string> calls_;
  std::vector<Posted> posted_;
};

// A host with the plug-in loaded through its export, the simulator serving the pipe in a private
// folder, and the window channel's calls into the application recorded.
class PluginHarness final {
 public:
  // The pipe bound the plug-in is given: one an answered exchange never reaches on a loaded
  // machine, and a short one for exchanges the service never answers.
  static constexpr unsigned kAnsweredIoBoundMs = 5000;
  static constexpr unsigned kShortIoBoundMs = 400;

  explicit PluginHarness(unsigned ioBoundMs = kAnsweredIoBoundMs);
  ~PluginHarness();

  bool loaded() const { return registrar_ != nullptr; }
  const QString& loadError() const { return loadError_; }
  platform::HeadlessEmbeddingHost& host() { return *host_; }
  devstack::TunnelServiceSimulator& sim() { return *sim_; }

  platform::ChannelOutcome ipc(const QString& method, platform::EncodableValue arguments = {});
  platform::ChannelOutcome window(const QString& method, platform::EncodableValue arguments = {});
  // Raw requests the simulator received, in order.
  std::vector<std::string> requests() const;
  // Method names of the plug-in's calls into the application on the window channel.
  std::vector<std::string> windowCalls() const;
  // Calls the window channel and waits for its answer. The plug-in's calls into the application
  // and the answers go through one queue in order, so every call the plug-in made before has
  // been delivered by then; false when no answer came.
  bool roundTrip();

 private:
  QTemporaryDir dir_;
  std::unique_ptr<platform::HeadlessEmbeddingHost> host_;
  std::unique_ptr<devstack::TunnelServiceSimulator> sim_;
  BrisvaleDesktopPluginRegistrarRef registrar_ = nullptr;
  QString loadError_;
};

}  // namespace tarnwick_windows_vpn::testing
