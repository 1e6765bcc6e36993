#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

#include "pages/account/invite_view.h"

namespace brisvale {

// The invitation screen's loads, paging, copy and share, over what they reach outside (the
// page binds them to the account client, the clipboard, the share sheet and the snack bars;
// tests pass fakes that hold each wait). Each section keeps a load generation: a reset of the
// invitees, and every profile or rewards load, starts a new one, and a result of a superseded
// load changes nothing (a refresh overtaking a "load more", a retry overtaking a refresh); a
// success clears its section's error. The actions live in the page; after every wait they go
// on only while the page is still shown.
class InviteActions final {
 public:
  struct Seams {
    std::function<QCoro::Task<InviteProfile>()> profile;
    std::function<QCoro::Task<InviteChildrenList>(int offset)> children;
    std::function<QCoro::Task<InviteRewardsList>()> rewards;
    // May throw; a failure is not reported.
    std::function<void(QString)> writeClipboard;
    // Completes when the share sheet has closed; a failure is not reported.
    std::function<QCoro::Task<void>(QString text)> share;
    std::function<void(QString)> showSnackBar;
    std::function<std::function<bool()>()> watchShown;
    std::function<void(const InviteState&)> show;  // after every state change
  };

  explicit InviteActions(Seams seams) : seams_(std::move(seams)) {}

  const InviteState& state() const { return state_; }

  // The three sections together (the refresh); completes when all three have finished.
  QCoro::Task<void> loadAll();
  QCoro::Task<void> loadProfile();
  // With reset: from the first page; without: the next page after the invitees held.
  QCoro::Task<void> loadChildren(bool reset);
  QCoro::Task<void> loadRewards();
  // Ignored while copying.
  void copyText(const QString& text, const QString& confirmation);
  // Ignored without a profile or while sharing.
  QCoro::Task<void> shareInvite();

 private:
  void update(const std::function<void(InviteState&)>& change);

  Seams seams_;
  InviteState state_;
  int profileGeneration_ = 0;
  int inviteesGeneration_ = 0;
  int rewardsGeneration_ = 0;
  int refreshGeneration_ = 0;
};

}  // namespace brisvale
