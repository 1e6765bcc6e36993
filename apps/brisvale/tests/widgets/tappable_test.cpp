#include "widgets/tappable.h"

#include <QTest>
#include <QVBoxLayout>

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
  EXPECT_EQ(runs, 4);
  EXPECT_EQ(scene.under.presses, 0);
}

TEST(TappableTest, WithoutAnActionItIsInertAndClicksReachWhatLiesBelow) {
  Scene scene;
  scene.tappable->setAction({});
  EXPECT_TRUE(scene.tappable->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_EQ(scene.tappable->focusPolicy(), Qt::NoFocus);
  EXPECT_TRUE(scene.tappable->isEnabled()) << "inert, not greyed out";
  QTest::mouseClick(&scene.under, Qt::LeftButton, {}, scene.tappable->geometry().center());
  EXPECT_EQ(scene.under.presses, 1);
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
  click(scene.tappable);
  EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace brisvale
