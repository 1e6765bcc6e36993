#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "pages/account/account_deletion_texts.h"

namespace brisvale {

// The deletion screen's state and flows, over what they reach outside (the page binds them to
// its container and window; tests pass fakes that hold each wait). The actions live in the
// page; after every wait they go on only while the page is still shown.
class AccountDeletionActions final {
 public:
  struct Seams {
    std::function<QCoro::Task<AccountDeletionStatus>()> fetchStatus;
    // Requests and confirms the deletion, then ends the session on this device.
    std::function<QCoro::Task<void>(bool ackSubscriptionCancel, QString password)> deleteAccount;
    // "确认删除账号？": true for "确认删除", false for "取消", none when dismissed.
    std::function<QCoro::Task<std::optional<bool>>()> confirmDeletion;
    std::function<void(QString)> showSnackBar;
    // The sign-in page above the first route, every other route removed.
    std::function<void()> showSignIn;
    std::function<std::function<bool()>()> watchShown;
    std::function<void(const AccountDeletionState&)> show;  // after every state change
  };

  explicit AccountDeletionActions(Seams seams) : seams_(std::move(seams)) {}

  const AccountDeletionState& state() const { return state_; }

  // Fetches the status: loading, then the status (and the binding notice when it blocks), or
  // the load error's text.
  QCoro::Task<void> loadStatus();
  void setAcknowledged(bool acknowledged);
  // The checks (acknowledgement, a password), the final question, then the deletion; on
  // success "账号已删除" and the sign-in page. `password` exactly as typed.
  QCoro::Task<void> submit(QString password);

 private:
  void setState(AccountDeletionState state);

  Seams seams_;
  AccountDeletionState state_;
};

}  // namespace brisvale
