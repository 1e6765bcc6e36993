// What a connect costs the client beyond the waits the connection road fixes (the probe's
// initial delay, the connected poll's pauses, the idle poll of a stop), and how long the GUI
// thread is ever blocked during a connect and a disconnect. The chain is the real one (HTTPS to
// the backend simulator, the plug-in over the POSIX pipe to the tunnel-service simulator, the sc
// stand-in as a process, the probe against loopback stand-ins); the simulators answer at once.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "connection_chain.h"
#include "platform/async/real_scheduler.h"
#include "platform/async/scheduler.h"
#include "platform/async/wait_for.h"

namespace {

using namespace std::chrono;
using brisvale::testing::ConnectionChain;

// The scaled real scheduler, adding up the real time spent in waits that ran to their end, so the
// time the client spends itself is the wall time less that.
class WaitAccountingScheduler final : public platform::Scheduler {
 public:
  explicit WaitAccountingScheduler(double scale) : inner_(scale) {}

  platform::UtcTime now() const override { return inner_.now(); }
  steady_clock::time_point monotonicNow() const override { return inner_.monotonicNow(); }

  nanoseconds waited() const { return waited_; }
  void resetWaited() { waited_ = {}; }

 protected:
  std::shared_ptr<platform::detail::TimerEntry> startTimer(milliseconds duration,
                                                           std::function<void()> callback) override {
    const auto started = steady_clock::now();
    auto entry = std::make_shared<Entry>([this, started, callback = std::move(callback)] {
      waited_ += steady_clock::now() - started;
      callback();
    });
    entry->handle = inner_.singleShot(duration, [weak = std::weak_ptr<Entry>(entry)] {
      if (const auto alive = weak.lock()) alive->fire();
    });
    return entry;
  }

 private:
  // A wait of this scheduler on a timer of the inner one.
  class Entry final : public platform::detail::TimerEntry {
   public:
    using TimerEntry::TimerEntry;
    platform::TimerHandle handle;

   protected:
    void onStop() noexcept override { handle.stop(); }
  };

  platform::RealScheduler inner_;
  nanoseconds waited_{};
};

// The longest gap between the ticks of a 1 ms timer on the GUI thread, less the 1 ms.
class StallMonitor final {
 public:
  StallMonitor() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
      const qint64 gap = clock_.nsecsElapsed() - lastTick_;
      lastTick_ = clock_.nsecsElapsed();
      longest_ = std::max(longest_, gap);
    });
  }
  void start() {
    longest_ = 0;
    clock_.start();
    lastTick_ = 0;
    timer_.start();
  }
  double stopAndLongestStallMs() {
    timer_.stop();
    const qint64 gap = clock_.nsecsElapsed() - lastTick_;
    longest_ = std::max(longest_, gap);
    return std::max(0.0, static_cast<double>(longest_) / 1e6 - 1.0);
  }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 lastTick_ = 0;
  qint64 longest_ = 0;
};

// A scale at which the fixed waits are short but still real timer waits.
constexpr double kTimeScale = 0.01;

void BM_ConnectOverhead(benchmark::State& state) {
  WaitAccountingScheduler scheduler(kTimeScale);
  ConnectionChain chain({QStringLiteral(TARNWICK_PLUGIN_LIBRARY), QStringLiteral(DEVSTACK_SC_EXE)}, scheduler);
  if (const auto error = chain.start()) {
    state.SkipWithError(error->toStdString().c_str());
    return;
  }
  const std::optional<brisvale::NodeInfo> line = chain.lineFromBackend(QStringLiteral("hk-01"));
  if (!line) {
    state.SkipWithError("no line hk-01");
    return;
  }
  StallMonitor stalls;
  double ownSum = 0, waitsSum = 0, disconnectOwnSum = 0, worstConnectStall = 0, worstDisconnectStall = 0;
  double worstOwn = 0;
  int rounds = 0;
  for (auto _ : state) {
    scheduler.resetWaited();
    stalls.start();
    const auto started = steady_clock::now();
    platform::waitForTask(chain.controller().connect(*line), seconds(60));
    const duration<double, std::milli> wall = steady_clock::now() - started;
    worstConnectStall = std::max(worstConnectStall, stalls.stopAndLongestStallMs());
    if (chain.state().phase != brisvale::VpnConnectionPhase::connected) {
      state.SkipWithError("the connect did not reach connected");
      return;
    }
    const duration<double, std::milli> waits = scheduler.waited();
    const double own = wall.count() - waits.count();
    state.SetIterationTime(own / 1000.0);
    ownSum += own;
    worstOwn = std::max(worstOwn, own);
    waitsSum += waits.count();

    scheduler.resetWaited();
    stalls.start();
    const auto stopStarted = steady_clock::now();
    platform::waitForTask(chain.controller().disconnect(), seconds(60));
    const duration<double, std::milli> stopWall = steady_clock::now() - stopStarted;
    worstDisconnectStall = std::max(worstDisconnectStall, stalls.stopAndLongestStallMs());
    disconnectOwnSum += stopWall.count() - duration<double, std::milli>(scheduler.waited()).count();
    ++rounds;
  }
  state.counters["own_ms"] = ownSum / rounds;
  state.counters["own_max_ms"] = worstOwn;
  state.counters["fixed_waits_ms_scaled"] = waitsSum / rounds;
  state.counters["disconnect_own_ms"] = disconnectOwnSum / rounds;
  state.counters["gui_stall_connect_max_ms"] = worstConnectStall;
  state.counters["gui_stall_disconnect_max_ms"] = worstDisconnectStall;
}

BENCHMARK(BM_ConnectOverhead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
