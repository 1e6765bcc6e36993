/*
 * Clicks an area placed over a parent that counts the presses reaching it. With an action, the
 * area keeps the click to itself and also answers the keyboard; without one it lets the press
 * through to the parent, while a button inside it still works. A separate kind is disabled as long
 * as it has no action. An exception from an action stops inside the tappable, which can be clicked
 * again.
 */
#include "widgets/tappable.h"

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <stdexcept>

#include "widget_finder.h"

namespace brisvale {
namespace {

using testing::click;

// A tappable over a parent that counts the clicks that reach it.
class Under final : public QWidget {
 public:
  int presses = 0;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    ++presses;
    QWidget::mousePressEvent(event);
  }
};

struct Scene {
  Scene() {
    auto* layout = new QVBoxLayout(&under);
    tappable = new Tappable(&under);
    tappable->setMinimumSize(100, 40);
    layout->addWidget(tappable);
    under.resize(200, 100);
    under.show();
  }
  // Owns the tappable as its parent widget, so the raw pointer below is valid as long as the scene
  // lives.
  Under under;
  Tappable* tappable;
};

TEST(TappableTest, WithAnActionEachClickEnterOrSpaceRunsItOnce) {
  Scene scene;
  int runs = 0;
  scene.tappable->setAction([&] { ++runs; });
  EXPECT_EQ(scene.tappable->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(scene.tappable->focusPolicy(), Qt::TabFocus) << "a click does not take the focus";
  click(scene.tappable);
  EXPECT_EQ(runs, 1);
  scene.tappable->setFocus();
  QTest::keyClick(scene.tappable, Qt::Key_Return);
  QTest::keyClick(scene.tappable, Qt::Key_Enter);
  QTest::keyClick(scene.tappable, Qt::Key_Space);
  // One run from the click and one each from Return, Enter and Space.
  EXPECT_EQ(runs, 4);
  EXPECT_EQ(scene.under.presses, 0);
}

TEST(TappableTest, WithoutAnActionItIsInertAndClicksReachWhatLiesBelowAndInside) {
  Scene scene;
  auto* inner = new QPushButton(QStringLiteral("inner"), scene.tappable);
  inner->setGeometry(60, 5, 30, 20);
  // A child added after its parent was shown stays hidden until it is shown itself.
  inner->show();
  scene.tappable->setAction({});
  EXPECT_EQ(scene.tappable->focusPolicy(), Qt::NoFocus);
  EXPECT_TRUE(scene.tappable->isEnabled()) << "inert, not greyed out";
  // Clicks through the window, as the mouse makes them: the tappable's own area passes the
  // press on, a button inside it still gets its click.
  int innerClicks = 0;
  QObject::connect(inner, &QPushButton::clicked, inner, [&] { ++innerClicks; });
  QWindow* window = scene.under.windowHandle();
  // The window picks the widget under the point. (10, 10) lies left of the button, which starts at
  // x = 60, so the press meets the tappable's own area.
  QTest::mouseClick(window, Qt::LeftButton, {}, scene.tappable->mapTo(&scene.under, QPoint(10, 10)));
  EXPECT_EQ(scene.under.presses, 1);
  QTest::mouseClick(window, Qt::LeftButton, {}, inner->mapTo(&scene.under, inner->rect().center()));
  EXPECT_EQ(innerClicks, 1);
}

TEST(TappableTest, TheDisabledKindIsGreyedOutWithoutAnAction) {
  Tappable tappable(nullptr, Tappable::WithoutAction::disabled);
  EXPECT_FALSE(tappable.isEnabled());
  tappable.setAction([] {});
  EXPECT_TRUE(tappable.isEnabled());
}

TEST(TappableTest, AnActionThatThrowsIsContained) {
  Scene scene;
  int runs = 0;
  scene.tappable->setAction([&] {
    ++runs;
    throw std::runtime_error("boom");
  });
  click(scene.tappable);
  // The second click shows that the first exception left the action in place.
  click(scene.tappable);
  EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace brisvale
