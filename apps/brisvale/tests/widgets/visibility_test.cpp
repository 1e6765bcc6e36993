/*
 * Checks setShown on real widgets through what isVisible reports. A parameterized test runs it on
 * a child part before or after its window appears, then flips the value. The tests after it cover
 * what that table cannot: layout timing, a layout's deferred show, and a widget with no parent.
 */
#include "widgets/visibility.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brisvale {
namespace {

struct Case {
  // Becomes the test's name suffix, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  bool windowShown;   // the window is on screen when the part changes
  bool hiddenBefore;  // the part was hidden explicitly before
  bool shown;         // what the part is set to
};

class SetShownTest : public ::testing::TestWithParam<Case> {};

TEST_P(SetShownTest, ThePartShowsExactlyWhenAskedOnceTheWindowIsUp) {
  const Case c = GetParam();
  QWidget window;
  auto* part = new QWidget(&window);
  new QVBoxLayout(part);
  if (c.hiddenBefore) part->hide();
  // Showing the window also shows a child that was not hidden explicitly, so such a part is
  // already visible when setShown runs.
  if (c.windowShown) window.show();
  setShown(*part, c.shown);
  // A child is visible only while its window is. For {false, true, true}, setShown must have
  // undone the explicit hide by this point.
  window.show();
  EXPECT_EQ(part->isVisible(), c.shown);
  setShown(*part, !c.shown);
  EXPECT_EQ(part->isVisible(), !c.shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, SetShownTest,
                         ::testing::Values(Case{"newPartShownBeforeTheWindow", false, false, true},
                                           Case{"newPartHiddenBeforeTheWindow", false, false, false},
                                           Case{"hiddenPartShownBeforeTheWindow", false, true, true},
                                           Case{"hiddenPartKeptHiddenBeforeTheWindow", false, true, false},
                                           Case{"newPartShownInAShownWindow", true, false, true},
                                           Case{"hiddenPartShownInAShownWindow", true, true, true},
                                           Case{"shownPartHiddenInAShownWindow", true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SetShownTest, APartThatShowsWithItsWindowIsNotLaidOutBeforeTheWindowShows) {
  QWidget window;
  auto* part = new QWidget(&window);
  auto* layout = new QVBoxLayout(part);
  auto* label = new QLabel(QStringLiteral("text"), part);
  layout->addWidget(label);
  // Read after addWidget, so a difference below can come only from setShown.
  const QRect untouched = label->geometry();
  setShown(*part, true);
  EXPECT_EQ(label->geometry(), untouched) << "laid out at the size the part has before the window shows";
  window.resize(300, 200);
  window.show();
  EXPECT_TRUE(label->isVisible());
}

TEST(SetShownTest, ANewPartHiddenInAShownPageStaysHidden) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  window.show();
  auto* part = new QWidget(&window);
  layout->addWidget(part);
  setShown(*part, false);
  // Adding a widget to a visible parent's layout queues its show, so the check needs this event
  // pass.
  QCoreApplication::processEvents();
  EXPECT_FALSE(part->isVisible()) << "the layout shows a new part that was not hidden explicitly";
}

TEST(SetShownTest, AWindowOfItsOwnShowsAndHides) {
  QWidget window;
  setShown(window, true);
  EXPECT_TRUE(window.isVisible());
  setShown(window, false);
  EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace brisvale
