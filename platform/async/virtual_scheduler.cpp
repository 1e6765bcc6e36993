#include "platform/async/virtual_scheduler.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QString>

#include <stdexcept>
#include <string>

#include "platform/async/worker_queue.h"

namespace platform {

namespace {

// Fixed, so monotonic readings are the same in every run.
const std::chrono::steady_clock::time_point kMonotonicOrigin{std::chrono::hours(1000)};

// Passes after which queued work that keeps queueing more counts as a fault of the test.
constexpr std::uint64_t kMaxDrainPasses = 1'000'000;
// Real time a hand-over to a worker thread may take before the test counts as stuck.
constexpr std::chrono::seconds kHandOverLimit{30};

// Runs Qt's queued events without blocking, until a full pass finds nothing to do and no work
// handed to a worker thread is still running (its resumption is queued work to come).
void drainQtEvents() {
  auto* dispatcher = QAbstractEventDispatcher::instance();
  int idlePasses = 0;
  for (std::uint64_t pass = 0; idlePasses < 2 || detail::handOversInFlight() > 0; ++pass) {
    if (idlePasses >= 2) {
      if (!detail::waitForHandOvers(kHandOverLimit)) {
        throw std::logic_error("VirtualScheduler: work handed to a worker thread did not end");
      }
      idlePasses = 0;
    }
    if (pass == kMaxDrainPasses) {
      throw std::logic_error("VirtualScheduler: queued work never settles (something re-posts itself for ever)");
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const bool worked = dispatcher && dispatcher->processEvents(QEventLoop::AllEvents);
    idlePasses = worked ? 0 : idlePasses + 1;
  }
}

// Marks the scheduler as driving for a scope, also when a callback throws out of it.
class DrivingScope final {
 public:
  explicit DrivingScope(bool& flag) noexcept : flag_(flag) { flag_ = true; }
  ~DrivingScope() { flag_ = false; }
  Q_DISABLE_COPY_MOVE(DrivingScope)

 private:
  bool& flag_;
};

}  // namespace

void detail::throwStuck(std::size_t pendingTimers, std::chrono::milliseconds elapsed) {
  throw std::runtime_error(QStringLiteral("virtual time: task did not finish (%1 wake-ups pending at %2 ms)")
                               .arg(pendingTimers)
                               .arg(elapsed.count())
                               .toStdString());
}

UtcTime VirtualScheduler::defaultStart() {
  using namespace std::chrono;
  return time_point_cast<microseconds>(sys_days{year{2026} / June / 26} + hours(8));
}

VirtualScheduler::VirtualScheduler(UtcTime start) : start_(start) {}

VirtualScheduler::~VirtualScheduler() {
  // Entries may outlive the scheduler in their handles; they must not fire any more.
  for (auto& [key, entry] : timers_) {
    entry->stop();
  }
}

UtcTime VirtualScheduler::now() const { return start_ + elapsed_; }

std::chrono::steady_clock::time_point VirtualScheduler::monotonicNow() const { return kMonotonicOrigin + elapsed_; }

std::size_t VirtualScheduler::pendingTimers() const {
  std::size_t count = 0;
  for (const auto& [key, entry] : timers_) {
    count += entry->isActive() ? 1 : 0;
  }
  return count;
}

std::shared_ptr<detail::TimerEntry> VirtualScheduler::startTimer(std::chrono::milliseconds duration,
                                                                 std::function<void()> callback) {
  auto entry = std::make_shared<detail::TimerEntry>(std::move(callback));
  const auto due = elapsed_ + std::max(duration, std::chrono::milliseconds(0));
  timers_.emplace(Key{due, sequence_++}, entry);
  return entry;
}

std::map<VirtualScheduler::Key, std::shared_ptr<detail::TimerEntry>>::iterator VirtualScheduler::nextLive() {
  auto it = timers_.begin();
  while (it != timers_.end() && !it->second->isActive()) {
    it = timers_.erase(it);
  }
  return it;
}

void VirtualScheduler::fireNext() {
  auto it = nextLive();
  if (it == timers_.end()) {
    return;
  }
  elapsed_ = std::max(elapsed_, it->first.first);
  const auto entry = it->second;  // kept alive while its callback runs
  timers_.erase(it);
  entry->fire();
}

void VirtualScheduler::ensureNotNested(const char* what) const {
  if (driving_) {
    throw std::logic_error(std::string("VirtualScheduler::") + what + " called while the scheduler is driving");
  }
}

void VirtualScheduler::runPending() {
  ensureNotNested("runPending");
  const DrivingScope driving(driving_);
  drainQtEvents();
}

bool VirtualScheduler::runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit,
                                std::uint64_t maxSteps) {
  ensureNotNested("runUntil");
  const DrivingScope driving(driving_);
  const auto deadline = elapsed_ + limit;
  for (std::uint64_t step = 0;; ++step) {
    drainQtEvents();
    if (done()) {
      return true;
    }
    const auto next = nextLive();
    if (next == timers_.end() || next->first.first > deadline || step >= maxSteps) {
      return false;
    }
    fireNext();
  }
}

void VirtualScheduler::advanceBy(std::chrono::milliseconds step) {
  ensureNotNested("advanceBy");
  const DrivingScope driving(driving_);
  const auto target = elapsed_ + std::max(step, std::chrono::milliseconds(0));
  for (;;) {
    drainQtEvents();
    const auto next = nextLive();
    if (next == timers_.end() || next->first.first > target) {
      break;
    }
    fireNext();
  }
  elapsed_ = target;
  drainQtEvents();
}

}  // namespace platform
