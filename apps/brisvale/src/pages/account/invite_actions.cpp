/*
 * Loads the invitation profile, invitees and rewards, and runs the copy and share actions, with
 * their progress and errors kept in one InviteState. Each load takes a guard and a generation
 * number, marks its section as loading, waits for the fetch, and stores the result only if the
 * page is still shown and no newer load has begun. State changes pass through update(), which
 * reports the new state at once. loadAll() runs the three loads side by side under a generation of
 * its own.
 */
#include "pages/account/invite_actions.h"

#include "pages/account/invite_texts.h"
#include "platform/async/live_task.h"

namespace brisvale {

// The change is complete before show sees the state, so fields set together in one call are also
// drawn together.
void InviteActions::update(const std::function<void(InviteState&)>& change) {
  change(state_);
  if (seams_.show) seams_.show(state_);
}

QCoro::Task<void> InviteActions::loadAll() {
  const std::function<bool()> shown = seams_.watchShown();
  // If a second refresh starts during the first, the first ends with an old number and leaves
  // refreshing on for the second.
  const int generation = ++refreshGeneration_;
  update([](InviteState& s) { s.refreshing = true; });
  // Started together (tasks run at once), then awaited one by one.
  QCoro::Task<void> profile = loadProfile();
  QCoro::Task<void> children = loadChildren(true);
  QCoro::Task<void> rewards = loadRewards();
  co_await profile;
  co_await children;
  co_await rewards;
  // These actions live in the page, so shown() must come first: once it is false,
  // refreshGeneration_ may no longer exist. The loads below keep the same order.
  if (!shown() || generation != refreshGeneration_) co_return;
  update([](InviteState& s) { s.refreshing = false; });
}

QCoro::Task<void> InviteActions::loadProfile() {
  const std::function<bool()> shown = seams_.watchShown();
  // A copy held by the coroutine, as seams_ can go away with the page during the wait.
  const auto fetch = seams_.profile;
  const int generation = ++profileGeneration_;
  update([](InviteState& s) {
    s.profileLoading = true;
    s.profileError.reset();
  });
  platform::Attempt<InviteProfile> fetched = co_await platform::attempt([&] { return fetch(); });
  std::optional<InviteProfile> profile = std::move(fetched.value);
  const QString error = fetched.error ? inviteLoadErrorMessage(fetched.error) : QString();
  if (!shown() || generation != profileGeneration_) co_return;
  update([&](InviteState& s) {
    s.profileLoading = false;
    if (profile) {
      s.profile = std::move(profile);
      s.profileError.reset();
    } else {
      s.profileError = error;  // the profile held stays, under the error block
    }
  });
}

QCoro::Task<void> InviteActions::loadChildren(bool reset) {
  const std::function<bool()> shown = seams_.watchShown();
  const auto fetch = seams_.children;
  // A reset supersedes every pending page; a further page belongs to the current list.
  const int generation = reset ? ++inviteesGeneration_ : inviteesGeneration_;
  update([reset](InviteState& s) {
    if (reset) {
      s.inviteesLoading = true;
      s.inviteesError.reset();
      // The page superseded by this reset will return without touching the state, so its flag has
      // to be cleared here.
      s.loadingMoreInvitees = false;
    } else {
      s.loadingMoreInvitees = true;
    }
  });
  // With 20 invitees held the next page is asked for from offset 20; a reset starts at 0.
  const int offset = reset ? 0 : static_cast<int>(state_.invitees.size());
  platform::Attempt<InviteChildrenList> fetched = co_await platform::attempt([&] { return fetch(offset); });
  std::optional<InviteChildrenList> page = std::move(fetched.value);
  const QString error = fetched.error ? inviteLoadErrorMessage(fetched.error) : QString();
  if (!shown() || generation != inviteesGeneration_) co_return;
  // Raising the number also drops any other further page still on its way, which would otherwise
  // be appended after the failure.
  if (!reset && !page) ++inviteesGeneration_;  // the error block replaces the list
  update([&](InviteState& s) {
    if (page) {
      if (reset) {
        // Until this point the old invitees stay in the state, also during a reset and after a
        // failed one.
        s.invitees = page->items;
      } else {
        s.invitees.append(page->items);
      }
      s.inviteeTotal = page->total;
      s.inviteesError.reset();
    } else {
      s.inviteesError = error;
    }
    s.inviteesLoading = false;
    s.loadingMoreInvitees = false;
  });
}

QCoro::Task<void> InviteActions::loadRewards() {
  const std::function<bool()> shown = seams_.watchShown();
  const auto fetch = seams_.rewards;
  const int generation = ++rewardsGeneration_;
  update([](InviteState& s) {
    s.rewardsLoading = true;
    s.rewardsError.reset();
  });
  platform::Attempt<InviteRewardsList> fetched = co_await platform::attempt([&] { return fetch(); });
  std::optional<InviteRewardsList> list = std::move(fetched.value);
  const QString error = fetched.error ? inviteLoadErrorMessage(fetched.error) : QString();
  if (!shown() || generation != rewardsGeneration_) co_return;
  update([&](InviteState& s) {
    s.rewardsLoading = false;
    if (list) {
      s.rewards = list->items;
      s.rewardsError.reset();
    } else {
      // Only the error is set; the rewards held before are not removed.
      s.rewardsError = error;
    }
  });
}

void InviteActions::copyText(const QString& text, const QString& confirmation) {
  // The flag is up while show and the two seams run, so a call made from inside them is ignored.
  if (state_.copying) return;
  update([](InviteState& s) { s.copying = true; });
  try {
    // If the clipboard throws, the confirmation is skipped, but the flag is still cleared below.
    seams_.writeClipboard(text);
    seams_.showSnackBar(confirmation);
  } catch (...) {
    // Not reported; the buttons become usable again.
  }
  update([](InviteState& s) { s.copying = false; });
}

QCoro::Task<void> InviteActions::shareInvite() {
  if (!state_.profile || state_.sharing) co_return;
  const std::function<bool()> shown = seams_.watchShown();
  const auto share = seams_.share;
  // Built before the wait, so a profile loaded meanwhile does not change the text being shared.
  const QString text = buildInviteShareText(state_.profile->inviteCode, state_.profile->inviteLink);
  update([](InviteState& s) { s.sharing = true; });
  co_await platform::attempt([&] { return share(text); });  // a failure is not reported

  if (!shown()) co_return;
  update([](InviteState& s) { s.sharing = false; });
}

}  // namespace brisvale
