/*
 * Runs the start-up sequence in virtual time with recording steps, and checks the order of the
 * steps, the final root callback and the failure report. The fixture builds three steps that share
 * one recorder, and the scheduler drives the returned task to its end. Each step waits before it
 * finishes, so overlapping steps would show in both the event list and the elapsed time.
 */
#include "app/app_startup.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/async/virtual_scheduler.h"

namespace brisvale {
namespace {

using namespace std::chrono_literals;

// Steps that record when they start and end, each taking a while of virtual time, so a step
// that were not awaited would show in the order.
class StartupRecorder {
 public:
  explicit StartupRecorder(platform::VirtualScheduler& scheduler) : scheduler_(scheduler) {}

  StartupSteps::Step step(QString name, bool fails = false) {
    // The lambda is no coroutine itself: it calls run, whose by-value parameters are copied into
    // the coroutine frame, so the name survives the wait even if the lambda is gone. The recorder
    // must outlive the task.
    return [this, name, fails]() -> QCoro::Task<void> { return run(name, fails); };
  }

  QCoro::Task<void> run(QString name, bool fails) {
    events.push_back(name + QStringLiteral(" started"));
    co_await scheduler_.delay(100ms);
    if (fails) {
      events.push_back(name + QStringLiteral(" failed"));
      throw std::runtime_error("folder not writable");
    }
    events.push_back(name + QStringLiteral(" done"));
  }

  std::vector<QString> events;

 private:
  platform::VirtualScheduler& scheduler_;
};

class AppStartupTest : public ::testing::Test {
 protected:
  StartupSteps steps(const char* failing = "") {
    // At most one name matches, and the default empty string matches none, so all steps succeed.
    return StartupSteps{recorder_.step(QStringLiteral("device identity"), qstrcmp(failing, "device identity") == 0),
                        recorder_.step(QStringLiteral("release metadata"), qstrcmp(failing, "release metadata") == 0),
                        recorder_.step(QStringLiteral("diagnostic files"), qstrcmp(failing, "diagnostic files") == 0)};
  }

  platform::VirtualScheduler scheduler_;
  StartupRecorder recorder_{scheduler_};
  std::vector<QString> failures_;
};

TEST_F(AppStartupTest, StepsRunInOrderEachAwaitedAndTheRootComesLast) {
  auto runRoot = [this] { recorder_.events.push_back(QStringLiteral("root")); };
  scheduler_.run(runStartup(steps(), runRoot, [this](const QString& error) { failures_.push_back(error); }));
  EXPECT_EQ(recorder_.events,
            (std::vector<QString>{QStringLiteral("device identity started"), QStringLiteral("device identity done"),
                                  QStringLiteral("release metadata started"), QStringLiteral("release metadata done"),
                                  QStringLiteral("diagnostic files started"), QStringLiteral("diagnostic files done"),
                                  QStringLiteral("root")}));
  EXPECT_TRUE(failures_.empty());
  // Three steps of 100 ms one after another make 300 ms; run together they would take 100.
  EXPECT_EQ(scheduler_.elapsed(), 300ms);
}

// Each step fails in turn. With "release metadata" the reported text is "release metadata: folder
// not writable", and the last event is "release metadata failed", so the diagnostic files step
// never started.
TEST_F(AppStartupTest, AFailedStepStopsTheStartUpAndTheRootNeverRuns) {
  for (const char* failing : {"device identity", "release metadata", "diagnostic files"}) {
    recorder_.events.clear();
    failures_.clear();
    bool rootRan = false;
    scheduler_.run(runStartup(
        steps(failing), [&] { rootRan = true; }, [this](const QString& error) { failures_.push_back(error); }));
    EXPECT_FALSE(rootRan) << failing;
    ASSERT_EQ(failures_.size(), 1u) << failing;
    EXPECT_EQ(failures_.front(), QString::fromLatin1(failing) + QStringLiteral(": folder not writable"));
    EXPECT_EQ(recorder_.events.back(), QString::fromLatin1(failing) + QStringLiteral(" failed"));
  }
}

}  // namespace
}  // namespace brisvale
