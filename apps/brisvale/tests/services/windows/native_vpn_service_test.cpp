// The façade over a scripted backend: counters, ring lines, journal records, initialisation and
// the fixed answers of other platforms' questions.

#include "services/windows/native_vpn_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/async/virtual_scheduler.h"
#include "services/windows/state_error.h"
#include "services/windows/windows_vpn_ipc_backend.h"
#include "services/windows/windows_vpn_ipc_failure.h"

namespace brisvale {
namespace {

using namespace std::chrono_literals;
using platform::Json;

// Stands in for the platform backend and writes each call into a list, so the tests can check what
// the façade passes on and in which order.
class FakeBackend final : public VpnPlatformBackend {
 public:
  // The list belongs to the fixture and not to the backend, so all backends made in a test write
  // to the same one.
  FakeBackend(platform::Scheduler& scheduler, std::vector<std::string>& calls) : scheduler_(scheduler), calls_(calls) {}

  QString backendName() const override { return QStringLiteral("FakeBackend"); }
  // The call is noted before the coroutine waits, so a failed attempt is in the list too. The wait
  // of zero lets the task suspend once, which means that a failure arrives after a resumption and
  // not straight from the call.
  QCoro::Task<void> ensureInitialized() override {
    calls_.push_back("ensureInitialized");
    co_await scheduler_.delay(0ms);
    if (initFailures > 0) {
      --initFailures;
      throw WindowsVpnIpcFailure::serviceMissing();
    }
  }
  QCoro::Task<void> startWithProfile(VpnProfile profile) override {
    calls_.push_back("startWithProfile " + profile.nodeId.toStdString());
    co_await scheduler_.delay(0ms);
    // Throws the error the test prepared; with none set, the start succeeds.
    if (startFailure) std::rethrow_exception(startFailure);
  }
  QCoro::Task<void> stop(bool force, QString reason) override {
    // The force flag and the reason are written into one text, such as "stop true user_action".
    calls_.push_back("stop " + std::string(force ? "true " : "false ") + reason.toStdString());
    co_await scheduler_.delay(0ms);
  }
  QCoro::Task<std::optional<Json>> queryStatus() override {
    calls_.push_back("queryStatus");
    co_return Json::object({{"ok", true}});
  }
  QCoro::Task<void> refreshStageFromNative() override {
    calls_.push_back("refreshStageFromNative");
    co_return;
  }
  QCoro::Task<TunnelStage> currentStage() override {
    calls_.push_back("currentStage");
    co_return TunnelStage::waitingConnection;
  }
  TunnelStageStream& stageStream() override { return stages_; }

  // The number of attempts that still fail. It counts down, so with 2 the third attempt succeeds.
  int initFailures = 0;
  std::exception_ptr startFailure;

 private:
  platform::Scheduler& scheduler_;
  std::vector<std::string>& calls_;
  TunnelStageStream stages_;
};

class NativeVpnServiceTest : public ::testing::Test {
 protected:
  // The log and the events take their time from the virtual scheduler, so their stamps can be
  // compared exactly. The backend is made through a factory, which lets the tests see when and how
  // often the service asks for one.
  NativeVpnServiceTest()
      : log([this] { return scheduler.now(); }),
        events([this] { return scheduler.now(); }),
        service(
            [this] {
              ++backendsMade;
              auto made = std::make_unique<FakeBackend>(scheduler, calls);
              // Taken before the ownership passes to the service. The pointer is valid only while
              // the service keeps that backend.
              backend = made.get();
              return made;
            },
            log, events) {}

  static VpnProfile profile() {
    VpnProfile p;
    p.nodeId = QStringLiteral("node-7");
    return p;
  }

  // Comes before everything that uses it. Waits of zero do not move its time, so all lines in a
  // test carry the same stamp, 08:00:00.000.
  platform::VirtualScheduler scheduler;
  DiagnosticRingLog log;
  DiagnosticEvents events;
  std::vector<std::string> calls;
  int backendsMade = 0;
  // Null until the service has made its backend; a test that changes the backend's behaviour first
  // has to make a call that creates it.
  FakeBackend* backend = nullptr;
  // Declared last and so destroyed first, while the scheduler and the call list its backend refers
  // to still exist.
  NativeVpnService service;
};

TEST_F(NativeVpnServiceTest, SuccessfulStartsWriteTheLineAndTheRecord) {
  scheduler.run(service.startWithProfile(profile()));
  scheduler.run(service.startWithProfile(profile()));
  EXPECT_EQ(service.startWithProfileInvocations(), 2);
  // One initialisation for two starts: the second start finds the service ready.
  EXPECT_EQ(calls,
            (std::vector<std::string>{"ensureInitialized", "startWithProfile node-7", "startWithProfile node-7"}));
  EXPECT_EQ(log.snapshotLines(), (QStringList{"2026-06-26T08:00:00.000Z [startVpn] success node=node-7 inv=1",
                                              "2026-06-26T08:00:00.000Z [startVpn] success node=node-7 inv=2"}));
  // The slot keeps only the latest record, so it shows the second start's count.
  EXPECT_EQ(events.slot(DiagnosticEvents::Slot::lastStartVpn)["startWithProfile_invocations"], 2);
}

TEST_F(NativeVpnServiceTest, FailedStartsCountAndRethrowTheSameError) {
  // Makes the backend, so that the pointer used in the loop is not null.
  scheduler.run(service.ensureInitialized());
  // Two unrelated error types, to show that the façade does not translate either of them.
  for (const std::exception_ptr& error : {std::make_exception_ptr(WindowsVpnIpcFailure::ipcUnavailable()),
                                          std::make_exception_ptr(StateError(QStringLiteral("connect failed")))}) {
    backend->startFailure = error;
    std::exception_ptr thrown;
    try {
      scheduler.run(service.startWithProfile(profile()));
    } catch (...) {
      thrown = std::current_exception();
    }
    ASSERT_TRUE(thrown);
    // The very object the backend threw.
    try {
      std::rethrow_exception(thrown);
    } catch (const std::exception& e) {
      try {
        std::rethrow_exception(error);
      } catch (const std::exception& original) {
        // Compares addresses and not texts, so an error that was wrapped or built again with the
        // same message would fail.
        EXPECT_EQ(&e, &original) << original.what();
      }
    }
  }
  // Failed starts are counted as well, but the ring line and the record below are written only on
  // success.
  EXPECT_EQ(service.startWithProfileInvocations(), 2);
  EXPECT_TRUE(log.snapshotLines().isEmpty());
  EXPECT_TRUE(events.slot(DiagnosticEvents::Slot::lastStartVpn).is_null());
}

TEST_F(NativeVpnServiceTest, FailedInitialisationIsRetriedThenSkipped) {
  (void)service.stageStream();  // makes the backend
  // Enough for the two failing calls below: the status query uses up the first and the start uses
  // up the second.
  backend->initFailures = 2;
  EXPECT_THROW(scheduler.run(service.queryStatus()), WindowsVpnIpcFailure);
  EXPECT_FALSE(service.isInitialized());
  EXPECT_THROW(scheduler.run(service.startWithProfile(profile())), WindowsVpnIpcFailure) << "a second failure";
  EXPECT_EQ(service.startWithProfileInvocations(), 1);  // counted although the start never began
  backend->initFailures = 0;
  scheduler.run(service.startWithProfile(profile()));
  EXPECT_TRUE(service.isInitialized());
  scheduler.run(service.ensureInitialized());
  // Two failures and one success. The direct call after that does not reach the backend, because a
  // finished initialisation is not repeated.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "ensureInitialized"), 3);
  // A failed initialisation keeps the backend; the next attempt uses the same one.
  EXPECT_EQ(backendsMade, 1);
}

TEST_F(NativeVpnServiceTest, StopCountsLogsRecordsAndNeverInitialises) {
  scheduler.run(service.stop(QStringLiteral("user_action"), true));
  // Leaves out the force argument, which then counts as false.
  scheduler.run(service.stop(QStringLiteral("reconnect_node-9")));
  EXPECT_EQ(service.stopVpnInvocations(), 2);
  // Stopping makes the backend if there is none yet, but does not initialise it, as the call list
  // below shows.
  EXPECT_EQ(backendsMade, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"stop true user_action", "stop false reconnect_node-9"}));
  EXPECT_EQ(log.snapshotLines(),
            (QStringList{"2026-06-26T08:00:00.000Z [stopVpn] reason=user_action force=true inv=1",
                         "2026-06-26T08:00:00.000Z [stopVpn] reason=reconnect_node-9 force=false inv=2"}));
  // The latest stop replaces the first record. It was not forced, so its reason stands without an
  // addition.
  EXPECT_EQ(events.slot(DiagnosticEvents::Slot::lastStopVpn)["reason"], "reconnect_node-9");
  EXPECT_FALSE(service.isInitialized());
}

TEST_F(NativeVpnServiceTest, ForcedStopRecordsTheCompositeReason) {
  scheduler.run(service.stop(QStringLiteral("user_action"), true));
  // The ring line keeps the reason and the force flag apart, while the record joins them into one
  // text.
  EXPECT_EQ(events.slot(DiagnosticEvents::Slot::lastStopVpn)["reason"], "user_action:force");
  EXPECT_EQ(events.slot(DiagnosticEvents::Slot::lastStopVpn)["stopVpn_invocations"], 1);
}

TEST_F(NativeVpnServiceTest, QueriesPassThroughStatusInitialisesFirst) {
  // Asking for the stage and refreshing it go straight to the backend without an initialisation,
  // unlike the status query further down.
  EXPECT_EQ(scheduler.run(service.currentStage()), TunnelStage::waitingConnection);
  scheduler.run(service.refreshStageFromNative());
  EXPECT_EQ(calls, (std::vector<std::string>{"currentStage", "refreshStageFromNative"}));
  calls.clear();
  EXPECT_EQ(scheduler.run(service.queryStatus()).value().dump(), R"({"ok":true})");
  scheduler.run(service.queryStatus());
  // Only the first query initialises; the second goes directly to the backend.
  EXPECT_EQ(calls, (std::vector<std::string>{"ensureInitialized", "queryStatus", "queryStatus"}));
  EXPECT_TRUE(service.isInitialized());
  // The façade hands out the backend's own stream and not a copy, so listeners hear what the
  // backend sends.
  EXPECT_EQ(&service.stageStream(), &backend->stageStream());
}

TEST_F(NativeVpnServiceTest, OtherPlatformsQuestionsHaveFixedAnswers) {
  EXPECT_EQ(scheduler.run(service.queryNotificationPermission()), "not_applicable");
  EXPECT_EQ(scheduler.run(service.queryVpnPermissionBlocker()).dump(), "{}");
  scheduler.run(service.openSystemVpnSettings());
  // The answers come from the façade alone: not one of the three calls reaches a backend.
  EXPECT_TRUE(calls.empty());
}

TEST(NativeVpnServiceDefaults, TheDefaultBackendIsTheIpcBackend) {
  // The factory is only called here, without a service around it, so nothing is initialised.
  const std::unique_ptr<VpnPlatformBackend> made = NativeVpnService::defaultBackendFactory()();
  EXPECT_EQ(made->backendName(), "WindowsVpnIpcBackend");
  // The name alone could be returned by another class, so the type is checked as well.
  EXPECT_NE(dynamic_cast<WindowsVpnIpcBackend*>(made.get()), nullptr);
}

}  // namespace
}  // namespace brisvale
