// The team dialog as the user drives it: pick a team, name a new one, switch between them,
// confirm too early, cancel, tap outside.

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/vpn_root.h"
#include "pages/plans/team_selection_dialog.h"
#include "platform/async/spawn.h"
#include "screen_harness.h"
#include "widget_finder.h"
#include "widgets/overlay_host.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;

// What the dialog answered; shared with the coroutine that waits for it, which may resume after
// the test's scope (the window closes a dialog still open).
struct Outcome {
  // A cancelled dialog and one still open both leave the answer empty, so this flag is what tells
  // them apart.
  bool closed = false;
  std::optional<DedicatedTeamSelection> answer;
};

// The teams and the outcome are taken by value, so they live in the coroutine frame for as long as
// the dialog is open.
QCoro::Task<void> open(QWidget* context, QList<DedicatedTeam> teams, std::shared_ptr<Outcome> outcome) {
  QCoro::Task<std::optional<DedicatedTeamSelection>> shown =
      showDedicatedTeamSelectionDialog(context, std::move(teams));
  std::optional<DedicatedTeamSelection> answer = co_await std::move(shown);
  outcome->answer = std::move(answer);
  // Set last, so the answer is already in place once the flag is true.
  outcome->closed = true;
}

// The ids differ from the list positions 0 and 1, so a dialog that answered with an index instead
// of an id would fail.
const QList<DedicatedTeam> kTwoTeams{{7, u"Ops"_s}, {9, u"Sales"_s}};

// Chooses the drop-down entry with this text as a user does.
void choose(QComboBox& dropDown, const QString& text) {
  const int index = dropDown.findText(text);
  // A failed assertion only leaves this helper; the calling test carries on with the selection
  // unchanged.
  ASSERT_GE(index, 0) << text.toStdString();
  dropDown.setCurrentIndex(index);
  // Setting the index from code does not emit activated(), which Qt reserves for user choices, so
  // it is emitted by hand, after the index has changed.
  emit dropDown.activated(index);
}

struct Step {
  std::function<void(TeamSelectionDialog&, testing::ScreenHarness&)> act;
};

TEST(TeamSelectionDialogTest, Choices) {
  const auto pickTeam = [](const char16_t* name) {
    // Capturing the bare pointer is fine because the callers pass string literals, which live for
    // the whole program.
    return [name](TeamSelectionDialog& d, testing::ScreenHarness&) { choose(*d.dropDown(), QString::fromUtf16(name)); };
  };
  const auto type = [](const char16_t* text) {
    return [text](TeamSelectionDialog& d, testing::ScreenHarness&) { d.nameField().setText(QString::fromUtf16(text)); };
  };
  const auto confirm = [](TeamSelectionDialog& d, testing::ScreenHarness& screen) {
    testing::click(testing::findByKey(d, u"teamSelection.confirm"));
    // Lets the answer travel back through the waiting coroutine before the outcome is checked.
    screen.settle();
  };
  const auto cancel = [](TeamSelectionDialog& d, testing::ScreenHarness& screen) {
    testing::click(testing::findByKey(d, u"teamSelection.cancel"));
    screen.settle();
  };
  // Each row runs its steps in order on a new dialog. Confirming too early must leave it open, so
  // those rows expect closed to be false. In the row with a name and then a team, the later choice
  // wins: "Lab" is typed, Ops is picked, and the answer is id 7 with no name.
  const struct {
    const char* name;
    QList<DedicatedTeam> teams;
    QList<std::function<void(TeamSelectionDialog&, testing::ScreenHarness&)>> steps;
    bool closed;
    std::optional<DedicatedTeamSelection> answer;
  } cases[] = {
      {"no teams: a blank name does nothing", {}, {type(u"   "), confirm}, false, std::nullopt},
      {"no teams: the name, trimmed",
       {},
       {type(u" Lab "), confirm},
       true,
       DedicatedTeamSelection{std::nullopt, u"Lab"_s}},
      {"a team", kTwoTeams, {pickTeam(u"Sales"), confirm}, true, DedicatedTeamSelection{9, std::nullopt}},
      {"nothing chosen yet", kTwoTeams, {confirm}, false, std::nullopt},
      {"team name chosen, nothing typed", kTwoTeams, {pickTeam(u"Team name"), confirm}, false, std::nullopt},
      {"a name, then a team after all",
       kTwoTeams,
       {pickTeam(u"Team name"), type(u"Lab"), pickTeam(u"Ops"), confirm},
       true,
       DedicatedTeamSelection{7, std::nullopt}},
      {"cancelled", kTwoTeams, {pickTeam(u"Ops"), cancel}, true, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScreenHarness::Options options;
    // The drop-down entry for a new name is looked up by its English text, "Team name", so the
    // language must be fixed.
    options.platformLocale = AppLocale(u"en"_s);
    testing::ScreenHarness screen(options);
    screen.start();
    const auto outcome = std::make_shared<Outcome>();
    platform::spawn(open(&screen.root(), c.teams, outcome), u"team dialog"_s);
    screen.settle();
    auto* dialog = qobject_cast<TeamSelectionDialog*>(screen.overlays().topModalContent());
    // Stops the whole test, because the steps dereference the dialog.
    ASSERT_NE(dialog, nullptr);
    // Without teams there is no drop-down at all, so pickTeam, which dereferences it, may only be
    // used in rows that have teams.
    EXPECT_EQ(dialog->dropDown() != nullptr, !c.teams.isEmpty());
    // Confirm or cancel has to be the last step of a row, as the dialog should not be touched once
    // it has closed.
    for (const auto& step : c.steps) step(*dialog, screen);
    EXPECT_EQ(outcome->closed, c.closed);
    EXPECT_EQ(outcome->answer, c.answer);
  }
}

TEST(TeamSelectionDialogTest, ChoosingATeamHidesAndClearsTheName) {
  testing::ScreenHarness screen;
  screen.start();
  // Built directly instead of through the helper, so the test can watch the fields while the
  // dialog is open.
  auto* dialog = new TeamSelectionDialog(true, kTwoTeams);
  platform::spawn(showAppDialog(&screen.root(), dialog, DialogBarrier::dismissible), u"team dialog"_s);
  screen.settle();
  EXPECT_FALSE(dialog->nameField().isVisible());
  choose(*dialog->dropDown(), u"团队名称"_s);
  EXPECT_TRUE(dialog->nameField().isVisible());
  dialog->nameField().setText(u"Lab"_s);
  choose(*dialog->dropDown(), u"Ops"_s);
  EXPECT_FALSE(dialog->nameField().isVisible());
  // Hiding the field is not enough: the typed "Lab" must be gone as well, so it cannot reappear
  // when the name entry is chosen again.
  EXPECT_TRUE(dialog->nameField().text().isEmpty());
  // The form holds the team's id, 7 for Ops, not its position in the list.
  EXPECT_EQ(dialog->form().shownValue(), 7);
}

TEST(TeamSelectionDialogTest, ATapOutsideAnswersNone) {
  testing::ScreenHarness screen;
  screen.start();
  const auto outcome = std::make_shared<Outcome>();
  // Starts with a made-up answer, so the empty one expected at the end proves that closing the
  // dialog overwrote it.
  outcome->answer = DedicatedTeamSelection{1, std::nullopt};
  platform::spawn(open(&screen.root(), kTwoTeams, outcome), u"team dialog"_s);
  screen.settle();
  // The barrier covers the window; the dialog sits in its middle.
  QWidget* barrier = screen.window().childAt(QPoint(5, 5));
  ASSERT_NE(barrier, nullptr);
  // mouseClick() expects a position relative to the widget, so the window's point is mapped into
  // the barrier first.
  QTest::mouseClick(barrier, Qt::LeftButton, {}, barrier->mapFrom(&screen.window(), QPoint(5, 5)));
  screen.settle();
  EXPECT_TRUE(outcome->closed);
  EXPECT_FALSE(outcome->answer);
}

}  // namespace
}  // namespace brisvale
