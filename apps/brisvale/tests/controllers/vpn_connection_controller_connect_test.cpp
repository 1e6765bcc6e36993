// The connect road of the connection controller, on virtual time with scripted fakes.
#include "controller_harness.h"

#include <gtest/gtest.h>

#include "connection_rules/connection_texts.h"
#include "controllers/native_tunnel_still_running_exception.h"
#include "controllers/tunnel_status_reading.h"
#include "platform/core/text.h"
#include "services/api_exception.h"
#include "services/windows/state_error.h"
#include "services/windows/windows_vpn_ipc_failure.h"

namespace brisvale::testing {

using platform::nameOf;

namespace {

using platform::Json;
using Phase = VpnConnectionPhase;
using Reason = ConnectionFailureReason;

// The phases a successful connect publishes, in order. ConnectSuccessTest compares the whole
// recorded list with this one, so an extra, missing or reordered phase fails it. Runs that fail
// spell out their own lists: a failed probe shares the first five entries here and then ends in
// "failed".
const QStringList kConnectRoad{"preparing",  "requestingProfile", "profileReady",
                               "connecting", "verifying",         "connected"};

// Replaces the raw JSON that node() built, so "status" is the one member left in it. That status
// is what makes the controller treat the node as a test line: the probe runs with
// RoutePurpose::testing, and failure texts get the "内测线路：" prefix.
NodeInfo testingNode(const QString& id) {
  NodeInfo n = node(id);
  n.raw = Json::object({{"status", "testing"}});
  return n;
}

// A delay handed to the harness constructor. The suites that use it run the same body with 0 ms
// and with 1 ms, so an expected order must hold both when the fakes answer at once and when
// replies come a tick later.
struct LatencyCase {
  const char* name;
  std::chrono::milliseconds latency;
};

// Carries the latency parameter and no state; every test builds its own harness from it. The tests
// and their instantiation stand further down, with the serialised presses.
class ConnectLatencyTest : public ::testing::TestWithParam<LatencyCase> {};

// --- success ----------------------------------------------------------------------------------

struct PurposeCase {
  // Becomes the first half of the generated test name, so it has to be unique within the suite and
  // made of characters GoogleTest accepts in a name, with no spaces or dashes.
  const char* name;
  NodeInfo node;
  bool safeMode;
  QString message;
  // The purpose the connectivity probe must be asked for. It follows the node and not the mode:
  // the safe mode case still expects outbound, although its message differs.
  RoutePurpose probedPurpose;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// the struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const PurposeCase& c, std::ostream* os) { *os << c.name; }

// Four purposes times two latencies give eight runs. The tuple order matters, because the test
// body unpacks it by position and the name generator reads index 0 as the purpose and index 1 as
// the latency.
class ConnectSuccessTest : public ::testing::TestWithParam<std::tuple<PurposeCase, LatencyCase>> {};

// Checks one successful run from every side that records it: the published states, the probe, the
// tunnel, the journal slot, the diagnostic store and the profile request.
TEST_P(ConnectSuccessTest, WalksTheRoadAndEndsVerified) {
  const auto& [c, latency] = GetParam();
  ControllerHarness h(latency.latency);
  if (c.safeMode) {
    // Safe mode is no argument of connect(). It comes from the last remembered connect response,
    // here one whose route guard reports the default route as disabled, so it has to be in place
    // before the connect starts.
    h.adminBypass.rememberConnectResponse(
        Json::object({{"ok", true}, {"poc_route_guard", Json::object({{"effective_disable_default_route", true}})}}));
  }
  NodeInfo n = c.node;
  // The padding is deliberate: the state must carry the notice trimmed, without the two spaces on
  // either side.
  n.clientNotice = QStringLiteral("  维护通知  ");
  h.run(h.controller().connect(n));

  EXPECT_EQ(h.phases(), kConnectRoad);
  const VpnUiState s = h.state();
  EXPECT_EQ(s.message, c.message);
  EXPECT_EQ(s.failureReason, Reason::none);
  EXPECT_EQ(s.userNotice, QStringLiteral("维护通知"));
  // The start time belongs to a request in flight. It must be cleared on success, as
  // ProfileErrorTest demands for a failed request too.
  EXPECT_FALSE(s.profileRequestStartedAt.has_value());
  ASSERT_TRUE(s.lastConnectedAt.has_value());
  // Exact equality works because time is virtual: the stamp and this reading agree as long as no
  // timer moves the clock between the connected state and the end of the run.
  EXPECT_EQ(*s.lastConnectedAt, h.scheduler.now());
  ASSERT_TRUE(s.lastSelfCheck.has_value());
  EXPECT_EQ(s.lastSelfCheck->severity, SelfCheckSeverity::ok);
  // Compares two booleans, so it tests both directions: the prefix must be there in safe mode and
  // must be absent in the other three cases. A missing summary counts as an empty string, that is,
  // as no prefix.
  EXPECT_EQ(s.lastResultSummary.value_or(QString()).startsWith(QStringLiteral("safe_mode_connected; ")), c.safeMode);
  // Comparing whole vectors also proves that the probe ran exactly once.
  EXPECT_EQ(h.probe.purposes, std::vector<RoutePurpose>{c.probedPurpose});
  EXPECT_TRUE(h.stablePrefsMarked());
  EXPECT_EQ(h.tunnel.startCount(), 1);
  EXPECT_TRUE(h.tunnel.stopReasons().isEmpty());
  const Json& journal = h.events.slot(DiagnosticEvents::Slot::lastConnect);
  EXPECT_EQ(journal.value("outcome", ""), "connected");
  EXPECT_EQ(journal.value("session_id", ""), platform::toUtf8(*s.sessionId));
  // Recorder work can still be queued when connect() has returned. Draining the queue first keeps
  // the store from being read too early; the other tests that look at diagnostic events do the
  // same.
  h.scheduler.runPending();
  ASSERT_EQ(h.diagnosticStore.events().size(), 1);
  EXPECT_EQ(h.diagnosticStore.events().front().result, QStringLiteral("success"));
  EXPECT_FALSE(h.recorder.hasOpenAttempt(*s.sessionId));
  // The profile request carries the device and the default device name.
  ASSERT_EQ(h.profileApi->calls.size(), 1u);
  EXPECT_EQ(h.profileApi->calls[0].deviceName, QStringLiteral("VPN App"));
  EXPECT_EQ(h.profileApi->calls[0].nodeId, n.id);
}

// Names are joined without a separator, for example "outboundZeroLatency". The second node differs
// from the first by its "CN" argument, and that alone turns the message and the probe purpose into
// the ones for a Chinese line.
INSTANTIATE_TEST_SUITE_P(
    Purposes, ConnectSuccessTest,
    ::testing::Combine(
        ::testing::Values(
            PurposeCase{"outbound", node("hk-01"), false, "已连接 · 国际线路可用", RoutePurpose::outbound},
            PurposeCase{"unknownCn", node("sh-01", "CN"), false, "已连接 · 中国线路可用", RoutePurpose::unknownCn},
            PurposeCase{"testing", testingNode("t-01"), false, "已连接 · 线路可用", RoutePurpose::testing},
            PurposeCase{"safeMode", node("hk-01"), true, "安全测试模式已连接 · 隧道已启动，未接管全部流量",
                        RoutePurpose::outbound}),
        ::testing::Values(LatencyCase{"ZeroLatency", 0ms}, LatencyCase{"OneTickLatency", 1ms})),
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name; });

TEST(ConnectSuccess, TheStageStreamReportsTheTunnelBeforeTheRunVerifiesIt) {
  ControllerHarness h;
  // With this stage already reported when the tunnel starts, the stage listener publishes its own
  // message while the run has yet to begin verifying.
  h.tunnel.stagesAfterStart = {TunnelStage::connected};  // the connect reply says connected
  h.run(h.controller().connect(node("hk-01")));
  const QStringList messages = h.messages();
  const qsizetype up = messages.indexOf(QStringLiteral("隧道已启动，正在验证…"));
  const qsizetype verifying = messages.indexOf(QStringLiteral("正在验证线路可用性…"));
  // indexOf gives -1 for a missing message, and -1 would pass the "less than" check below. This
  // assertion rules that out first.
  ASSERT_GE(up, 0) << messages.join(" | ").toStdString();
  EXPECT_LT(up, verifying);
  // The profile text appears twice, at index 0 and again at index 2 after the connecting text, so
  // the check has to compare the slice and cannot look messages up one by one.
  EXPECT_EQ(messages.mid(0, 4), QStringList({"正在配置线路…", "正在连接线路…", "正在配置线路…", "正在启动 VPN…"}));
}

TEST(ConnectSuccess, AFailingStablePreferenceWriteKeepsTheVerifiedTunnel) {
  ControllerHarness h;
  // The mark is written after the tunnel has been verified. A failed write may therefore cost no
  // more than the mark itself: the phase, the notice and the journal outcome stay those of a
  // success, and the error goes to the ring log as stable_probe_mark.
  h.stablePreferences.setFailWrites(true);
  NodeInfo n = node("hk-01");
  n.clientNotice = QStringLiteral("notice");
  h.run(h.controller().connect(n));
  EXPECT_EQ(h.state().phase, Phase::connected);
  EXPECT_EQ(h.state().userNotice, QStringLiteral("notice"));
  EXPECT_EQ(h.events.slot(DiagnosticEvents::Slot::lastConnect).value("outcome", ""), "connected");
  EXPECT_TRUE(h.ringLog.snapshotLines().join('\n').contains(QStringLiteral("stable_probe_mark")));
}

TEST(ConnectSuccess, ABlankClientNoticeLeavesNoNotice) {
  ControllerHarness h;
  NodeInfo n = node("hk-01");
  // Trimming leaves nothing of this notice. The state must then hold no value at all rather than
  // an empty string.
  n.clientNotice = QStringLiteral(" \t ");
  h.run(h.controller().connect(n));
  EXPECT_EQ(h.state().phase, Phase::connected);
  EXPECT_FALSE(h.state().userNotice.has_value());
}

// --- refusals before the profile ----------------------------------------------------------

TEST(ConnectRefusal, SignedOutFailsWithoutAProfileRequest) {
  ControllerHarness h;
  // The token has to be gone before connect() starts, so the clearing is run to its end first.
  h.scheduler.run(h.tokens.clearToken());
  h.run(h.controller().connect(node("hk-01")));
  const VpnUiState s = h.state();
  EXPECT_EQ(h.phases(), QStringList({"preparing", "failed"}));
  EXPECT_EQ(s.message, QStringLiteral("请先登录后使用 VPN"));
  EXPECT_EQ(s.lastError, QStringLiteral("请先登录后使用 VPN"));
  EXPECT_EQ(s.userNotice, QStringLiteral("请先登录后使用 VPN。内测阶段暂不强制会员开通。"));
  // A refusal made on the client before the profile request keeps the reason at none. An
  // authentication error sent by the backend gives profileError instead, as the invalidToken case
  // below shows.
  EXPECT_EQ(s.failureReason, Reason::none);
  EXPECT_TRUE(h.profileApi->calls.empty());
  EXPECT_EQ(h.events.slot(DiagnosticEvents::Slot::lastConnect).value("error", ""), "auth required before profile");
}

TEST(ConnectRefusal, AnUnreadableCredentialFailsWithoutSigningOut) {
  ControllerHarness h;
  // A credential that cannot be read is not a missing one. The user sees a different text, and no
  // sign-out follows, since a sign-out would drop a login that may still be valid.
  h.secrets.setFailure(platform::MemorySecretStore::Operation::read, platform::SecretStoreError::Code::accessDenied);
  h.run(h.controller().connect(node("hk-01")));
  EXPECT_EQ(h.state().phase, Phase::failed);
  EXPECT_EQ(h.state().message, QStringLiteral("登录状态读取失败，请重新登录"));
  EXPECT_EQ(h.environment.logouts, 0);
  EXPECT_TRUE(h.profileApi->calls.empty());
}

struct LeftoverCase {
  const char* name;
  // Runs on the scripted tunnel before the connect, so the controller meets the leftover in its
  // first status check.
  std::function<void(FakeTunnel&)> setUp;
  bool refused;
};

void PrintTo(const LeftoverCase& c, std::ostream* os) { *os << c.name; }

class ConnectLeftoverTest : public ::testing::TestWithParam<LeftoverCase> {};

TEST_P(ConnectLeftoverTest, AnEarlierTunnelStillUpRefusesTheConnect) {
  ControllerHarness h;
  GetParam().setUp(h.tunnel);
  h.run(h.controller().connect(node("hk-01")));
  // A refused connect ends in "failed" straight from "preparing", without a failure reason and
  // without asking for a profile. For the other cases the one profile request is the whole proof;
  // how the connect ends is left open.
  if (GetParam().refused) {
    EXPECT_EQ(h.phases(), QStringList({"preparing", "failed"}));
    EXPECT_EQ(h.state().message, QStringLiteral("正在清理上一次连接，请稍候重试。"));
    EXPECT_EQ(h.state().failureReason, Reason::none);
    EXPECT_TRUE(h.profileApi->calls.empty());
  } else {
    // A status that cannot be read counts as no tunnel: the profile is requested.
    EXPECT_EQ(h.profileApi->calls.size(), 1u);
  }
}

// What refuses a connect is a running tunnel or an up stage. In the first case the tunnel still
// runs although its stage is already disconnecting. An active system VPN alone does not refuse,
// which matches statusLooksIdle below, and neither does a failing status query or initialisation.
INSTANTIATE_TEST_SUITE_P(
    Leftovers, ConnectLeftoverTest,
    ::testing::Values(LeftoverCase{"tunnelRunning", [](FakeTunnel& t) { t.leaveRunning(TunnelStage::disconnecting); },
                                   true},
                      LeftoverCase{"stageConnecting",
                                   [](FakeTunnel& t) {
                                     t.leaveRunning(TunnelStage::connecting);
                                     // Stops have no effect here, so the tunnel stays up whatever
                                     // the controller tries against it.
                                     t.stopNeverWorks = true;
                                   },
                                   true},
                      LeftoverCase{"systemVpnOnly", [](FakeTunnel& t) { t.systemVpnStuck = true; }, false},
                      LeftoverCase{"statusQueryFails", [](FakeTunnel& t) { t.failingStatusQueries = 1; }, false},
                      LeftoverCase{"initFails", [](FakeTunnel& t) { t.initFails = true; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConnectRefusal, EveryUpStageCountsAsATunnel) {
  for (const char* stage : {"connected", "connecting", "wait_connection", "authenticating", "reconnect"}) {
    // Names the stage in the failure output, since all five share one expectation line.
    SCOPED_TRACE(stage);
    EXPECT_FALSE(statusLooksIdle(Json::object({{"plugin_stage", stage}})));
  }
  // No status at all reads as idle, the same rule that lets a connect go on when the status query
  // fails.
  EXPECT_TRUE(statusLooksIdle(std::nullopt));
  EXPECT_TRUE(statusLooksIdle(Json::object({{"plugin_stage", "disconnected"}})));
  // Three near misses in one status: the backend flag and the system VPN flag are not consulted,
  // and tunnel_running counts as a JSON boolean only, so the string "true" is ignored. The next
  // line shows the real boolean being taken.
  EXPECT_TRUE(statusLooksIdle(
      Json::object({{"backend_tunnel_running", true}, {"system_vpn_active", true}, {"tunnel_running", "true"}})));
  EXPECT_FALSE(statusLooksIdle(Json::object({{"tunnel_running", true}})));
}

// --- profile errors -----------------------------------------------------------------------

struct ProfileErrorCase {
  const char* name;
  // A callable that throws, not a stored exception: the profile fake calls it inside the request,
  // so the exception arrives with its exact type from where a real failure would come.
  std::function<void()> error;
  QString message;
  Reason reason;
  // How many sign-outs and membership refreshes the error must cause. The cases expect at most one
  // of the two, so a wrongly sorted error shows up in both counts.
  int logouts;
  int refreshes;
  bool testingLine = false;
};

void PrintTo(const ProfileErrorCase& c, std::ostream* os) { *os << c.name; }

// With a code, the error carries it in the details under "code" and passes no separate code
// argument, so the controller has to find it there. With a null code the details are empty, which
// is how the bare401 case is made.
ApiException apiError(std::optional<int> status, const char* code, QString message = QStringLiteral("server says")) {
  Json details = code ? Json::object({{"code", code}}) : Json(nullptr);
  return ApiException(std::move(message), status, code ? ApiException::Details(details) : ApiException::Details{});
}

class ProfileErrorTest : public ::testing::TestWithParam<ProfileErrorCase> {};

TEST_P(ProfileErrorTest, EndsFailedWithItsTextAndSideEffects) {
  const auto& c = GetParam();
  ControllerHarness h;
  h.profileApi->failure = c.error;
  const NodeInfo n = c.testingLine ? testingNode("t-01") : node("hk-01");
  h.run(h.controller().connect(n));
  const VpnUiState s = h.state();
  EXPECT_EQ(h.phases(), QStringList({"preparing", "requestingProfile", "failed"}));
  EXPECT_EQ(s.message, c.message);
  EXPECT_EQ(s.lastError, c.message);
  EXPECT_EQ(s.failureReason, c.reason);
  // The failure comes before the tunnel is started. This flag keeps such a run apart from a failed
  // probe, where it must be true.
  EXPECT_FALSE(s.lastFailureAfterNativeStart);
  EXPECT_FALSE(s.profileRequestStartedAt.has_value());
  EXPECT_EQ(h.environment.logouts, c.logouts);
  EXPECT_EQ(h.environment.membershipRefreshes, c.refreshes);
  EXPECT_EQ(h.tunnel.startCount(), 0);
  EXPECT_TRUE(h.tunnel.stopReasons().isEmpty());
  // The journal uses this word for a failed profile request as well, although the run ends before
  // the verifying phase. The diagnostic event below is more exact: its stage is api_failed here
  // and network_probe_failed after a probe.
  EXPECT_EQ(h.events.slot(DiagnosticEvents::Slot::lastConnect).value("outcome", ""), "probe_failed");
  h.scheduler.runPending();
  ASSERT_EQ(h.diagnosticStore.events().size(), 1);
  EXPECT_EQ(h.diagnosticStore.events().front().failureStage, QStringLiteral("api_failed"));
}

// Status and code act separately. A 401 signs out even without a code, while the text is chosen by
// code, so bare401 signs out under the general text. Auth codes sign out whatever the status.
// Membership, trial, device and node permission codes refresh the membership instead, and an
// unknown node does neither.
INSTANTIATE_TEST_SUITE_P(
    Errors, ProfileErrorTest,
    ::testing::Values(
        ProfileErrorCase{"invalidToken", [] { throw apiError(401, "err_invalid_token"); },
                         "登录状态已失效，请重新登录。", Reason::profileError, 1, 0},
        ProfileErrorCase{"authRequiredWithoutStatus", [] { throw apiError(std::nullopt, "err_auth_required"); },
                         "需要登录后继续使用，请先登录账户。", Reason::profileError, 1, 0},
        ProfileErrorCase{"bare401", [] { throw apiError(401, nullptr); }, "无法连接服务，请稍后重试。",
                         Reason::profileError, 1, 0},
        ProfileErrorCase{"membershipExpired", [] { throw apiError(403, "err_membership_expired"); },
                         "会员已过期，请登录账户查看会员状态。", Reason::profileError, 0, 1},
        ProfileErrorCase{"trialExpired", [] { throw apiError(403, "err_trial_expired"); },
                         "会员已过期，请登录账户查看会员状态。", Reason::profileError, 0, 1},
        ProfileErrorCase{"deviceLimit", [] { throw apiError(200, "err_device_limit_reached"); },
                         "设备数量已达上限，请到账户页管理设备。", Reason::profileError, 0, 1},
        ProfileErrorCase{"nodeNotAllowed", [] { throw apiError(403, "err_node_not_allowed"); },
                         "当前会员暂不支持该线路，请切换线路或查看会员状态。", Reason::profileError, 0, 1},
        // The backend's own body form: the code in "error" only, as the API client reads it.
        ProfileErrorCase{"trialExpiredInTheErrorMember",
                         [] {
                           // The details hold no "code" member, so the code has to be taken from
                           // the last argument or from "error".
                           throw ApiException(QStringLiteral("[err_trial_expired] trial over"), 403,
                                              Json::object({{"error", "err_trial_expired"}, {"message", "trial over"}}),
                                              QStringLiteral("err_trial_expired"));
                         },
                         "会员已过期，请登录账户查看会员状态。", Reason::profileError, 0, 1},
        ProfileErrorCase{"invalidTokenInTheErrorMemberOf200",
                         [] {
                           // The status is 200, so the sign-out can come from the code alone.
                           throw ApiException(QStringLiteral("[err_invalid_token] error"), 200,
                                              Json::object({{"error", "err_invalid_token"}}),
                                              QStringLiteral("err_invalid_token"));
                         },
                         "登录状态已失效，请重新登录。", Reason::profileError, 1, 0},
        ProfileErrorCase{"unknownNode", [] { throw apiError(404, "err_unknown_node"); },
                         "节点配置已更新，请重新选择节点后重试。", Reason::profileError, 0, 0},
        ProfileErrorCase{"clientTimeout",
                         [] {
                           // A timeout raised on the client has status 0 and gets a reason of its
                           // own, profileTimeout, with neither a sign-out nor a refresh.
                           throw ApiException(QStringLiteral("线路配置超时"), 0,
                                              Json::object({{"code", "err_profile_timeout_client"}}),
                                              QStringLiteral("err_profile_timeout_client"));
                         },
                         "线路配置超时，请稍后重试或切换线路", Reason::profileTimeout, 0, 0},
        ProfileErrorCase{"clientTimeoutOnATestLine",
                         [] {
                           // The same error as in the case above. The node's testing status alone
                           // adds the prefix to the text.
                           throw ApiException(QStringLiteral("线路配置超时"), 0,
                                              Json::object({{"code", "err_profile_timeout_client"}}),
                                              QStringLiteral("err_profile_timeout_client"));
                         },
                         "内测线路：线路配置超时，请稍后重试或切换线路", Reason::profileTimeout, 0, 0, true},
        ProfileErrorCase{"localReadFailure",
                         [] {
                           // Status 401 with an auth code would normally sign the user out. The
                           // local reason is looked at first and prevents it, because a failed
                           // read says nothing about whether the login is still valid.
                           throw ApiException::local(ApiException::LocalReason::credentialReadFailed,
                                                     QStringLiteral("登录状态读取失败，请重新登录"), 401,
                                                     Json::object({{"code", "err_auth_required"}}));
                         },
                         "登录状态读取失败，请重新登录", Reason::profileError, 0, 0},
        ProfileErrorCase{"localMissingCredential",
                         [] {
                           // The same status and details as the read failure, with another local
                           // reason: this one does sign out, and the text for the code replaces
                           // the exception's own wording.
                           throw ApiException::local(ApiException::LocalReason::credentialMissing,
                                                     QStringLiteral("请先登录后使用 VPN"), 401,
                                                     Json::object({{"code", "err_auth_required"}}));
                         },
                         "需要登录后继续使用，请先登录账户。", Reason::profileError, 1, 0},
        // The reason decides, not the wording.
        ProfileErrorCase{"localReadFailureWordedOtherwise",
                         [] {
                           // The shown text is the fixed one for this reason, so the exception's
                           // own words do not reach the user.
                           throw ApiException::local(ApiException::LocalReason::credentialReadFailed,
                                                     QStringLiteral("secret store unavailable"), 401,
                                                     Json::object({{"code", "err_auth_required"}}));
                         },
                         "登录状态读取失败，请重新登录", Reason::profileError, 0, 0},
        ProfileErrorCase{"localMissingCredentialWordedAsAReadFailure",
                         [] {
                           // The mirror image: the wording claims a read failure but the reason
                           // says the credential is missing, so the sign-out must still happen.
                           throw ApiException::local(ApiException::LocalReason::credentialMissing,
                                                     QStringLiteral("登录状态读取失败，请重新登录"), 401,
                                                     Json::object({{"code", "err_auth_required"}}));
                         },
                         "需要登录后继续使用，请先登录账户。", Reason::profileError, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileError, AFailingSignOutStillEndsTheAttemptFailed) {
  ControllerHarness h;
  h.profileApi->failure = [] { throw apiError(401, "err_invalid_token"); };
  // The sign-out is counted although it throws. Its error must neither escape connect() nor
  // replace the text about the expired login, and the state must not be left in the requesting
  // phase.
  h.environment.logoutFailure = [] { throw StateError(QStringLiteral("wipe failed")); };
  h.run(h.controller().connect(node("hk-01")));
  EXPECT_EQ(h.state().phase, Phase::failed);
  EXPECT_EQ(h.state().message, QStringLiteral("登录状态已失效，请重新登录。"));
  EXPECT_EQ(h.environment.logouts, 1);
}

TEST(ProfileError, AnInvalidProfileAnswerFailsValidation) {
  ControllerHarness h;
  // Only the address is empty; the other members are filled in, so the rejection can be put down
  // to that one. It happens before the tunnel is started, hence the start count of 0.
  h.profileApi->answer = platform::parseJson(R"({"device_id": "dev", "node_id": "hk-01", "address": "",
      "allowed_ips": ["0.0.0.0/0"], "endpoint": "203.0.113.7:51820", "server_public_key": "spk",
      "client_private_key": "cpk"})");
  h.run(h.controller().connect(node("hk-01")));
  EXPECT_EQ(h.state().message, QStringLiteral("配置校验失败"));
  EXPECT_EQ(h.state().failureReason, Reason::profileError);
  EXPECT_EQ(h.tunnel.startCount(), 0);
}

TEST(ProfileError, ATunnelStartFailureShowsTheServiceText) {
  ControllerHarness h;
  h.tunnel.startFailure = [] { throw WindowsVpnIpcFailure::ipcUnavailable(); };
  h.run(h.controller().connect(node("hk-01")));
  // The text is taken from a fresh failure of the same kind instead of being copied, so rewording
  // the service text does not break this test.
  EXPECT_EQ(h.state().message, WindowsVpnIpcFailure::ipcUnavailable().userMessage());
  EXPECT_EQ(h.state().failureReason, Reason::profileError);
  EXPECT_TRUE(h.tunnel.stopReasons().isEmpty()) << "no clean-up before the probe";
  h.scheduler.runPending();
  ASSERT_EQ(h.diagnosticStore.events().size(), 1);
  // The user's state says just profileError. The precise cause survives in the diagnostic event,
  // through its error code and its stage.
  EXPECT_EQ(h.diagnosticStore.events().front().errorCode, QStringLiteral("W-RUNTIME-IPC-UNAVAILABLE"));
  EXPECT_EQ(h.diagnosticStore.events().front().failureStage, QStringLiteral("ipc_unavailable"));
}

// --- slow profile -------------------------------------------------------------------------

TEST(SlowProfile, TheNoticeComesAtFifteenSecondsAndGoesWithTheAnswer) {
  ControllerHarness h;
  // One second more than the 15 s limit, so the notice is shown first and the answer still arrives
  // and leads on to a connection.
  h.profileApi->latency = 16s;
  // start() leaves the run pending, which lets the test stop the clock in the middle of it; run()
  // would go straight to the end.
  h.start(h.controller().connect(node("hk-01")));
  // Stops at 14,999 ms, where the first text must still stand. The next advance of 1 ms reaches
  // 15,000 ms exactly, which pins the limit from both sides.
  h.scheduler.advanceBy(15s - 1ms);
  EXPECT_EQ(h.state().message, QStringLiteral("正在配置线路…"));
  h.scheduler.advanceBy(1ms);
  EXPECT_EQ(h.state().message, QStringLiteral("节点配置下发较慢，请稍候…"));
  EXPECT_EQ(h.state().phase, Phase::requestingProfile);
  h.finish();
  EXPECT_EQ(h.state().phase, Phase::connected);
  EXPECT_EQ(h.messages().filter(QStringLiteral("较慢")).size(), 1);
}

TEST(SlowProfile, AnErrorBeforeFifteenSecondsStopsTheTimer) {
  ControllerHarness h;
  h.profileApi->latency = 10s;
  h.profileApi->failure = [] { throw apiError(500, nullptr, QStringLiteral("boom")); };
  h.run(h.controller().connect(node("hk-01")));
  // The error came at 10 s, so this moves the clock to 20 s, past the moment when a timer left
  // running would have published the slow notice over the failed state.
  h.scheduler.advanceBy(10s);
  EXPECT_EQ(h.state().phase, Phase::failed);
  EXPECT_EQ(h.messages().filter(QStringLiteral("较慢")).size(), 0);
  EXPECT_EQ(h.scheduler.pendingTimers(), 0u);
}

// --- wait for connected -------------------------------------------------------------------

TEST(WaitConnected, ADeniedStageFailsWithThePermissionText) {
  ControllerHarness h;
  // The denial ends the wait by itself, with its own text and reason, instead of letting the run
  // go on to the 60 s limit.
  h.tunnel.stagesAfterStart = {TunnelStage::connecting, TunnelStage::denied};
  h.run(h.controller().connect(node("hk-01")));
  EXPECT_EQ(h.state().message, QStringLiteral("VPN 权限失败"));
  EXPECT_EQ(h.state().failureReason, Reason::profileError);
}

TEST(WaitConnected, AStageThatNeverConnectsGivesUpAfterSixtySecondsWithoutAStop) {
  ControllerHarness h;
  h.tunnel.stagesAfterStart = {TunnelStage::connecting};
  h.run(h.controller().connect(node("hk-01")));
  const VpnUiState s = h.state();
  EXPECT_EQ(s.message, QStringLiteral("VPN 启动失败，请重试或切换线路"));
  EXPECT_EQ(s.failureReason, Reason::tunnelStartFailed);
  EXPECT_FALSE(s.failedButTunnelRunning);
  EXPECT_EQ(s.nativeTunnelRunning, false);
  EXPECT_EQ(s.systemVpnActive, false);
  EXPECT_TRUE(h.tunnel.stopReasons().isEmpty());
  // 121 polls have 120 pauses between them, and 120 times 500 ms is 60,000 ms. The equality is
  // exact, so a changed poll interval or one poll more would show here.
  EXPECT_EQ(h.elapsedMs(), 60'000);
  // One status query before the connect (and its stage refresh), then 121 stage polls.
  EXPECT_EQ(h.trace.matching(QStringLiteral("start")).size(), 1);
  // The summary names the last stage seen, which tells a tunnel stuck in connecting from one that
  // reported nothing.
  EXPECT_TRUE(s.lastResultSummary->contains(QStringLiteral("TunnelStage.connecting")));
}

// --- probe failures -----------------------------------------------------------------------

TEST(ProbeFailure, ATestLineDnsFailureStopsTheTunnelBeforeShowingTheFailure) {
  ControllerHarness h;
  const NodeInfo n = testingNode("t-01");
  h.probe.result = failedProbe(n.id, ConnectivityProbeFailureKind::dns, QStringLiteral("DNS 解析异常，可尝试切换线路"));
  h.run(h.controller().connect(n));
  const VpnUiState s = h.state();
  EXPECT_EQ(h.phases(),
            QStringList({"preparing", "requestingProfile", "profileReady", "connecting", "verifying", "failed"}));
  EXPECT_EQ(s.message, QStringLiteral("内测线路：DNS 解析异常，可尝试切换线路"));
  EXPECT_EQ(s.failureReason, Reason::probeDns);
  EXPECT_TRUE(s.lastFailureAfterNativeStart);
  EXPECT_FALSE(s.failedButTunnelRunning);
  ASSERT_TRUE(s.lastSelfCheck.has_value());
  EXPECT_EQ(s.lastSelfCheck->severity, SelfCheckSeverity::error);
  // The trace holds tunnel calls and published states in one sequence, so their positions can be
  // compared. The assertion below guards against -1, which would otherwise pass as "earlier".
  const qsizetype stop = h.trace.indexOf(QStringLiteral("stop candidate_fallback_cleanup"));
  ASSERT_GE(stop, 0);
  EXPECT_LT(stop, h.trace.indexOf(QStringLiteral("state failed")));
  // The failed state invites the user to press again, and a tunnel still running at that point
  // would have the next connect refused as a leftover.
  EXPECT_FALSE(h.tunnel.isRunning());
  EXPECT_FALSE(h.stablePrefsMarked());
}

TEST(ProbeFailure, ATunnelThatOutlivesTheCleanUpIsReportedRunning) {
  ControllerHarness h;
  // The clean-up is tried and waits in vain. The run must still end in failed with the probe's own
  // reason, and the leftover tunnel is told through the running flags, not through another failure
  // reason.
  h.tunnel.stopNeverWorks = true;
  h.probe.result =
      failedProbe("hk-01", ConnectivityProbeFailureKind::externalUnreachable, QStringLiteral("出口不可用"));
  h.run(h.controller().connect(node("hk-01")));
  const VpnUiState s = h.state();
  EXPECT_EQ(s.phase, Phase::failed);
  EXPECT_EQ(s.failureReason, Reason::probeExit);
  EXPECT_TRUE(s.failedButTunnelRunning);
  EXPECT_EQ(s.nativeTunnelRunning, true);
  EXPECT_EQ(s.systemVpnActive, true);
  EXPECT_EQ(s.lastSelfCheck->tunnelReportedOpen, true);
  // The 20 s idle wait of the clean-up, then the failed state.
  EXPECT_GE(h.trace.timeOf(QStringLiteral("state failed")), 20'000);
}

TEST(ProbeFailure, ACleanUpWhoseStatusQueryFailsEndsFailedNotVerifying) {
  ControllerHarness h;
  h.probe.result = failedProbe("hk-01", ConnectivityProbeFailureKind::timeout, QStringLiteral("验证超时"));
  // Here the stop itself throws, so the clean-up gives no reading of the tunnel. The error must
  // not break off the run in verifying, and the unknown outcome is shown as a tunnel that may
  // still run.
  h.tunnel.stopFailure = [] { throw StateError(QStringLiteral("channel gone")); };
  h.run(h.controller().connect(node("hk-01")));
  const VpnUiState s = h.state();
  EXPECT_EQ(s.phase, Phase::failed);
  EXPECT_EQ(s.failureReason, Reason::probeTimeout);
  EXPECT_TRUE(s.failedButTunnelRunning) << "the tunnel may still run";
  EXPECT_FALSE(s.isBusy() && s.phase != Phase::failed);
}

struct ProbeKindCase {
  ConnectivityProbeFailureKind kind;
  Reason reason;
};

// The kind's own name serves both here and as the test name, so the cases need no name field.
void PrintTo(const ProbeKindCase& c, std::ostream* os) { *os << nameOf(c.kind).toStdString(); }

class ProbeKindTest : public ::testing::TestWithParam<ProbeKindCase> {};

TEST_P(ProbeKindTest, AFailedProbeEndsWithTheReasonOfItsKind) {
  ControllerHarness h;
  h.probe.result = failedProbe("hk-01", GetParam().kind, QStringLiteral("线路验证失败"));
  h.run(h.controller().connect(node("hk-01")));
  const VpnUiState s = h.state();
  EXPECT_EQ(s.phase, Phase::failed);
  EXPECT_EQ(s.failureReason, GetParam().reason);
  EXPECT_EQ(s.message, QStringLiteral("线路验证失败"));
  EXPECT_TRUE(s.lastFailureAfterNativeStart);
  // Whatever the kind, the clean-up stops the tunnel once and with this reason.
  EXPECT_EQ(h.tunnel.stopReasons(), QStringList{"candidate_fallback_cleanup"});
  // Checks the mapping function directly as well, so a failure shows whether the mapping is wrong
  // or the run took its reason from somewhere else.
  EXPECT_EQ(VpnConnectionController::failureReasonForProbeKind(GetParam().kind), GetParam().reason);
}

using K = ConnectivityProbeFailureKind;
// Several kinds share a reason. A timeout goes with the part that timed out where there is a
// reason for it: backendTimeout gives probeBackend and dnsTimeout gives probeDns, while the
// domestic and exit timeouts give probeTimeout. Kinds that name no clear cause, such as none and
// unknown, fall back to probeNoHandshake. A kind without a row here is not tested.
INSTANTIATE_TEST_SUITE_P(Kinds, ProbeKindTest,
                         ::testing::Values(ProbeKindCase{K::none, Reason::probeNoHandshake},
                                           ProbeKindCase{K::noNetwork, Reason::networkUnavailable},
                                           ProbeKindCase{K::dns, Reason::probeDns},
                                           ProbeKindCase{K::timeout, Reason::probeTimeout},
                                           ProbeKindCase{K::noHandshakeSuspected, Reason::probeNoHandshake},
                                           ProbeKindCase{K::tunnelNotReady, Reason::probeNoHandshake},
                                           ProbeKindCase{K::partialConnectivity, Reason::probeExit},
                                           ProbeKindCase{K::backendUnreachable, Reason::probeBackend},
                                           ProbeKindCase{K::externalUnreachable, Reason::probeExit},
                                           ProbeKindCase{K::backendTimeout, Reason::probeBackend},
                                           ProbeKindCase{K::domesticTimeout, Reason::probeTimeout},
                                           ProbeKindCase{K::exitTimeout, Reason::probeTimeout},
                                           ProbeKindCase{K::dnsTimeout, Reason::probeDns},
                                           ProbeKindCase{K::tunnelNoTraffic, Reason::probeNoHandshake},
                                           ProbeKindCase{K::limitedAvailability, Reason::probeNoHandshake},
                                           ProbeKindCase{K::unknown, Reason::probeNoHandshake}),
                         [](const auto& info) { return nameOf(info.param.kind).toStdString(); });

// --- serialised presses -------------------------------------------------------------------

TEST_P(ConnectLatencyTest, ASecondPressWaitsAndDoesNothingAfterAConnect) {
  ControllerHarness h(GetParam().latency);
  h.start(h.controller().connect(node("hk-01")));
  // Pressed while the first connect is still pending. It has to wait its turn and look at the
  // state afterwards: it then finds a connection and leaves, so there is one profile request and
  // the generation stays at 1.
  h.start(h.controller().connect(node("hk-01")));
  h.finish();
  EXPECT_EQ(h.state().phase, Phase::connected);
  EXPECT_EQ(h.profileApi->calls.size(), 1u);
  EXPECT_EQ(h.state().connectGeneration, 1);
}

TEST_P(ConnectLatencyTest, ASecondPressAfterAFailureConnectsAfresh) {
  ControllerHarness h(GetParam().latency);
  // Only the first request fails: the second press finds the backend back.
  h.profileApi->failure = [failures = 1]() mutable {
    // The counter lives in the closure, hence the mutable lambda. The first call sees 1, throws
    // and leaves 0; the second sees 0 and lets the request through.
    if (failures-- > 0) throw apiError(500, nullptr);
  };
  h.start(h.controller().connect(node("hk-01")));
  h.start(h.controller().connect(node("hk-01")));
  h.finish();
  // The second press begins again at "preparing" and not at the phase where the first one broke
  // off.
  EXPECT_EQ(h.phases(), QStringList({"preparing", "requestingProfile", "failed", "preparing", "requestingProfile",
                                     "profileReady", "connecting", "verifying", "connected"}));
  EXPECT_EQ(h.profileApi->calls.size(), 2u);
  EXPECT_EQ(h.state().connectGeneration, 2);
  QStringList sessions;
  for (const PublishedState& p : h.published()) {
    // States without a session id are skipped and repeats are counted once, so the list ends up
    // with one id per attempt. Two ids prove that the second attempt did not reuse the first one's
    // session.
    if (p.state.sessionId && !sessions.contains(*p.state.sessionId)) sessions << *p.state.sessionId;
  }
  EXPECT_EQ(sessions.size(), 2);
}

TEST_P(ConnectLatencyTest, ConnectWhileBusyOrConnectedChangesNothing) {
  ControllerHarness h(GetParam().latency);
  h.connectTo(node("hk-01"));
  // A different node on purpose: connect() is no way to switch nodes, so even this press must
  // publish nothing and request no profile. The one recorded call belongs to connectTo above.
  h.run(h.controller().connect(node("hk-02")));
  EXPECT_TRUE(h.published().empty());
  EXPECT_EQ(h.profileApi->calls.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Latencies, ConnectLatencyTest,
                         ::testing::Values(LatencyCase{"ZeroLatency", 0ms}, LatencyCase{"OneTickLatency", 1ms}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- recorder -----------------------------------------------------------------------------

TEST(ConnectRecorder, AFailedProbeIsRecordedWithItsKind) {
  ControllerHarness h;
  h.probe.result = failedProbe("hk-01", ConnectivityProbeFailureKind::backendTimeout, QStringLiteral("后端超时"));
  h.run(h.controller().connect(node("hk-01")));
  h.scheduler.runPending();
  ASSERT_EQ(h.diagnosticStore.events().size(), 1);
  const ConnectDiagnosticEvent& e = h.diagnosticStore.events().front();
  EXPECT_EQ(e.result, QStringLiteral("failed"));
  EXPECT_EQ(e.failureStage, QStringLiteral("network_probe_failed"));
  // The event keeps the exact probe kind, while the user's state folds backendTimeout into the
  // wider probeBackend.
  EXPECT_EQ(e.errorCode, QStringLiteral("backendTimeout"));
  EXPECT_EQ(e.firstAttemptResult, std::nullopt) << "decided only once the target has ended";
  EXPECT_TRUE(e.fetchProfileMs.has_value());
  EXPECT_TRUE(e.networkProbeMs.has_value());
  EXPECT_EQ(e.switchType, QStringLiteral("first_connect"));
}

// Found by the fault soak: a tunnel service that was started again no longer knows the session
// registered at the first connect, and every later connect was refused until the client restarted.
TEST(ConnectAfterServiceRestart, ARefusedSessionIsRegisteredAgainAndTheConnectGoesThrough) {
  // Uses the harness's Windows IPC side in place of the scripted tunnel, because registration and
  // refusal take place in the service behind it.
  ControllerHarness h(0ms, ControllerHarness::TunnelSide::windowsIpc);
  const NodeInfo hk = node(QStringLiteral("hk-01"));
  h.connectTo(hk);
  h.run(h.controller().disconnect());
  ASSERT_EQ(h.state().phase, Phase::idle);
  // Remembered before the restart, so the id registered afterwards can be shown to be a new one.
  const QString first = h.windowsIpc().service.registered().value(0);

  h.windowsIpc().service.restart();
  h.run(h.controller().connect(hk));
  EXPECT_EQ(h.state().phase, Phase::connected) << h.state().message.value_or(QString()).toStdString();
  EXPECT_TRUE(h.windowsIpc().service.tunnelRunning());
  // Exactly one entry: the restart emptied the list, and the recovery registered once, without
  // repeating itself.
  ASSERT_EQ(h.windowsIpc().service.registered().size(), 1);
  EXPECT_NE(h.windowsIpc().service.registered().value(0), first);
  const qsizetype refused = h.trace.indexOf(QStringLiteral("service connect refused"));
  ASSERT_GE(refused, 0);
  // The search starts at the refusal, so the registration of the first connect cannot satisfy it.
  // If nothing follows, indexOf gives -1 and the comparison fails. The next line applies the same
  // test to the connect that finally succeeds.
  EXPECT_GT(h.trace.indexOf(QStringLiteral("service register"), refused), refused);
  EXPECT_GT(h.trace.indexOf(QStringLiteral("service connect ok"), refused), refused);
}

}  // namespace
}  // namespace brisvale::testing
