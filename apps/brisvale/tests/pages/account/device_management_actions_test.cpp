// The unbind flow with held fakes: the question's three answers, the request for the row's
// id, each outcome's snack bar, nothing after the screen has gone, nothing for a row without id.

#include "pages/account/device_management_actions.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <stdexcept>

#include "completer.h"
#include "platform/async/spawn.h"
#include "qt_printers.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::Completer;

// Follows an unbind from the question to the snack bar, with both waits held open by the test.
// start() spawns the flow for a row: it notes the device name in asked and waits on answer, and
// after a yes it notes the id in unbound, waits on result and puts a text into snacks. drain()
// runs the Qt event loop several times, because resuming one coroutine can post the event that
// resumes the next, so it has to follow each answer before anything is checked.
void drain() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

class DeviceManagementActionsTest : public ::testing::Test {
 protected:
  // The callbacks capture this and read the fields declared further down when they run, which is
  // after the fixture has been built.
  DeviceManagementActions actions{DeviceManagementActions::Seams{
      .confirmUnbind =
          [this](QString name) {
            asked.append(name);
            return answer.task();
          },
      .unbind =
          [this](QString id) {
            unbound.append(id);
            return result.task();
          },
      .showSnackBar = [this](QString text) { snacks.append(text); },
      .watchShown = [this] { return [this] { return shown; }; },
  }};
  void start(DeviceRowView row = {u"508"_s, u"Old PC"_s, {}, false, true}) {
    platform::spawn(actions.unbind(std::move(row)), u"test"_s);
    drain();
  }

  Completer<std::optional<bool>> answer;
  Completer<DeviceUnbindResult> result;
  QStringList asked, unbound, snacks;
  bool shown = true;
};

TEST_F(DeviceManagementActionsTest, OnlyTheConfirmingAnswerUnbinds) {
  // A plain no and a question closed without an answer count the same.
  for (const std::optional<bool> reply : {std::optional<bool>(false), std::optional<bool>()}) {
    answer = {};
    start();
    answer.complete(reply);
    drain();
  }
  EXPECT_EQ(asked, (QStringList{u"Old PC"_s, u"Old PC"_s}));
  EXPECT_TRUE(unbound.isEmpty());
  EXPECT_TRUE(snacks.isEmpty());
}

TEST_F(DeviceManagementActionsTest, EachOutcomeHasItsSnackBar) {
  struct Case {
    const char* name;
    std::function<void(Completer<DeviceUnbindResult>&)> finish;
    const char16_t* snack;
  };
  // The last case is not a MembershipApiException, so it has no code to go by and gets the general
  // text.
  const Case cases[] = {
      {"unbound", [](auto& c) { c.complete(DeviceUnbindResult{2}); }, u"设备已解绑 · 30 天内还可解绑 2 次"},
      {"unbound, no count", [](auto& c) { c.complete(DeviceUnbindResult{}); }, u"设备已解绑"},
      {"cool-down", [](auto& c) { c.fail(MembershipApiException(u"x"_s, u"err_device_unbind_cooldown"_s, 429)); },
       u"今日解绑次数已用完，请明天再试"},
      {"gone", [](auto& c) { c.fail(MembershipApiException(u"x"_s, u"err_device_not_found"_s, 404)); },
       u"设备不存在或已解绑"},
      {"offline", [](auto& c) { c.fail(std::runtime_error("offline")); }, u"暂时无法获取，请稍后重试"},
  };
  for (const Case& c : cases) {
    answer = {};
    // Both answers are used up by a round and must be new for the next. The actions object stays
    // the same, so every outcome also has to leave it ready for another unbind.
    result = {};
    snacks.clear();
    start();
    answer.complete(true);
    drain();
    c.finish(result);
    drain();
    EXPECT_EQ(snacks, QStringList{QString::fromUtf16(c.snack)}) << c.name;
  }
  EXPECT_EQ(unbound.size(), 5);
  EXPECT_EQ(unbound.front(), u"508"_s);
}

TEST_F(DeviceManagementActionsTest, NothingAfterTheScreenHasGone) {
  start();
  answer.complete(true);
  drain();
  // Switched off after the request went out: the id stays recorded, but the result must not bring
  // up a snack bar.
  shown = false;
  result.complete(DeviceUnbindResult{1});
  drain();
  EXPECT_EQ(unbound, QStringList{u"508"_s});
  EXPECT_TRUE(snacks.isEmpty());

  // Gone while the question is open: no request.
  answer = {};
  start();
  answer.complete(true);
  drain();
  // Still the one request from the first half, as shown has stayed false since then.
  EXPECT_EQ(unbound.size(), 1);
}

TEST_F(DeviceManagementActionsTest, ARowWithoutAnIdAsksNothing) {
  start(DeviceRowView{QString(), u"Broken"_s, {}, false, false});
  EXPECT_TRUE(asked.isEmpty());
}

}  // namespace
}  // namespace brisvale
