/*
 * Checks the connection wording on tables of real messages: which texts count as switching line,
 * what a raw status text becomes on screen, and which failure reason a message stands for. The
 * message text is the sole evidence in these tests, so a changed word, case or punctuation mark
 * can move a row to another result. The last tests tie the shared sentences and the test-line
 * prefix to the same rules.
 */
#include "connection_rules/connection_ux_copy.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "connection_rules/connection_texts.h"

namespace brisvale {
namespace {

using Reason = ConnectionFailureReason;

// Gives an engaged optional even for "", so a table can hold an empty message and a missing one
// (std::nullopt) as two separate rows.
std::optional<QString> text(const char* utf8) { return QString::fromUtf8(utf8); }

// Patches the message alone onto the initial state, so rows of the switching test differ in
// nothing but their text.
VpnUiState withMessage(std::optional<QString> message) {
  VpnUiStatePatch patch;
  patch.message = std::move(message);
  return VpnUiState::initial().copyWith(patch);
}

// Advice to switch counts as well as a switch under way: a start failure ending in 切换线路 gives
// true, while 正在连接线路… gives false.
TEST(ConnectionUxCopyTest, SwitchingLineIsReadFromTheMessage) {
  struct Case {
    std::optional<QString> message;
    bool switching;
  };
  const std::vector<Case> cases = {
      {std::nullopt, false},          {text("VPN 启动失败，请重试或切换线路"), true},
      {text("请切换节点"), true},     {text("正在断开旧线路并连接新线路，请稍候。"), true},
      {text("正在连接线路…"), false}, {text(""), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConnectionUxCopy::isSwitchingLine(withMessage(c.message)), c.switching)
        << c.message.value_or(QStringLiteral("<none>")).toStdString();
  }
}

// The text is trimmed first, so blanks alone give the generic line. A text that meets no rule
// comes back trimmed but otherwise unchanged: "Native error" stays as it is, while "native error"
// becomes the generic line.
TEST(ConnectionUxCopyTest, UserFacingStatusMessageTable) {
  const char* generic = "当前线路连接失败，可尝试切换线路";
  const char* restart = "请重启 App 或电脑后再试。";
  const char* cleaning = "上一条线路还在清理中，请稍后再试。";
  struct Case {
    std::optional<QString> raw;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {std::nullopt, generic},
      {text(""), generic},
      {text("  \t"), generic},
      {text(" 旧连接尚未完全断开 "), "正在清理上一次连接，请稍候重试。"},
      {text("切换节点前无法关闭隧道"), cleaning},
      {text("切换未完成"), cleaning},
      {text("pipe_unavailable"), restart},
      {text("无法连接 VPN 后台服务"), restart},
      {text("service 未就绪"), restart},
      {text("Service 未就绪"), "Service 未就绪"},  // the word tests are case-sensitive
      {text("国际线路出口不可用，请切换线路"), "线路已连接，但暂时无法确认出口 IP。"},
      {text("线路未就绪，可能未完成握手，请切换线路"), generic},
      {text("连接失败"), generic},
      {text("节点暂时不可用"), generic},
      {text("session lost"), generic},
      {text("native error"), generic},
      {text("  已取消连接  "), "已取消连接"},
      {text("Native error"), "Native error"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConnectionUxCopy::userFacingStatusMessage(c.raw), QString::fromUtf8(c.shown))
        << c.raw.value_or(QStringLiteral("<none>")).toStdString();
  }
}

TEST(ConnectionUxCopyTest, TextsOf49UnitsOrMoreBecomeTheGenericLine) {
  // CJK characters: 3 UTF-8 bytes but one UTF-16 unit each, so the limit is counted in units.
  const QString kept(48, QChar(u'测'));
  // 48 units is the longest text kept, although it takes 144 bytes in UTF-8.
  EXPECT_EQ(ConnectionUxCopy::userFacingStatusMessage(kept), kept);
  // Trimming comes before counting: 52 units go in, 48 are left, and the text is kept.
  EXPECT_EQ(ConnectionUxCopy::userFacingStatusMessage(QStringLiteral("  ") + kept + QStringLiteral("  ")), kept);
  // One more character makes 49 units, so the text is replaced.
  EXPECT_EQ(ConnectionUxCopy::userFacingStatusMessage(kept + u'测'), ConnectionTexts::lineFailedTrySwitching);
}

TEST(ConnectionUxCopyTest, FailureReasonFromMessageTable) {
  struct Case {
    std::optional<QString> message;
    Reason reason;
  };
  // The phrase may stand anywhere, so the prefix 内测线路： changes nothing. Case matters: "VPN 启动失败"
  // is a start failure, but "Vpn 启动失败" falls back to profileError, as empty and missing messages
  // do.
  const std::vector<Case> cases = {
      {text("线路配置超时，请稍后重试或切换线路"), Reason::profileTimeout},
      {text("内测线路：线路配置超时，请稍后重试或切换线路"), Reason::profileTimeout},
      {text("DNS 解析异常，可尝试切换线路"), Reason::probeDns},
      {text("网络不可用，请检查当前网络或切换线路"), Reason::networkUnavailable},
      {text("没有可用网络"), Reason::networkUnavailable},
      {text("线路未就绪，可能未完成握手，请切换线路"), Reason::probeNoHandshake},
      {text("隧道未握手"), Reason::probeNoHandshake},
      {text("线路出口不可用，请切换线路"), Reason::probeExit},
      {text("线路验证超时，请重试或切换线路"), Reason::probeTimeout},
      {text("VPN 启动失败，请重试或切换线路"), Reason::tunnelStartFailed},
      // The first rule that matches decides.
      {text("线路配置超时 DNS 解析异常"), Reason::profileTimeout},
      {text("出口不可用 验证超时"), Reason::probeExit},
      {text("Vpn 启动失败"), Reason::profileError},
      {text("会员已过期，请登录账户查看会员状态。"), Reason::profileError},
      {text(""), Reason::profileError},
      {std::nullopt, Reason::profileError},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failureReasonFromMessage(c.message), c.reason)
        << c.message.value_or(QStringLiteral("<none>")).toStdString();
  }
}

// The controller's own failure sentences map to the reasons it expects.
TEST(ConnectionUxCopyTest, FixedFailureSentencesMapToTheirReasons) {
  namespace T = ConnectionTexts;
  // Uses the shared constants, not copies, so rewording one until its rule no longer matches fails
  // here.
  EXPECT_EQ(failureReasonFromMessage(T::profileTimeout.toString()), Reason::profileTimeout);
  EXPECT_EQ(failureReasonFromMessage(VpnConnectUserCopy::testingPrefix(T::profileTimeout.toString())),
            Reason::profileTimeout);
  EXPECT_EQ(failureReasonFromMessage(T::vpnStartFailed.toString()), Reason::tunnelStartFailed);
  // profileError is also the fallback, so these rows show that no more specific rule catches the
  // sentences by accident; requestTimedOut, for one, must not read as a profile or probe timeout.
  for (QStringView s : {T::profileInvalid, T::vpnPermissionFailed, T::requestFailedCheckNetwork, T::selfCheckFailed,
                        T::connectFailed, T::requestTimedOut, T::serviceUnreachable, T::earlierTunnelStillUp}) {
    EXPECT_EQ(failureReasonFromMessage(s.toString()), Reason::profileError) << s.toString().toStdString();
  }
}

TEST(ConnectionUxCopyTest, TestingPrefixBytes) {
  // Full-width colon U+FF1A.
  EXPECT_EQ(VpnConnectUserCopy::testingPrefix(QStringLiteral("连接失败")),
            QString::fromUtf8("\u5185\u6d4b\u7ebf\u8def\uff1a\u8fde\u63a5\u5931\u8d25"));
  // A null string yields the bare prefix, colon included.
  EXPECT_EQ(VpnConnectUserCopy::testingPrefix(QString()), QStringLiteral("内测线路："));
}

}  // namespace
}  // namespace brisvale
