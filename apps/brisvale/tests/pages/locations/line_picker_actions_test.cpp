/*
 * Drives the choice of a line against a fake environment that records dialogs, log entries and
 * finished routes. An entry without a warning goes through at once, and one with a warning waits
 * at the dialog until the test completes `env.answer`. A pick that goes through is logged, except
 * in the basic picker, and ends the route. Each step settles the event loop first, because the
 * choice runs as a spawned coroutine.
 */
#include "pages/locations/line_picker_actions.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "locations_test_support.h"
#include "platform/async/spawn.h"
#include "qt_printers.h"

namespace brisvale {
namespace {

using testing::FakeLinePickerEnvironment;
using testing::pickerItem;
using testing::pickerLines;

// One round may resume a coroutine that posts further events, so several rounds are run to let it
// reach its end or its next wait.
void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

class LinePickerActionsTest : public ::testing::Test {
 protected:
  void choose(LinePickerActions& actions, const char* node) {
    platform::spawn(actions.choose(pickerItem(load, QString::fromLatin1(node))), QStringLiteral("test"));
    settle();
  }

  // `choose` looks entries up in this list, so a test that needs other lines must replace it
  // before choosing.
  NodesLoadResult load = pickerLines();
  FakeLinePickerEnvironment env;
};

TEST_F(LinePickerActionsTest, AnEntryWithoutWarningIsChosenAtOnceAndRecorded) {
  LinePickerActions actions(env, false);
  choose(actions, "kr-03");  // a warning of blanks only
  EXPECT_TRUE(env.dialogs.empty());
  EXPECT_EQ(env.logged, QStringList{"kr-03"});
  EXPECT_EQ(env.finished, QStringList{"kr-03"});
}

struct AnswerCase {
  const char* name;
  bool answer;
  bool finished;
};

class LinePickerWarningTest : public LinePickerActionsTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(LinePickerWarningTest, OnlyContinueChoosesTheEntry) {
  LinePickerActions actions(env, false);
  choose(actions, "kr-02");
  ASSERT_EQ(env.dialogs.size(), 1u);
  EXPECT_EQ(env.dialogs[0].message, u"<b>Busy</b>");
  EXPECT_TRUE(env.finished.isEmpty());
  env.answer.complete(GetParam().answer);
  settle();
  EXPECT_EQ(env.finished, GetParam().finished ? QStringList{"kr-02"} : QStringList{});
  // Comparing the two lists covers both answers: a confirmed pick is logged and finished, a
  // dismissed one is neither.
  EXPECT_EQ(env.logged, env.finished);
  // The pending mark must be cleared after either answer, or the picker would refuse later picks.
  EXPECT_FALSE(actions.isChoosing());
}

INSTANTIATE_TEST_SUITE_P(Answers, LinePickerWarningTest,
                         ::testing::Values(AnswerCase{"continue", true, true},
                                           AnswerCase{"cancelOrTapOutside", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinePickerActionsTest, AfterADismissedWarningAnotherLineCanBeChosen) {
  LinePickerActions actions(env, false);
  choose(actions, "kr-02");
  env.answer.complete(false);
  settle();
  choose(actions, "hk-01");
  EXPECT_EQ(env.finished, QStringList{"hk-01"});
}

TEST_F(LinePickerActionsTest, APickWhileAnotherWaitsForItsWarningIsRefused) {
  LinePickerActions actions(env, false);
  choose(actions, "kr-02");
  choose(actions, "hk-01");  // a second click while the dialog is open
  // The entry that is already waiting is refused too, so no second dialog opens for it.
  choose(actions, "kr-02");
  EXPECT_EQ(env.dialogs.size(), 1u);
  EXPECT_TRUE(env.finished.isEmpty());
  env.answer.complete(true);
  settle();
  EXPECT_EQ(env.finished, QStringList{"kr-02"});
  choose(actions, "hk-01");  // the route has ended: nothing ends it again
  EXPECT_EQ(env.finished, QStringList{"kr-02"});
}

TEST_F(LinePickerActionsTest, NothingIsChosenWhenThePageWentDuringTheWarning) {
  LinePickerActions actions(env, false);
  choose(actions, "kr-02");
  // The page goes while the dialog is still open, so the picker has to look again after the answer
  // and not only before asking.
  env.shown = false;
  env.answer.complete(true);
  settle();
  EXPECT_TRUE(env.finished.isEmpty());
  EXPECT_TRUE(env.logged.isEmpty());
}

TEST_F(LinePickerActionsTest, ALateAnswerAfterThePickerWasDestroyedTouchesNothing) {
  auto actions = std::make_unique<LinePickerActions>(env, false);
  choose(*actions, "kr-02");
  // Destroys the picker while its coroutine is suspended. The environment lives on, and the late
  // answer must not reach it through the dead picker.
  actions.reset();
  env.answer.complete(true);
  settle();
  EXPECT_TRUE(env.finished.isEmpty());
}

// The refusal comes before the warning step, hence neither a dialog nor a finished route.
TEST_F(LinePickerActionsTest, AnEntryThatCannotBeChosenNowIsRefused) {
  LinePickerActions actions(env, false);
  choose(actions, "kr-01");
  choose(actions, "de-01");
  EXPECT_TRUE(env.finished.isEmpty());
  EXPECT_TRUE(env.dialogs.empty());
}

TEST_F(LinePickerActionsTest, TheBasicPickerEndsAtOnceWithoutARecord) {
  load = testing::basicLines();
  LinePickerActions actions(env, true);
  choose(actions, "de");  // under maintenance
  EXPECT_TRUE(env.finished.isEmpty());
  choose(actions, "hk");
  EXPECT_EQ(env.finished, QStringList{"hk"});
  EXPECT_TRUE(env.logged.isEmpty());
}

}  // namespace
}  // namespace brisvale
