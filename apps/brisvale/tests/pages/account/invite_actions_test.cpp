// The invitation loads with held fakes: independent sections, paging of 45 invitees, the two
// overlap races the load generations settle, the refresh indicator, copy and share.

#include "pages/account/invite_actions.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

#include "completer.h"
#include "platform/async/spawn.h"
#include "qt_printers.h"
#include "services/membership_api_exception.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::Completer;

// The tests drive InviteActions without a network or a window. Its seams append a completer to a
// queue for every request, so a test decides when and in which order the answers arrive, then
// reads the state. Results are delivered through the Qt event loop, and this helper runs it five
// times so that continuations which queue further events also get their turn. Every start or
// release must therefore be followed by a drain before the state is checked; run() and release()
// do this themselves, a direct fail() does not.
void drain() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Row numbers start at from, so page(40, 5, 45) holds u40 to u44. The total is what the server
// claims for the whole list and is independent of count.
InviteChildrenList page(int from, int count, int total) {
  InviteChildrenList list;
  for (int i = from; i < from + count; ++i) {
    InviteChild child;
    child.maskedAccount = u"u%1"_s.arg(i);
    list.items.append(child);
  }
  list.total = total;
  return list;
}

QStringList accounts(const InviteState& state) {
  QStringList list;
  for (const InviteChild& child : state.invitees) list.append(child.maskedAccount);
  return list;
}

class InviteActionsTest : public ::testing::Test {
 protected:
  // This member is constructed before the queues declared below it. The lambdas capture just the
  // fixture pointer, so they must not be called until construction of the fixture has finished.
  InviteActions actions{InviteActions::Seams{
      .profile = [this] { return hold(profiles); },
      .children =
          [this](int offset) {
            // The offset is noted at the moment of the request, so offsets lists the requests in
            // call order even if their answers come in another order.
            offsets.append(offset);
            return hold(children);
          },
      .rewards = [this] { return hold(rewards); },
      .writeClipboard =
          [this](QString text) {
            if (clipboardFails) throw std::runtime_error("no clipboard");
            clipboard = text;
          },
      .share = [this](QString text) -> QCoro::Task<void> {
        shared.append(text);
        return waitShare(shareClosed);
      },
      .showSnackBar = [this](QString text) { snacks.append(text); },
      .watchShown = [this] { return [this] { return shown; }; },
      .show = {},
  }};

  // The waits a test leaves open end, with the screen gone, before the fixture goes.
  ~InviteActionsTest() override {
    // Cleared before the failures are sent, so that they arrive as answers for a screen that has
    // gone.
    shown = false;
    const auto fail = [](auto& queue) {
      // The loop also reaches completers that the test has already released, so it relies on a
      // second completion being tolerated.
      for (auto& completer : queue) completer.fail(MembershipApiException(u"x"_s, u"err_test_ended"_s, 500));
    };
    fail(profiles);
    fail(children);
    fail(rewards);
    shareClosed.complete(0);
    drain();
  }

  // Each call waits on a completer of its own, released by the test in any order.
  template <typename T>
  static QCoro::Task<T> hold(std::deque<Completer<T>>& queue) {
    // A deque keeps references to its elements valid when it grows at the end. This function is
    // not a coroutine itself, so the entry exists as soon as the seam is called.
    queue.emplace_back();
    return queue.back().task();
  }
  // The completer is taken by value, so the coroutine frame holds its own handle; the copy has to
  // share its state with shareClosed, through which the test ends the wait. The int result is
  // dropped to give a task of void.
  static QCoro::Task<void> waitShare(Completer<int> c) { (void)co_await c.task(); }
  // Returns once the task has got as far as it can, normally suspended on a held completer, and
  // not when the task is finished.
  void run(QCoro::Task<void> task) {
    platform::spawn(std::move(task), u"test"_s);
    drain();
  }
  // The index is the position of the request in call order. at() throws if that request was never
  // made, instead of touching memory past the end.
  template <typename T, typename V>
  void release(std::deque<Completer<T>>& queue, std::size_t index, V value) {
    queue.at(index).complete(std::move(value));
    drain();
  }

  // Released entries stay in the queues, so later indexes do not shift and size() equals the
  // number of requests made.
  std::deque<Completer<InviteProfile>> profiles;
  std::deque<Completer<InviteChildrenList>> children;
  std::deque<Completer<InviteRewardsList>> rewards;
  Completer<int> shareClosed;
  QList<int> offsets;
  QString clipboard;
  bool clipboardFails = false;
  QStringList shared, snacks;
  bool shown = true;
};

TEST_F(InviteActionsTest, SectionsFailAndRetryOnTheirOwn) {
  run(actions.loadAll());
  profiles[0].fail(MembershipApiException(u"x"_s, u"err_invite_profile"_s, 500));
  drain();
  EXPECT_EQ(actions.state().profileError, u"暂时无法获取，请稍后重试"_s);
  EXPECT_TRUE(actions.state().inviteesLoading);
  EXPECT_TRUE(actions.state().rewardsLoading);
  run(actions.loadProfile());
  // The retry asked for the profile a second time, while the other two sections still have their
  // single open request.
  EXPECT_EQ(profiles.size(), 2u);
  EXPECT_EQ(children.size(), 1u);
  EXPECT_EQ(rewards.size(), 1u);
  InviteProfile profile;
  profile.inviteCode = u"AB12"_s;
  release(profiles, 1, profile);
  EXPECT_EQ(actions.state().profileError, std::nullopt);
  EXPECT_EQ(actions.state().profile->inviteCode, u"AB12"_s);
}

TEST_F(InviteActionsTest, PagesOf45AndAFailedPageStartsAgainFromTheFirst) {
  run(actions.loadChildren(true));
  release(children, 0, page(0, 20, 45));
  run(actions.loadChildren(false));
  EXPECT_TRUE(actions.state().loadingMoreInvitees);
  release(children, 1, page(20, 20, 45));
  // 20 + 20 rows are shown, so this request asks from offset 40 and its five rows complete the 45.
  run(actions.loadChildren(false));
  release(children, 2, page(40, 5, 45));
  EXPECT_EQ(offsets, (QList<int>{0, 20, 40}));
  EXPECT_EQ(actions.state().invitees.size(), 45);
  EXPECT_EQ(accounts(actions.state()).back(), u"u44"_s);

  // A request goes out although all 45 rows are present: loadChildren does not compare with the
  // total, so hiding the button is left to the view.
  run(actions.loadChildren(false));
  children[3].fail(std::runtime_error("offline"));
  drain();
  EXPECT_EQ(actions.state().inviteesError, u"暂时无法获取，请稍后重试"_s);
  // Passing true restarts at offset 0 whatever number of rows is already held.
  run(actions.loadChildren(true));
  EXPECT_EQ(offsets.back(), 0);
}

// Without the generations the held page lands on the fresh list: rows 20-39 twice.
TEST_F(InviteActionsTest, ARefreshOvertakingALoadMoreLeavesNoDuplicates) {
  run(actions.loadChildren(true));
  release(children, 0, page(0, 20, 45));
  run(actions.loadChildren(false));  // held
  run(actions.loadChildren(true));   // the refresh
  release(children, 2, page(0, 20, 45));
  // The flag belongs to request 1, which is still unanswered. It has to be down once the refresh
  // has landed, since the held page will no longer be used.
  EXPECT_FALSE(actions.state().loadingMoreInvitees);
  run(actions.loadChildren(false));  // the button again: the same offset, rightly
  release(children, 3, page(20, 20, 45));
  // This carries u20 to u39 just as request 3 did. Appending it would give 60 rows instead of 40.
  release(children, 1, page(20, 20, 45));  // the superseded page, last
  QStringList shownRows = accounts(actions.state());
  EXPECT_EQ(shownRows.size(), 40);
  // removeDuplicates returns how many entries it took out, so zero means that each row is unique.
  EXPECT_EQ(shownRows.removeDuplicates(), 0);
}

// Without the generations the late failure puts its error block over the fresh list.
TEST_F(InviteActionsTest, ALateFailureOfASupersededLoadShowsNoError) {
  run(actions.loadChildren(true));
  release(children, 0, page(0, 20, 45));
  run(actions.loadChildren(false));  // held
  run(actions.loadChildren(true));
  release(children, 2, page(0, 20, 45));
  children[1].fail(std::runtime_error("offline"));
  drain();
  EXPECT_EQ(actions.state().inviteesError, std::nullopt);
  EXPECT_EQ(actions.state().invitees.size(), 20);

  // A retry overtaking a refresh: the older answer is dropped.
  run(actions.loadRewards());
  // The second call is not refused while the first is open; it makes rewards[1], and from then on
  // the answer of rewards[0] counts for nothing.
  run(actions.loadRewards());
  InviteRewardsList fresh;
  fresh.items.append(InviteRewardItem{u"days"_s, u"granted"_s, {}, std::nullopt, u"new"_s});
  release(rewards, 1, fresh);
  rewards[0].fail(MembershipApiException(u"old"_s, u"err_x"_s, 400));
  drain();
  EXPECT_EQ(actions.state().rewardsError, std::nullopt);
  EXPECT_EQ(actions.state().rewards, fresh.items);
}

TEST_F(InviteActionsTest, TheRefreshIndicatorStaysUntilAllThreeHaveFinished) {
  run(actions.loadAll());
  EXPECT_TRUE(actions.state().refreshing);
  release(rewards, 0, InviteRewardsList{});
  release(profiles, 0, InviteProfile{});
  EXPECT_TRUE(actions.state().refreshing);
  // An empty list is still an answer, so it finishes the last section and ends the refresh.
  release(children, 0, page(0, 0, 0));
  EXPECT_FALSE(actions.state().refreshing);
}

TEST_F(InviteActionsTest, CopyAndShare) {
  actions.copyText(u"AB12"_s, u"邀请码已复制"_s);
  EXPECT_EQ(clipboard, u"AB12"_s);
  EXPECT_EQ(snacks, QStringList{u"邀请码已复制"_s});
  clipboardFails = true;
  actions.copyText(u"x"_s, u"邀请链接已复制"_s);
  // The count stays at one: the failed copy showed no confirmation and the exception did not leave
  // copyText. The copying flag must come down on this path too.
  EXPECT_EQ(snacks.size(), 1);
  EXPECT_FALSE(actions.state().copying);

  run(actions.shareInvite());  // no profile yet
  EXPECT_TRUE(shared.isEmpty());
  run(actions.loadProfile());
  InviteProfile profile;
  profile.inviteCode = u"AB12"_s;
  profile.inviteLink = u"https://x.example/i/AB12"_s;
  release(profiles, 0, profile);
  run(actions.shareInvite());
  EXPECT_TRUE(actions.state().sharing);
  run(actions.shareInvite());  // ignored while sharing
  // ASSERT is needed here because shared[0] is read next. One entry proves that both the call
  // without a profile and the repeated call were ignored.
  ASSERT_EQ(shared.size(), 1);
  EXPECT_TRUE(shared[0].endsWith(u"：https://x.example/i/AB12"_s));
  // A failed share must clear the flag as well, or further shares would stay blocked.
  shareClosed.fail(std::runtime_error("no share sheet"));
  drain();
  EXPECT_FALSE(actions.state().sharing);
}

TEST_F(InviteActionsTest, NothingAfterTheScreenHasGone) {
  run(actions.loadAll());
  shown = false;
  release(profiles, 0, InviteProfile{});
  release(children, 0, page(0, 3, 3));
  // The answers arrived, but the state is exactly as the start of the load left it: a load checks
  // whether the screen is shown before it writes.
  EXPECT_TRUE(actions.state().profileLoading);
  EXPECT_TRUE(actions.state().invitees.isEmpty());
}

}  // namespace
}  // namespace brisvale
