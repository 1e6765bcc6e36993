#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "models/vpn_ui_state.h"
#include "pages/home/home_environment.h"
#include "platform/async/lifetime.h"

namespace brisvale {

// The actions of the home screen, over its environment. Every action reads the current values
// when it runs and, after each wait, returns at once when the screen (or this object) is gone;
// failures of the waits are left to the spawn boundary that started the action (logged, nothing
// shown). The controller records connection failures in the state, which the screen shows.
class HomeActions final {
 public:
  explicit HomeActions(HomeEnvironment& environment);
  HomeActions(const HomeActions&) = delete;
  HomeActions& operator=(const HomeActions&) = delete;

  // The power button and the retry actions: cancel while busy (not disconnecting), else "pick a
  // line first", disconnect when connected, stop a tunnel a failed run left up, else connect
  // when signed in or ask to sign in.
  QCoro::Task<void> onPrimary();
  // The line card, the switch button, the Locations tile and the switch actions: refused while
  // busy, confirmed when connected, then the picker; a chosen line is selected and reconnected
  // (connected) or connected (failed, another line, signed in). An opening already running
  // makes this do nothing.
  QCoro::Task<void> openNodes();
  // Shows the sign-in notice, pushes the sign-in page and clears the notice once it closed.
  QCoro::Task<void> promptLoginRequired();
  // Disconnects, then connects the line selected when it started.
  QCoro::Task<void> disconnectAndRetry();
  // The diagnostic report on the clipboard ("已复制诊断日志"), or handed to the share sheet.
  QCoro::Task<void> copyDiagnostics();
  QCoro::Task<void> shareDiagnostics();
  // The submit-ticket page with the connection context.
  QCoro::Task<void> openSubmitTicket();
  // Stops the tunnel a failed run left up ("failure_panel" from the card).
  QCoro::Task<void> forceDisconnect(QString reason);
  // The failure-details sheet for the state it was opened with; its closing actions run after
  // it closed.
  QCoro::Task<void> showFailureDetails(VpnUiState snapshot);
  // The line-issue panel's actions.
  QCoro::Task<void> reconnectCurrentNode();
  QCoro::Task<void> disconnect();
  QCoro::Task<void> showProtectionSheet();
  // The quick entries and the account pill.
  void openMembership();
  void openHelpCenter();
  void openAccount();
  void dismissUserNotice();
  void retryNodes();

  // A new notice of the selected line: a snack bar, then the notice is cleared.
  void onSelectedNodeNotice(const std::optional<QString>& notice);

  bool isOpeningNodes() const { return *openingNodes_; }

 private:
  bool gone(const platform::LifetimeToken& alive) const { return !alive || !env_.isShown(); }
  QString text(const char16_t* zh, const char* en) const;
  void snack(const char16_t* zh, const char* en);
  QCoro::Task<void> openNodesOnce();

  HomeEnvironment& env_;
  // Shared with a running opening, which clears it even when this object went meanwhile.
  std::shared_ptr<bool> openingNodes_ = std::make_shared<bool>(false);
  platform::Lifetime lifetime_;
};

}  // namespace brisvale
