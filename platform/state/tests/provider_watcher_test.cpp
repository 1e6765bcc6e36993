/*
 * Checks ProviderWatcher through a small widget page whose labels follow providers without being
 * rebuilt. StatusPage registers its watches in the constructor and gets the current values
 * straight away; one of those callbacks in turn moves a second watch between members of
 * latencyProvider. The tests count callbacks and listeners to see that equal states are ignored,
 * that nothing remains after a move or a closed page, and that page and container can be destroyed
 * in either order.
 */
#include "platform/state/provider_watcher.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <QCoroTask>

#include <memory>
#include <optional>

#include "platform/state/provider_container.h"
#include "platform/state/tests/state_test_support.h"

namespace platform {
namespace {

using testing::drainEvents;

const StateProvider<QString> statusProvider{"statusProvider", [](Ref&) { return QStringLiteral("未连接"); }};
const StateProvider<std::optional<QString>> selectedNodeProvider{"selectedNodeProvider",
                                                                 [](Ref&) { return std::optional<QString>(); }};

// The length of the id stands in for a measurement, so ids of different lengths show which family
// member the page is following.
const FutureProviderFamily<int, QString> latencyProvider{
    "latencyProvider", [](Ref&, QString nodeId) -> QCoro::Task<int> { co_return static_cast<int>(nodeId.size()); }};

// A page built once: a status label and a latency label follow providers in place; the text
// field belongs to the user.
class StatusPage final : public QWidget {
 public:
  // The widgets are created before the watches because watch() calls back with the current state
  // at once. The counter is kept as a pointer and must outlive the page.
  StatusPage(ProviderContainer& container, int* updates) : watcher_(container) {
    auto* layout = new QVBoxLayout(this);
    status = new QLabel(this);
    latency = new QLineEdit(this);
    input = new QLineEdit(this);
    layout->addWidget(status);
    layout->addWidget(latency);
    layout->addWidget(input);
    watcher_.watch(statusProvider, [this, updates](const QString& text) {
      status->setText(text);
      ++*updates;
    });
    watcher_.watch(selectedNodeProvider, [this](const std::optional<QString>& node) { watchLatencyOf(node); });
  }

  QLabel* status;
  QLineEdit* latency;
  QLineEdit* input;

 private:
  // The latency entry follows the selected node: the watch moves to another family member.
  void watchLatencyOf(const std::optional<QString>& node) {
    // The old watch ends before a new one is stored; overwriting the id first would leave no way
    // to end it. Clearing it also prevents a second unwatch if no node is selected next.
    if (latencyWatch_) {
      watcher_.unwatch(*latencyWatch_);
      latencyWatch_.reset();
    }
    if (!node) {
      latency->clear();
      return;
    }
    latencyWatch_ = watcher_.watch(latencyProvider(*node), [this](const AsyncValue<int>& value) {
      // A member that has no value yet shows the placeholder until its result arrives.
      latency->setText(value.hasValue() ? QString::number(value.value()) : QStringLiteral("…"));
    });
  }

  // Holds an id only while a latency watch is active. It is declared before watcher_, whose
  // callbacks already use it during construction.
  std::optional<ProviderWatcher::WatchId> latencyWatch_;
  ProviderWatcher watcher_;  // last: its subscriptions end first
};

TEST(ProviderWatcher, APageUpdatesInPlaceAndKeepsWhatTheUserTyped) {
  ProviderContainer container;
  int updates = 0;
  StatusPage page(container, &updates);
  // Remembered to prove later that the page changed the text of the same label instead of creating
  // another.
  QLabel* const label = page.status;
  EXPECT_EQ(label->text(), QStringLiteral("未连接"));
  QTest::keyClicks(page.input, QStringLiteral("support note"));

  auto& status = container.notifier(statusProvider);
  status.setState(QStringLiteral("已连接 · 线路可用"));
  status.setState(QStringLiteral("已连接 · 线路可用"));  // equal: no update
  EXPECT_EQ(page.status, label);
  EXPECT_EQ(label->text(), QStringLiteral("已连接 · 线路可用"));
  EXPECT_EQ(page.input->text(), QStringLiteral("support note"));
  // One call from registering the watch and one for the new text; the repeated text adds none.
  EXPECT_EQ(updates, 2);
}

TEST(ProviderWatcher, WatchingMovesBetweenFamilyMembersWithoutLeftovers) {
  ProviderContainer container;
  int updates = 0;
  StatusPage page(container, &updates);
  auto& selected = container.notifier(selectedNodeProvider);

  selected.setState(QStringLiteral("hk-01"));
  drainEvents();
  EXPECT_EQ(page.latency->text(), QStringLiteral("5"));
  selected.setState(QStringLiteral("jp-tokyo-2"));
  drainEvents();
  // The second id has ten characters, the first five, so a late result from the old member would
  // be visible here.
  EXPECT_EQ(page.latency->text(), QStringLiteral("10"));
  EXPECT_EQ(container.listenerCount(latencyProvider(QStringLiteral("hk-01"))), 0);
  EXPECT_EQ(container.listenerCount(latencyProvider(QStringLiteral("jp-tokyo-2"))), 1);
}

TEST(ProviderWatcher, AClosedPageIsNeverCalledAgainAndLeavesNoListener) {
  ProviderContainer container;
  int updates = 0;
  auto page = std::make_unique<StatusPage>(container, &updates);
  container.notifier(selectedNodeProvider).setState(QStringLiteral("hk-01"));
  // Confirms that the page was really listening, so the zeros below mean that it was removed.
  ASSERT_EQ(container.listenerCount(statusProvider), 1);

  page.reset();
  EXPECT_EQ(container.listenerCount(statusProvider), 0);
  EXPECT_EQ(container.listenerCount(selectedNodeProvider), 0);
  EXPECT_EQ(container.listenerCount(latencyProvider(QStringLiteral("hk-01"))), 0);
  container.notifier(statusProvider).setState(QStringLiteral("正在连接"));  // a call would touch freed memory
  drainEvents();
  // The single call dates from the page's construction.
  EXPECT_EQ(updates, 1);
}

TEST(ProviderWatcher, APageMayOutliveItsContainer) {
  int updates = 0;
  auto container = std::make_unique<ProviderContainer>();
  // The page has no parent and is deleted by hand after the container, so its watcher is destroyed
  // when the container is already gone. QPointer turns null once the widget has been destroyed.
  QPointer<StatusPage> page = new StatusPage(*container, &updates);
  container.reset();
  delete page.data();
  EXPECT_TRUE(page.isNull());
}

}  // namespace
}  // namespace platform
