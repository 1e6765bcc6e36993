#pragma once

// The window channel and the connection as the close coordinator sees them, for its tests and
// screenshots: every call goes into one log in order; waits the test holds open.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "completer.h"
#include "pages/window_close/windows_window_close_coordinator.h"
#include "platform/async/spawn.h"

namespace brisvale::testing {

using Log = std::vector<std::string>;

// The plug-in side as the coordinator sees it: records calls into the shared log.
class FakeBridge final : public tarnwick_windows_vpn::WindowsWindowBridge {
 public:
  explicit FakeBridge(Log& log) : log_(log) {}

  QCoro::Task<void> install(Callback onClose, Callback onActivate) override {
    log_.push_back("install");
    onClose_ = std::move(onClose);
    onActivate_ = std::move(onActivate);
    co_return;
  }
  QCoro::Task<platform::Json> getSingleInstanceDiagnostics() override {
    log_.push_back("getSingleInstanceDiagnostics");
    if (diagnosticsFail) throw std::runtime_error("open_mutex_failed");
    platform::Json facts = diagnostics;
    co_return facts;
  }
  QCoro::Task<void> minimizeToBackground() override {
    log_.push_back("minimizeToBackground");
    co_return;
  }
  QCoro::Task<void> completeClose() override {
    log_.push_back("completeClose");
    if (completeCloseFails) throw std::runtime_error("channel gone");
    co_return;
  }

  // What the plug-in's calls would run.
  void requestClose() { platform::spawn(onClose_(), QStringLiteral("close request")); }
  void activate() { platform::spawn(onActivate_(), QStringLiteral("activation")); }
  bool installed() const { return static_cast<bool>(onClose_); }

  platform::Json diagnostics = platform::Json{{"single_instance_enabled", true}, {"single_instance_is_primary", true}};
  bool diagnosticsFail = false;
  bool completeCloseFails = false;

 private:
  Log& log_;
  Callback onClose_;
  Callback onActivate_;
};

class FakeConnection final : public WindowCloseConnection {
 public:
  explicit FakeConnection(Log& log) : log_(log) {}

  VpnUiState state() const override { return state_; }
  QCoro::Task<void> disconnect() override {
    log_.push_back("disconnect begins");
    if (hold) co_await hold->task();
    state_ = afterDisconnect;
    log_.push_back("disconnect ends");
    if (disconnectFails) throw std::runtime_error("status query failed");
  }

  VpnUiState state_ = VpnUiState::initial();
  VpnUiState afterDisconnect = VpnUiState::initial();
  std::optional<Completer<int>> hold;
  bool disconnectFails = false;

 private:
  Log& log_;
};

}  // namespace brisvale::testing
