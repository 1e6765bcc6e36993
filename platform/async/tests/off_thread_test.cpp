#include "platform/async/off_thread.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "platform/async/lifetime.h"
#include "platform/async/spawn.h"
#include "platform/async/virtual_scheduler.h"
#include "platform/async/wait_for.h"
#include "platform/testing/wait_until.h"

using namespace std::chrono_literals;

namespace platform {
namespace {

QThread* guiThread() { return QCoreApplication::instance()->thread(); }

// Runs the event loop until `done` holds (or 10 s of real time pass).
bool spinUntil(const std::function<bool()>& done) { return platform::testing::waitUntil(done, 10s); }

// A worker that holds its queue until released, so a test decides when the work ends.
class HeldQueue final {
 public:
  HeldQueue() {
    queue.post([gate = gate_.get_future().share()] { gate.wait(); });
  }
  ~HeldQueue() { release(); }
  void release() {
    if (!released_) gate_.set_value();
    released_ = true;
  }
  WorkerQueue queue;

 private:
  std::promise<void> gate_;
  bool released_ = false;
};

// An error type of the caller's own, with a member the GUI side reads back.
class LineListError final : public std::runtime_error {
 public:
  LineListError(const char* what, int code) : std::runtime_error(what), code(code) {}
  int code;
};

// start() runs the thread before any job; posts and further starts keep that one thread, and a
// started queue with nothing posted still ends.
TEST(OffThread, AStartedQueueKeepsItsOneThread) {
  { WorkerQueue().start(); }
  WorkerQueue queue;
  queue.start();
  const auto ranOn = [&queue] {
    auto done = std::make_shared<std::promise<std::thread::id>>();
    queue.post([done] { done->set_value(std::this_thread::get_id()); });
    std::future<std::thread::id> id = done->get_future();
    return id.wait_for(std::chrono::seconds(10)) == std::future_status::ready ? id.get() : std::thread::id();
  };
  const std::thread::id ran = ranOn();
  queue.start();
  EXPECT_EQ(ranOn(), ran);
  EXPECT_NE(ran, std::thread::id());
  EXPECT_NE(ran, std::this_thread::get_id());
}

TEST(OffThread, TheValueIsMadeOnTheWorkerAndTheCoroutineResumesOnTheGuiThread) {
  QThread* workedOn = nullptr;
  QThread* resumedOn = nullptr;
  auto run = [&]() -> QCoro::Task<QString> {
    const QString input = QStringLiteral("东京-7 ").repeated(3);
    auto work = [input, &workedOn] {
      workedOn = QThread::currentThread();
      return input.toUpper();
    };
    QString value = co_await runOffThread(std::move(work));
    resumedOn = QThread::currentThread();
    co_return value;
  };
  EXPECT_EQ(waitForTask(run()), QStringLiteral("东京-7 东京-7 东京-7 "));
  EXPECT_NE(workedOn, guiThread());
  EXPECT_EQ(resumedOn, guiThread());
  EXPECT_TRUE(detail::waitForHandOvers(5s));  // the jobs end just after they queue their resumption

  // Work without a value, and work built inside the co_await itself.
  int sum = 0;
  auto voidRun = [&sum]() -> QCoro::Task<void> {
    co_await runOffThread([&sum] { sum = 6 * 7; });
    sum += co_await runOffThread([text = QStringLiteral("captured")] { return int(text.size()); });
  };
  waitForTask(voidRun());
  EXPECT_EQ(sum, 50);
}

TEST(OffThread, WhatTheWorkThrowsArrivesAsTheSameTypedErrorOnTheGuiThread) {
  auto run = []() -> QCoro::Task<int> {
    auto work = []() -> int { throw LineListError("nodes v2: missing lines[]", 7); };
    co_return co_await runOffThread(std::move(work));
  };
  QThread* caughtOn = nullptr;
  try {
    waitForTask(run());
    ADD_FAILURE() << "no error";
  } catch (const LineListError& error) {
    caughtOn = QThread::currentThread();
    EXPECT_STREQ(error.what(), "nodes v2: missing lines[]");
    EXPECT_EQ(error.code, 7);
  }
  EXPECT_EQ(caughtOn, guiThread());

  // A value that is no std::exception passes as well.
  auto odd = []() -> QCoro::Task<void> { co_await runOffThread([] { throw 42; }); };
  EXPECT_THROW(waitForTask(odd()), int);
}

TEST(OffThread, HandOversResumeInTheOrderTheyWereStarted) {
  std::vector<int> resumed;
  auto one = [&resumed](int index, std::chrono::milliseconds takes) -> QCoro::Task<void> {
    auto work = [index, takes] {
      std::this_thread::sleep_for(takes);
      return index;
    };
    resumed.push_back(co_await runOffThread(std::move(work)));
  };
  // The first is the slowest: a pool would let the others overtake it.
  spawn(one(0, 30ms));
  spawn(one(1, 0ms));
  spawn(one(2, 10ms));
  spawn(one(3, 0ms));
  ASSERT_TRUE(spinUntil([&] { return resumed.size() == 4; }));
  EXPECT_EQ(resumed, (std::vector<int>{0, 1, 2, 3}));
}

TEST(OffThread, AnOwnerDestroyedWhileTheWorkerRunsLeavesNothingBehind) {
  // The owner's coroutine touches the owner only while its token lives, as every member
  // coroutine does after a wait.
  struct Owner {
    Lifetime lifetime;
    std::vector<QString> applied;
    QCoro::Task<void> load(WorkerQueue& queue, std::shared_ptr<int> input, std::weak_ptr<QString>& result) {
      const auto alive = lifetime.token();
      auto work = [input] { return std::make_shared<QString>(QString::number(*input)); };
      const std::shared_ptr<QString> value = co_await runOffThread(std::move(work), queue);
      result = value;
      if (!alive) co_return;
      applied.push_back(*value);
    }
  };

  HeldQueue held;
  auto input = std::make_shared<int>(7);
  const std::weak_ptr<int> inputSeen = input;
  std::weak_ptr<QString> result;
  {
    auto owner = std::make_unique<Owner>();
    auto task = owner->load(held.queue, std::move(input), result);
    EXPECT_EQ(detail::handOversInFlight(), 1);
    owner.reset();  // while the work waits on the worker
    held.release();
    ASSERT_TRUE(spinUntil([&] { return task.isReady(); }));
    EXPECT_NO_THROW(waitForTask(task));
  }
  EXPECT_TRUE(result.expired());              // the value went with the coroutine
  EXPECT_TRUE(inputSeen.expired());           // and the work's captures with the job
  EXPECT_TRUE(detail::waitForHandOvers(5s));  // the jobs end just after they queue their resumption

  // The same run with its owner alive applies the value.
  HeldQueue open;
  open.release();
  Owner living;
  waitForTask(living.load(open.queue, std::make_shared<int>(8), result));
  EXPECT_EQ(living.applied, std::vector<QString>{QStringLiteral("8")});
}

TEST(OffThread, SmallWorkAndTheInlineScopeRunAtOnceOnTheCallingThread) {
  QThread* workedOn = nullptr;
  auto work = [&workedOn] {
    workedOn = QThread::currentThread();
    return 5;
  };
  auto small = runOffThreadIf(false, work);
  EXPECT_TRUE(small.isReady());  // no event-loop turn
  EXPECT_EQ(waitForTask(small), 5);
  EXPECT_EQ(workedOn, guiThread());

  {
    const ScopedInlineHandOver baseline;
    auto forced = runOffThreadIf(true, work);
    EXPECT_TRUE(forced.isReady());
    EXPECT_EQ(workedOn, guiThread());
    auto failing = runOffThread([]() -> int { throw LineListError("inline", 1); });
    EXPECT_THROW(waitForTask(failing), LineListError);
  }
  auto handed = runOffThreadIf(true, work);
  EXPECT_FALSE(handed.isReady());
  EXPECT_EQ(waitForTask(handed), 5);
  EXPECT_NE(workedOn, guiThread());
}

// Notes the thread it is destroyed on.
class Tracked final {
 public:
  explicit Tracked(QThread** destroyedOn) : destroyedOn_(destroyedOn) {}
  ~Tracked() { *destroyedOn_ = QThread::currentThread(); }
  Q_DISABLE_COPY_MOVE(Tracked)

 private:
  QThread** destroyedOn_;
};

TEST(OffThread, AReplacedValueIsReleasedOnTheWorkerOnceNothingElseHoldsIt) {
  const auto sole = [](const std::shared_ptr<Tracked>& value) { return value.use_count() == 1; };
  QThread* destroyedOn = nullptr;
  auto value = std::make_shared<Tracked>(&destroyedOn);
  auto shown = value;  // a screen that lets go a turn later
  releaseOffThreadWhenUnshared(std::move(value), sole);
  QTimer::singleShot(0, [&shown] { shown.reset(); });
  ASSERT_TRUE(spinUntil([&] { return destroyedOn != nullptr; }));
  EXPECT_NE(destroyedOn, guiThread());

  // Still shared when the turns run out: its last holder releases it, here.
  QThread* keptOn = nullptr;
  auto kept = std::make_shared<Tracked>(&keptOn);
  auto holder = kept;
  releaseOffThreadWhenUnshared(std::move(kept), sole, 2);
  for (int turn = 0; turn < 10; ++turn) QCoreApplication::processEvents();
  EXPECT_EQ(keptOn, nullptr);
  holder.reset();
  EXPECT_EQ(keptOn, guiThread());
}

// Frees nothing until the test lets it, then notes where it was destroyed.
class HeldRelease final {
 public:
  HeldRelease(std::shared_future<void> freed, QThread** destroyedOn)
      : freed_(std::move(freed)), destroyedOn_(destroyedOn) {}
  HeldRelease(HeldRelease&& other) noexcept
      : freed_(std::move(other.freed_)), destroyedOn_(std::exchange(other.destroyedOn_, nullptr)) {}
  ~HeldRelease() {
    if (destroyedOn_ == nullptr) return;  // moved from
    freed_.wait_for(10s);
    *destroyedOn_ = QThread::currentThread();
  }

 private:
  std::shared_future<void> freed_;
  QThread** destroyedOn_;
};

TEST(OffThread, AValueTheWorkReleasesDoesNotHoldBackItsResult) {
  std::promise<void> free;
  QThread* destroyedOn = nullptr;
  auto work = [held = std::optional<HeldRelease>(HeldRelease(free.get_future().share(), &destroyedOn))]() mutable {
    releaseOffThread(std::move(*held));
    held.reset();
    return 7;
  };
  // The result comes back while the release still waits on its queue.
  EXPECT_EQ(waitForTask(runOffThread(std::move(work))), 7);
  EXPECT_EQ(destroyedOn, nullptr);
  free.set_value();
  ASSERT_TRUE(spinUntil([&] { return destroyedOn != nullptr; }));
  EXPECT_NE(destroyedOn, guiThread());

  // Inline, as the benchmarks' baseline runs, it is freed at once.
  ScopedInlineHandOver inlineScope;
  QThread* inlineOn = nullptr;
  std::promise<void> freeNow;
  freeNow.set_value();
  releaseOffThread(HeldRelease(freeNow.get_future().share(), &inlineOn));
  EXPECT_EQ(inlineOn, guiThread());
}

TEST(OffThread, VirtualTimeWaitsForHandOversBeforeItMoves) {
  VirtualScheduler scheduler;
  std::vector<QString> steps;
  auto run = [&]() -> QCoro::Task<void> {
    auto slow = [] {
      std::this_thread::sleep_for(20ms);
      return QStringLiteral("decoded");
    };
    steps.push_back(co_await runOffThread(std::move(slow)));
    co_await scheduler.delay(500ms);
    steps.push_back(QStringLiteral("after 500 ms"));
  };
  auto timeout = scheduler.singleShot(100ms, [&] { steps.push_back(QStringLiteral("time-out")); });
  scheduler.run(run());
  EXPECT_EQ(steps, (std::vector<QString>{"decoded", "time-out", "after 500 ms"}));
  EXPECT_EQ(scheduler.elapsed(), 500ms);
}

}  // namespace
}  // namespace platform
