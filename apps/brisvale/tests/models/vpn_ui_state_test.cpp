/*
 * Pins how a VpnUiState becomes what the user sees. Phase and failure reason select a display
 * state; that state, together with the message, the last error and the profile start time, selects
 * the status line; phase or message text decides whether the state is busy. The table rows are
 * built from initial() through copyWith, so they rest on its merging, which has a test of its own.
 * The current time is passed in as a constant, which keeps the slow-profile cases independent of
 * the clock.
 */
#include "models/vpn_ui_state.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/core/utc_time.h"

namespace brisvale {

using platform::allMembers;
using platform::enumFromName;
using platform::nameOf;
using platform::qualifiedNameOf;

namespace {

using namespace std::chrono_literals;
using Phase = VpnConnectionPhase;
using Reason = ConnectionFailureReason;
using Display = ConnectionDisplayState;

// Dereferenced without a check, so the literal has to stay parseable.
const platform::UtcTime kNow = *platform::parseIso(u"2026-06-26T08:00:00Z");

// An argument left at {} counts as not given to copyWith, so the message stays absent as in
// initial() and the default texts can be tested.
VpnUiState stateOf(Phase phase, std::optional<QString> message = {}, std::optional<QString> lastError = {},
                   Reason reason = Reason::none) {
  return VpnUiState::initial().copyWith(
      {.phase = phase, .message = message, .lastError = lastError, .failureReason = reason});
}

TEST(VpnUiStateTest, EnumMembersInDeclarationOrder) {
  // Counts and last ordinals pin the enum layout: ten phases number 0 to 9, so failed is 9. A
  // member added or moved fails here first, a reminder to extend the tables below.
  EXPECT_EQ(allMembers<Phase>().size(), 10u);
  EXPECT_EQ(nameOf(Phase::connectedDegraded), "connectedDegraded");
  EXPECT_EQ(static_cast<int>(Phase::failed), 9);
  EXPECT_EQ(allMembers<Reason>().size(), 11u);
  EXPECT_EQ(nameOf(Reason::shownAsDisconnected), "shownAsDisconnected");
  EXPECT_EQ(allMembers<Display>().size(), 11u);
  EXPECT_EQ(nameOf(Display::connectedVerified), "connectedVerified");
  EXPECT_EQ(qualifiedNameOf(Display::failedDns), "ConnectionDisplayState.failedDns");
  EXPECT_EQ(enumFromName<Reason>(u"probeExit"), Reason::probeExit);
  // Lookup by name is case-sensitive, and an unknown name gives an empty optional.
  EXPECT_FALSE(enumFromName<Reason>(u"ProbeExit").has_value());
}

struct DisplayCase {
  Phase phase;
  Reason reason;
  Display display;
};

TEST(VpnUiStateTest, DisplayStateMapping) {
  // The ten phases each appear with reason none, and the eleven reasons each appear under failed,
  // so a new member of either enum needs a row. Several reasons share one display:
  // probeNoHandshake and probeTimeout both give failedNoHandshake, while probeExit and
  // networkUnavailable both give failedNetwork. shownAsDisconnected is the one reason that makes a
  // failed phase look disconnected.
  const std::vector<DisplayCase> cases = {
      {Phase::idle, Reason::none, Display::disconnected},
      {Phase::preparing, Reason::none, Display::configuring},
      {Phase::requestingProfile, Reason::none, Display::configuring},
      {Phase::profileReady, Reason::none, Display::startingTunnel},
      {Phase::connecting, Reason::none, Display::startingTunnel},
      {Phase::verifying, Reason::none, Display::verifying},
      {Phase::connected, Reason::none, Display::connectedVerified},
      {Phase::connectedDegraded, Reason::none, Display::connectedVerified},
      {Phase::disconnecting, Reason::none, Display::disconnected},
      // Outside phase failed the reason does not matter.
      {Phase::connected, Reason::probeDns, Display::connectedVerified},
      {Phase::failed, Reason::none, Display::failedOther},
      {Phase::failed, Reason::profileTimeout, Display::failedProfileTimeout},
      {Phase::failed, Reason::profileError, Display::failedOther},
      {Phase::failed, Reason::tunnelStartFailed, Display::failedOther},
      {Phase::failed, Reason::probeNoHandshake, Display::failedNoHandshake},
      {Phase::failed, Reason::probeDns, Display::failedDns},
      {Phase::failed, Reason::probeBackend, Display::failedOther},
      {Phase::failed, Reason::probeExit, Display::failedNetwork},
      {Phase::failed, Reason::probeTimeout, Display::failedNoHandshake},
      {Phase::failed, Reason::networkUnavailable, Display::failedNetwork},
      {Phase::failed, Reason::shownAsDisconnected, Display::disconnected},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stateOf(c.phase, {}, {}, c.reason).displayState(), c.display)
        << nameOf(c.phase).toStdString() << " " << nameOf(c.reason).toStdString();
  }
}

// One row of the status line table; `what` is printed on a mismatch, since the states themselves
// are hard to tell apart.
struct LineCase {
  const char* what;
  VpnUiState state;
  QString line;
};

TEST(VpnUiStateTest, StatusLineForEveryDisplayState) {
  // Sets the profile request start relative to kNow. A negative `ago` puts it in the future: -20 s
  // gives kNow + 20 s, which must not count as slow.
  const auto slowStart = [](std::chrono::microseconds ago, std::optional<QString> message) {
    return stateOf(Phase::requestingProfile, message).copyWith({.profileRequestStartedAt = kNow - ago});
  };
  // Outside failures the message is trimmed and a blank one counts as absent, so "  \t " yields
  // the default text. From 15.0 s of waiting for a profile the slow notice replaces the message;
  // at 14.9 s it does not. Failures with their own default text show lastError untrimmed and
  // ignore the message, as the "m" row shows. Other failures take lastError, then the message,
  // then the general text. A failure shown as disconnected follows the disconnected rule, so "x"
  // wins over the error "y".
  const std::vector<LineCase> cases = {
      {"initial", VpnUiState::initial(), "未连接 · 选择线路后点击连接"},
      {"idle with blank message", stateOf(Phase::idle, "  \t "), "未连接 · 选择线路后点击连接"},
      {"idle with message", stateOf(Phase::idle, "  已取消连接 "), "已取消连接"},
      {"switch stop", stateOf(Phase::disconnecting, "正在断开旧线路并连接新线路，请稍候。"),
       "正在断开旧线路并连接新线路，请稍候。"},
      {"configuring default", stateOf(Phase::preparing), "正在配置线路…"},
      {"configuring message", stateOf(Phase::preparing, "正在连接线路…"), "正在连接线路…"},
      {"profile 14.9 s", slowStart(14900ms, "正在配置线路…"), "正在配置线路…"},
      {"profile 15.0 s", slowStart(15s, "别的"), "节点配置下发较慢，请稍候…"},
      {"profile start in the future", slowStart(-20s, "正在配置线路…"), "正在配置线路…"},
      {"starting default", stateOf(Phase::profileReady), "正在启动 VPN…"},
      {"starting message", stateOf(Phase::connecting, " 正在启动 VPN… "), "正在启动 VPN…"},
      {"verifying default", stateOf(Phase::verifying, ""), "正在验证线路可用性…"},
      {"verifying message", stateOf(Phase::verifying, "隧道已启动，正在验证…"), "隧道已启动，正在验证…"},
      {"connected default", stateOf(Phase::connected), "已连接 · 线路可用"},
      {"degraded like connected", stateOf(Phase::connectedDegraded, "已连接 · 国际线路可用"), "已连接 · 国际线路可用"},
      {"profile timeout default", stateOf(Phase::failed, {}, {}, Reason::profileTimeout),
       "线路配置超时，请稍后重试或切换线路"},
      {"profile timeout error untrimmed", stateOf(Phase::failed, {}, " 超时 ", Reason::profileTimeout), " 超时 "},
      {"no handshake default", stateOf(Phase::failed, "m", {}, Reason::probeTimeout),
       "线路未就绪，可能未完成握手，请切换线路"},
      {"dns default", stateOf(Phase::failed, {}, {}, Reason::probeDns), "DNS 解析异常，可尝试切换线路"},
      {"dns error", stateOf(Phase::failed, {}, "e", Reason::probeDns), "e"},
      {"probe exit default", stateOf(Phase::failed, {}, {}, Reason::probeExit), "网络不可用，请检查当前网络或切换线路"},
      {"backend: message", stateOf(Phase::failed, " 消息 ", {}, Reason::probeBackend), " 消息 "},
      {"backend: nothing", stateOf(Phase::failed, {}, {}, Reason::probeBackend), "连接失败"},
      {"other: error first", stateOf(Phase::failed, "消息", "错误", Reason::profileError), "错误"},
      {"shown as disconnected", stateOf(Phase::failed, "x", "y", Reason::shownAsDisconnected), "x"},
  };
  for (const auto& c : cases) {
    // The same kNow that slowStart subtracted from is passed here, so the elapsed time is exactly
    // `ago`.
    EXPECT_EQ(c.state.displayStatusLine(kNow), c.line) << c.what;
  }
}

TEST(VpnUiStateTest, TunnelStartedVerifyingHasItsOwnText) {
  // The mapping never produces it, so it is reached only through the table of texts; a state
  // in phase verifying shows its message instead.
  EXPECT_EQ(stateOf(Phase::verifying, "隧道已启动，正在验证…").displayStatusLine(kNow), "隧道已启动，正在验证…");
}

// A state is busy through its phase or through its message. The two messages that mention
// switching make it busy in every phase, idle and failed included, while an ordinary connected
// message changes nothing.
TEST(VpnUiStateTest, BusyByPhaseOrSwitchMessage) {
  for (Phase phase : allMembers<Phase>()) {
    // The busy phases are spelled out by hand so that the expectation does not lean on isBusy
    // itself.
    const bool busyPhase = phase == Phase::preparing || phase == Phase::requestingProfile ||
                           phase == Phase::profileReady || phase == Phase::connecting || phase == Phase::verifying ||
                           phase == Phase::disconnecting;
    EXPECT_EQ(stateOf(phase).isBusy(), busyPhase) << nameOf(phase).toStdString();
    EXPECT_EQ(stateOf(phase, "已连接 · 线路可用").isBusy(), busyPhase) << nameOf(phase).toStdString();
    EXPECT_TRUE(stateOf(phase, "VPN 启动失败，请重试或切换线路").isBusy()) << nameOf(phase).toStdString();
    EXPECT_TRUE(stateOf(phase, "切换节点前无法关闭").isBusy()) << nameOf(phase).toStdString();
  }
  EXPECT_FALSE(VpnUiState::initial().isBusy());
}

TEST(VpnUiStateTest, CopyWithKeepsReplacesAndClears) {
  ConnectivityProbeResult probe;
  probe.nodeId = "n1";
  // Filled with distinctive values so that a field lost by the empty copy below would break the
  // equality.
  const VpnUiState full = VpnUiState::initial().copyWith({
      .phase = Phase::failed,
      .message = "m",
      .lastError = "e",
      .userNotice = "u",
      .sessionId = "s",
      .lastConnectedAt = kNow,
      .lastSelfCheck = SelfCheckResult::fromProbe(probe),
      .lastResultSummary = "sum",
      .fallbackDiagnostics = CandidateFallbackSessionDiagnostics{},
      .nativeTunnelRunning = true,
      .systemVpnActive = false,
      .failedButTunnelRunning = true,
      .lastFailureAfterNativeStart = true,
      .connectGeneration = 3,
      .failureReason = Reason::probeDns,
      .profileRequestStartedAt = kNow,
  });
  EXPECT_EQ(full.copyWith({}), full);
  EXPECT_EQ(full.systemVpnActive, false);  // given false is not absent

  // A clear flag beats a value given in the same call: lastError is passed as "given" and still
  // ends up absent, and the same holds for profileRequestStartedAt. clearTunnelFields resets four
  // fields together: nativeTunnelRunning, systemVpnActive, failedButTunnelRunning and
  // lastFailureAfterNativeStart.
  const VpnUiState cleared = full.copyWith({.lastError = "given",
                                            .failedButTunnelRunning = true,
                                            .profileRequestStartedAt = kNow + 1s,
                                            .clearError = true,
                                            .clearUserNotice = true,
                                            .clearSelfCheck = true,
                                            .clearFallbackDiagnostics = true,
                                            .clearProfileStartedAt = true,
                                            .clearTunnelFields = true});
  EXPECT_FALSE(cleared.lastError);
  EXPECT_FALSE(cleared.userNotice);
  EXPECT_FALSE(cleared.lastSelfCheck);
  EXPECT_FALSE(cleared.fallbackDiagnostics);
  EXPECT_FALSE(cleared.profileRequestStartedAt);
  EXPECT_FALSE(cleared.nativeTunnelRunning);
  EXPECT_FALSE(cleared.systemVpnActive);
  EXPECT_FALSE(cleared.failedButTunnelRunning);
  EXPECT_FALSE(cleared.lastFailureAfterNativeStart);
  // Fields without a clear flag stay.
  EXPECT_EQ(cleared.message, QStringLiteral("m"));
  EXPECT_EQ(cleared.sessionId, QStringLiteral("s"));
  EXPECT_EQ(cleared.lastConnectedAt, kNow);
  EXPECT_EQ(cleared.lastResultSummary, QStringLiteral("sum"));
  EXPECT_EQ(cleared.connectGeneration, 3);
  EXPECT_EQ(cleared.failureReason, Reason::probeDns);

  // The baseline stateOf builds on; a change here would shift the meaning of the table rows above.
  const VpnUiState initial = VpnUiState::initial();
  EXPECT_EQ(initial.phase, Phase::idle);
  EXPECT_FALSE(initial.message);
  EXPECT_EQ(initial.connectGeneration, 0);
  EXPECT_EQ(initial.failureReason, Reason::none);
  EXPECT_FALSE(initial.failedButTunnelRunning);
}

TEST(SelfCheckResultTest, SeverityAndSummary) {
  ConnectivityProbeResult failed;
  failed.ok = false;
  failed.failureKind = ConnectivityProbeFailureKind::noHandshakeSuspected;
  failed.detail = "d";

  // With safe mode expected, a failed probe is reported as reachable with severity ok, yet the
  // detail and the probe itself still carry the failure.
  const auto safe = SelfCheckResult::fromProbe(failed, /*expectedSafeMode=*/true);
  EXPECT_TRUE(safe.reachOk);
  EXPECT_EQ(safe.severity, SelfCheckSeverity::ok);
  EXPECT_EQ(safe.detail, "d");
  EXPECT_EQ(safe.probe, failed);

  // Without safe mode the same probe is an error. In the summary an absent exit address prints as
  // "-", the severity carries its enum name as a prefix and the failure kind does not.
  const auto plain = SelfCheckResult::fromProbe(failed, false, /*tunnelOpen=*/false);
  EXPECT_FALSE(plain.reachOk);
  EXPECT_EQ(plain.severity, SelfCheckSeverity::error);
  EXPECT_EQ(plain.summary(), "tunnel=false reach=false exit=- sev=SelfCheckSeverity.error probe=noHandshakeSuspected");

  ConnectivityProbeResult good;
  good.ok = true;
  good.exitIp = "203.0.113.9";
  // Leaving out both flags means an open tunnel; a probe without a failure kind prints as none.
  EXPECT_EQ(SelfCheckResult::fromProbe(good).summary(),
            "tunnel=true reach=true exit=203.0.113.9 sev=SelfCheckSeverity.ok probe=none");
}

}  // namespace
}  // namespace brisvale
