/*
 * Checks a stack of pages in which each push returns a task that completes when its page's route
 * ends. The tests push through a collector that stores the result in a shared slot, act on the
 * stack, and call spin() to let posted events and deferred deletions through. The stack itself
 * changes at once, while the waiter hears of it from the event loop. A route that ends without a
 * value gives an invalid QVariant, called none here. The first route, the home, stays throughout.
 */
#include "widgets/navigator.h"

#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/async/wait_for.h"

namespace brisvale {
namespace {

// Collects what a push completes with, without blocking the test.
struct Awaited {
  // Two kinds of emptiness matter: no value means the route is still open, while a value holding
  // an invalid QVariant means it ended with none.
  std::optional<QVariant> value;
  bool done() const { return value.has_value(); }
};

// The shared slot lets the coroutine write its result even if the test has let go of its own
// pointer.
QCoro::Task<void> collect(QCoro::Task<QVariant> task, std::shared_ptr<Awaited> into) {
  into->value = co_await std::move(task);
}

// On return the page is already on the stack: the coroutine runs at once, up to the point where it
// has to wait for the result.
std::shared_ptr<Awaited> pushAndCollect(Navigator& navigator, QWidget* page) {
  auto awaited = std::make_shared<Awaited>();
  collect(navigator.push(page), awaited);
  return awaited;
}

// Deferred deletions are sent explicitly, because processEvents() does not carry them out when no
// event loop is running. Several rounds are made since handling one event can post another, such
// as a resumed waiter or a deletion.
void spin() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
}

class NavigatorTest : public ::testing::Test {
 protected:
  NavigatorTest() : home_(new QWidget), navigator_(home_) {
    navigator_.resize(400, 300);
    navigator_.show();
  }

  // Must stay declared before navigator_, which receives it in the initialiser list: members are
  // initialised in order of declaration.
  QWidget* home_;
  Navigator navigator_;
};

TEST_F(NavigatorTest, PushCompletesWithThePoppedValueAfterThePageHasGone) {
  QPointer<QWidget> page = new QWidget;
  auto awaited = pushAndCollect(navigator_, page);
  EXPECT_EQ(navigator_.top(), page.data());
  EXPECT_TRUE(page->isVisible());
  EXPECT_FALSE(home_->isVisible());

  ASSERT_TRUE(navigator_.pop(QVariant(42)));
  // The waiter resumes from a posted event, never inside pop().
  EXPECT_FALSE(awaited->done());
  EXPECT_FALSE(navigator_.isShown(page));
  EXPECT_FALSE(page->isVisible());
  EXPECT_EQ(navigator_.top(), home_);
  spin();
  ASSERT_TRUE(awaited->done());
  EXPECT_EQ(awaited->value->toInt(), 42);
  EXPECT_TRUE(page.isNull());
}

// Tries the ways of leaving a page one after the other; each must leave the home alone. The spin
// gives an effect that arrives by event the chance to show.
TEST_F(NavigatorTest, TheFirstRouteIsNeverPopped) {
  EXPECT_FALSE(navigator_.canPop());
  EXPECT_FALSE(navigator_.pop());
  EXPECT_FALSE(navigator_.removeRoute(home_));
  navigator_.popUntilFirst();
  QTest::keyClick(&navigator_, Qt::Key_Escape);
  spin();
  EXPECT_EQ(navigator_.depth(), 1);
  EXPECT_EQ(navigator_.top(), home_);
  EXPECT_TRUE(home_->isVisible());
}

TEST_F(NavigatorTest, EscapeIsTheBackActionAndGivesNone) {
  auto* page = new QWidget;
  page->setLayout(new QVBoxLayout);
  auto* button = new QPushButton(QStringLiteral("ok"), page);
  page->layout()->addWidget(button);
  auto awaited = pushAndCollect(navigator_, page);
  button->setFocus();
  // The key goes to a focused child of the page and not to the navigator, so the test also covers
  // its way there.
  QTest::keyClick(button, Qt::Key_Escape);
  spin();
  ASSERT_TRUE(awaited->done());
  EXPECT_FALSE(awaited->value->isValid());
  EXPECT_EQ(navigator_.depth(), 1);
}

TEST_F(NavigatorTest, ACoveredPageIsStillShown) {
  QPointer<QWidget> first = new QWidget;
  QPointer<QWidget> second = new QWidget;
  auto firstResult = pushAndCollect(navigator_, first);
  auto secondResult = pushAndCollect(navigator_, second);
  // isShown() tells whether the page has a route on the stack, not whether it can be seen: the
  // covered page is hidden and still counts.
  EXPECT_TRUE(navigator_.isShown(first));
  EXPECT_FALSE(first->isVisible());

  // Ending a covered route completes that page's waiter only; the top page and its waiter are
  // untouched.
  ASSERT_TRUE(navigator_.removeRoute(first, QVariant(QStringLiteral("below"))));
  EXPECT_EQ(navigator_.top(), second.data());
  spin();
  EXPECT_EQ(firstResult->value->toString(), QStringLiteral("below"));
  EXPECT_FALSE(secondResult->done());
}

TEST_F(NavigatorTest, PopUntilFirstAndPushAndRemoveKeepTheHome) {
  auto a = pushAndCollect(navigator_, new QWidget);
  auto b = pushAndCollect(navigator_, new QWidget);
  QPointer<QWidget> login = new QWidget;
  auto c = pushAndCollect(navigator_, new QWidget);
  auto awaitedLogin = std::make_shared<Awaited>();
  collect(navigator_.pushAndRemoveUntilFirst(login), awaitedLogin);
  // The three routes in between have left the stack before any event is handled; their waiters
  // hear of it in the spin below.
  EXPECT_EQ(navigator_.routes(), (QList<QWidget*>{home_, login.data()}));
  EXPECT_EQ(navigator_.top(), login.data());
  spin();
  for (const auto& removed : {a, b, c}) {
    ASSERT_TRUE(removed->done());
    EXPECT_FALSE(removed->value->isValid());
  }
  // The pushed page's own waiter must not be swept along with the removed ones.
  EXPECT_FALSE(awaitedLogin->done());

  navigator_.popUntilFirst();
  spin();
  EXPECT_TRUE(awaitedLogin->done());
  EXPECT_EQ(navigator_.depth(), 1);
}

TEST_F(NavigatorTest, PushReplacementEndsTheTopRouteAndBackSkipsIt) {
  auto below = pushAndCollect(navigator_, new QWidget);
  QPointer<QWidget> replaced = new QWidget;
  auto awaitedReplaced = pushAndCollect(navigator_, replaced);
  QPointer<QWidget> next = new QWidget;
  auto awaitedNext = std::make_shared<Awaited>();
  collect(navigator_.pushReplacement(next), awaitedNext);
  // Home, the page below and the new page: the replaced one no longer counts, so the pop further
  // down lands on the page below and leaves a depth of 2.
  EXPECT_EQ(navigator_.depth(), 3);
  EXPECT_EQ(navigator_.top(), next.data());
  EXPECT_FALSE(navigator_.isShown(replaced));
  spin();
  // The replaced page's waiter hears none, once; the page goes.
  ASSERT_TRUE(awaitedReplaced->done());
  EXPECT_FALSE(awaitedReplaced->value->isValid());
  EXPECT_TRUE(replaced.isNull());

  ASSERT_TRUE(navigator_.pop(QVariant(7)));
  spin();
  ASSERT_TRUE(awaitedNext->done());
  EXPECT_EQ(awaitedNext->value->toInt(), 7);
  EXPECT_FALSE(below->done());
  EXPECT_EQ(navigator_.depth(), 2);

  // Over the first route it pushes and keeps the home.
  navigator_.popUntilFirst();
  auto overHome = std::make_shared<Awaited>();
  collect(navigator_.pushReplacement(new QWidget), overHome);
  EXPECT_EQ(navigator_.depth(), 2);
  EXPECT_EQ(navigator_.home(), home_);
}

TEST_F(NavigatorTest, APageDeletedFromOutsideEndsItsRoute) {
  QPointer<QWidget> page = new QWidget;
  auto awaited = pushAndCollect(navigator_, page);
  // Deleted behind the navigator's back, with no pop. The route must still end, or its waiter
  // would never resume.
  delete page.data();
  spin();
  ASSERT_TRUE(awaited->done());
  EXPECT_FALSE(awaited->value->isValid());
  EXPECT_EQ(navigator_.depth(), 1);
  EXPECT_TRUE(home_->isVisible());
}

TEST_F(NavigatorTest, PushingARouteTwiceIsRefused) {
  auto* below = new QWidget;
  auto* page = new QWidget;
  pushAndCollect(navigator_, below);
  pushAndCollect(navigator_, page);
  // The page already has a route, so this push ends with none at once and leaves the first one
  // standing.
  auto again = pushAndCollect(navigator_, page);
  auto replacing = std::make_shared<Awaited>();
  // The refusal has to be decided before anything is removed. Clearing the stack first would end
  // the very page being pushed; instead the depth stays at 3: home, below and page.
  collect(navigator_.pushAndRemoveUntilFirst(page), replacing);
  spin();
  ASSERT_TRUE(again->done());
  EXPECT_FALSE(again->value->isValid());
  EXPECT_TRUE(replacing->done());
  EXPECT_EQ(navigator_.depth(), 3) << "a refused push removes nothing";
}

TEST_F(NavigatorTest, OfFindsTheNavigatorOfANestedWidget) {
  auto* page = new QWidget;
  auto* inner = new QWidget(page);
  pushAndCollect(navigator_, page);
  EXPECT_EQ(Navigator::of(inner), &navigator_);
  EXPECT_EQ(navigator_.routeOf(inner), page);
  EXPECT_TRUE(navigator_.canPopRouteOf(inner));
  EXPECT_FALSE(navigator_.canPopRouteOf(home_));
  // The navigator contains the routes but is inside none of them.
  EXPECT_EQ(navigator_.routeOf(&navigator_), nullptr);
}

TEST_F(NavigatorTest, EnterPressesTheFocusedButtonOfTheTopPageOnce) {
  auto* page = new QWidget;
  page->setLayout(new QVBoxLayout);
  auto* button = new QPushButton(QStringLiteral("ok"), page);
  auto* disabled = new QPushButton(QStringLiteral("off"), page);
  disabled->setEnabled(false);
  page->layout()->addWidget(button);
  page->layout()->addWidget(disabled);
  pushAndCollect(navigator_, page);
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, button, [&] { ++clicks; });
  button->setFocus();
  QTest::keyClick(button, Qt::Key_Return);
  QTest::keyClick(button, Qt::Key_Enter);
  // One click per key: a press handled by both the button and the navigator would raise the count.
  EXPECT_EQ(clicks, 2);
  // Nothing else reacts to Enter: the page stays.
  EXPECT_EQ(navigator_.top(), page);
}

// Destroying the navigator must complete the open pushes, or coroutines waiting on them would
// hang. The result slot is shared and outlives the navigator, so it can be read afterwards.
TEST(NavigatorLifetime, RoutesOpenWhenTheNavigatorGoesCompleteWithNone) {
  auto navigator = std::make_unique<Navigator>(new QWidget);
  auto awaited = pushAndCollect(*navigator, new QWidget);
  QSignalSpy destroyed(navigator.get(), &QObject::destroyed);
  navigator.reset();
  spin();
  ASSERT_TRUE(awaited->done());
  EXPECT_FALSE(awaited->value->isValid());
}

}  // namespace
}  // namespace brisvale
