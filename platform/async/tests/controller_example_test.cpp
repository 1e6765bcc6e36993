// A controller-like object built the way later code uses these layers: one AsyncLock
// serialising its operations, every wait through the Scheduler, a Lifetime token checked
// after each co_await, and a stoppable slow-setup timer scoped to one step.
#include "platform/async/async_lock.h"
#include "platform/async/lifetime.h"
#include "platform/async/real_scheduler.h"
#include "platform/async/spawn.h"
#include "platform/async/virtual_scheduler.h"
#include "platform/async/wait_for.h"
#include "platform/async/when_all.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace platform {
namespace {

// Stand-in for the tunnel backend. Each answer takes `latency` of scheduler time (zero still
// yields one turn), and every call is logged with the time it was made.
class FakeTunnel final {
 public:
  FakeTunnel(Scheduler& scheduler, std::chrono::milliseconds latency) : scheduler_(scheduler), latency_(latency) {}

  int connectedAtQuery = 3;  // the stage query that first answers "connected"
  std::chrono::milliseconds profileLatency = 0ms;
  std::chrono::milliseconds stopTakes = 1s;  // running for this long after a stop
  QStringList calls;

  QCoro::Task<void> fetchProfile() {
    log(QStringLiteral("fetchProfile"));
    co_await scheduler_.delay(profileLatency);
  }
  QCoro::Task<QString> currentStage() {
    log(QStringLiteral("currentStage"));
    const bool connected = ++stageQueries_ >= connectedAtQuery;
    co_await scheduler_.delay(latency_);
    if (connected) {
      running_ = true;
    }
    co_return connected ? QStringLiteral("connected") : QStringLiteral("connecting");
  }
  QCoro::Task<void> stop(QString reason) {
    log(QStringLiteral("stop ") + reason);
    co_await scheduler_.delay(latency_);
    stoppedAt_ = scheduler_.monotonicNow();
  }
  QCoro::Task<bool> isRunning() {
    co_await scheduler_.delay(latency_);
    co_return running_ && (!stoppedAt_ || scheduler_.monotonicNow() - *stoppedAt_ < stopTakes);
  }

 private:
  void log(const QString& what) {
    calls << QStringLiteral("%1 %2")
                 .arg(
                     std::chrono::duration_cast<std::chrono::milliseconds>(scheduler_.monotonicNow() - origin_).count())
                 .arg(what);
  }

  Scheduler& scheduler_;
  std::chrono::milliseconds latency_;
  std::chrono::steady_clock::time_point origin_ = scheduler_.monotonicNow();
  int stageQueries_ = 0;
  bool running_ = false;
  std::optional<std::chrono::steady_clock::time_point> stoppedAt_;
};

class ExampleController final {
 public:
  explicit ExampleController(FakeTunnel& tunnel, Scheduler& scheduler = Scheduler::instance())
      : tunnel_(tunnel), scheduler_(scheduler) {}
  Q_DISABLE_COPY_MOVE(ExampleController)

  QString phase = QStringLiteral("idle");
  QString message;
  QStringList trace;  // operations entering and leaving the lock

  // Coroutine entry points take no reference parameters: their frames outlive the caller.
  QCoro::Task<void> connect() {
    const auto alive = lifetime_.token();
    auto guard = co_await lock_.lock();
    if (!alive) co_return;
    trace << QStringLiteral("connect in");
    co_await connectUnlocked(alive);
    if (!alive) co_return;
    trace << QStringLiteral("connect out ") + phase;
  }

  QCoro::Task<void> cancelConnect() {
    const auto alive = lifetime_.token();
    auto guard = co_await lock_.lock();
    if (!alive) co_return;
    trace << QStringLiteral("cancel in ") + phase;
    if (phase != QStringLiteral("connecting") && phase != QStringLiteral("failed")) {
      co_return;  // nothing to cancel any more
    }
    co_await tunnel_.stop(QStringLiteral("user_cancel"));
    if (!alive) co_return;
    phase = QStringLiteral("idle");
    message = QStringLiteral("已取消连接");
  }

  QCoro::Task<void> disconnect() {
    const auto alive = lifetime_.token();
    auto guard = co_await lock_.lock();
    if (!alive) co_return;
    trace << QStringLiteral("disconnect in ") + phase;
    phase = QStringLiteral("disconnecting");
    co_await tunnel_.stop(QStringLiteral("user_action"));
    if (!alive) co_return;
    const bool idle = co_await waitIdleUnlocked(alive, 8s);
    if (!alive) co_return;
    phase = idle ? QStringLiteral("idle") : QStringLiteral("failed");
    trace << QStringLiteral("disconnect out ") + phase;
  }

 private:
  QCoro::Task<void> connectUnlocked(LifetimeToken alive) {
    Q_ASSERT(lock_.isLocked());
    phase = QStringLiteral("connecting");
    message = QStringLiteral("正在配置线路…");
    {
      // Stopped on every way out of the step, by the handle's destructor.
      const auto slow = scheduler_.singleShot(15s, [this] { message = QStringLiteral("节点配置下发较慢，请稍候…"); });
      co_await tunnel_.fetchProfile();
      if (!alive) co_return;
    }
    for (int poll = 0; poll <= 120; ++poll) {
      const auto stage = co_await tunnel_.currentStage();
      if (!alive) co_return;
      if (stage == QStringLiteral("connected")) {
        phase = QStringLiteral("connected");
        message = QStringLiteral("已连接");
        co_return;
      }
      if (poll < 120) {
        co_await scheduler_.delay(500ms);
        if (!alive) co_return;
      }
    }
    phase = QStringLiteral("failed");
    message = QStringLiteral("VPN 启动失败，请重试或切换线路");
  }

  // Polls every 250 ms until the tunnel is idle or the limit (on the monotonic clock) passes.
  QCoro::Task<bool> waitIdleUnlocked(LifetimeToken alive, std::chrono::milliseconds limit) {
    const auto deadline = scheduler_.monotonicNow() + limit;
    while (scheduler_.monotonicNow() < deadline) {
      const bool running = co_await tunnel_.isRunning();
      if (!alive) co_return false;
      if (!running) co_return true;
      co_await scheduler_.delay(250ms);
      if (!alive) co_return false;
    }
    co_return !(co_await tunnel_.isRunning());
  }

  FakeTunnel& tunnel_;
  Scheduler& scheduler_;
  AsyncLock lock_;
  Lifetime lifetime_;
};

struct LatencyCase {
  const char* name;
  std::chrono::milliseconds latency;
};

void PrintTo(const LatencyCase& c, std::ostream* os) { *os << c.name; }

class ControllerExampleTest : public ::testing::TestWithParam<LatencyCase> {
 protected:
  VirtualScheduler scheduler;
  ScopedScheduler scope{scheduler};
  FakeTunnel tunnel{scheduler, GetParam().latency};
};

TEST_P(ControllerExampleTest, ThreeOperationsRunOneAfterTheOtherInCallOrder) {
  ExampleController controller(tunnel);
  std::vector<QCoro::Task<void>> operations;
  operations.push_back(controller.connect());
  operations.push_back(controller.cancelConnect());  // pressed while connecting
  operations.push_back(controller.disconnect());
  scheduler.run(whenAll(std::move(operations)));

  // Each judged the state the previous one left: cancel found "connected" and did nothing.
  EXPECT_EQ(controller.trace, (QStringList{"connect in", "connect out connected", "cancel in connected",
                                           "disconnect in connected", "disconnect out idle"}));
  EXPECT_EQ(controller.phase, QStringLiteral("idle"));
  const auto l = GetParam().latency.count();
  EXPECT_EQ(tunnel.calls, (QStringList{
                              QStringLiteral("0 fetchProfile"),
                              QStringLiteral("0 currentStage"),
                              QStringLiteral("%1 currentStage").arg(500 + l),
                              QStringLiteral("%1 currentStage").arg(1000 + 2 * l),
                              QStringLiteral("%1 stop user_action").arg(1000 + 3 * l),
                          }));
}

TEST_P(ControllerExampleTest, AConnectThatNeverConnectsGivesUpAfterSixtySecondsAndCancelThenActs) {
  tunnel.connectedAtQuery = 1'000;
  tunnel.profileLatency = 16s;
  ExampleController controller(tunnel);
  auto connect = controller.connect();
  auto cancel = controller.cancelConnect();
  scheduler.advanceBy(15s - 1ms);
  EXPECT_EQ(controller.message, QStringLiteral("正在配置线路…"));
  scheduler.advanceBy(1ms);
  EXPECT_EQ(controller.message, QStringLiteral("节点配置下发较慢，请稍候…"));
  scheduler.run(connect);
  EXPECT_EQ(controller.phase, QStringLiteral("failed"));
  EXPECT_EQ(controller.message, QStringLiteral("VPN 启动失败，请重试或切换线路"));
  EXPECT_EQ(tunnel.calls.filter(QStringLiteral("currentStage")).size(), 121);
  EXPECT_EQ(scheduler.elapsed(), 16s + 60s + GetParam().latency * 121);

  scheduler.run(cancel);
  EXPECT_EQ(controller.phase, QStringLiteral("idle"));
  EXPECT_EQ(controller.message, QStringLiteral("已取消连接"));
  EXPECT_TRUE(tunnel.calls.back().endsWith(QStringLiteral("stop user_cancel")));
}

INSTANTIATE_TEST_SUITE_P(Async, ControllerExampleTest,
                         ::testing::Values(LatencyCase{"ZeroLatency", 0ms}, LatencyCase{"OneTickLatency", 1ms}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ControllerExampleLifetime, AnOwnerDestroyedMidWaitLeavesItsTasksToEndWithoutTouchingIt) {
  // Destroyed at every 5 ms of a connect followed by a disconnect, so that every await point
  // (profile, stage query, poll pause, stop, idle poll, lock wait) is hit at least once.
  for (auto destroyAt = 0ms; destroyAt <= 2400ms; destroyAt += 5ms) {
    SCOPED_TRACE(destroyAt.count());
    VirtualScheduler scheduler;
    FakeTunnel tunnel(scheduler, 10ms);
    tunnel.profileLatency = 100ms;
    auto controller = std::make_unique<ExampleController>(tunnel, scheduler);
    // Fire-and-forget, as a screen starts them: one runs, one waits for the lock.
    spawn(controller->connect(), QStringLiteral("connect"));
    spawn(controller->disconnect(), QStringLiteral("disconnect"));
    scheduler.advanceBy(destroyAt);
    const auto callsBefore = tunnel.calls.size();

    controller.reset();
    scheduler.advanceBy(10min);
    EXPECT_EQ(scheduler.pendingTimers(), 0u) << "every task has ended";
    EXPECT_EQ(tunnel.calls.size(), callsBefore) << "nothing ran on behalf of the dead owner";
  }
}

TEST(ControllerExampleRealTime, TheSameOperationsRunOnScaledRealTimers) {
  RealScheduler scheduler(0.001);
  FakeTunnel tunnel(scheduler, 0ms);
  ExampleController controller(tunnel, scheduler);
  std::vector<QCoro::Task<void>> operations;
  operations.push_back(controller.connect());
  operations.push_back(controller.cancelConnect());
  operations.push_back(controller.disconnect());
  waitForTask(whenAll(std::move(operations)));
  EXPECT_EQ(controller.trace, (QStringList{"connect in", "connect out connected", "cancel in connected",
                                           "disconnect in connected", "disconnect out idle"}));
  EXPECT_EQ(tunnel.calls.filter(QStringLiteral("currentStage")).size(), 3);
}

}  // namespace
}  // namespace platform
