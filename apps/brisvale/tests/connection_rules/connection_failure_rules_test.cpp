/*
 * Checks how a failed connection becomes a text for the user, a failure reason, and a decision on
 * trying another entry point. Errors travel as std::exception_ptr, so one table can mix typed
 * errors, plain texts and values that are no std::exception. The reason is read back from the text
 * just produced, which ties the wording to the reason rules: changing one can break the other. API
 * errors have their own tables for codes, statuses and messages.
 */
#include "connection_rules/connection_failure_rules.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "connection_rules/connection_ux_copy.h"
#include "mappers/profile_mapper.h"
#include "platform/async/cancel_token.h"
#include "platform/core/enum_names.h"
#include "platform/embedding/channel_error.h"
#include "platform/http/transport_error.h"
#include "services/api_exception.h"
#include "services/windows/state_error.h"
#include "services/windows/windows_vpn_ipc_failure.h"

namespace brisvale {

using platform::nameOf;

namespace {

using Reason = ConnectionFailureReason;

// Compared whole, line breaks and punctuation included. A typed IPC failure, a channel error and
// two plain texts must all lead to this same wording.
const char* const kIpcUnavailableText =
    "无法连接 VPN 后台服务\n"
    "App 无法与本机 VPN 后台服务通信，可能是服务未启动、被安全软件拦截或安装不完整。\n"
    "建议：1. 重新打开 App；\n"
    "2. 重启电脑后再试；\n"
    "3. 如仍失败，请导出诊断发给客服。\n"
    "错误码：W-RUNTIME-IPC-UNAVAILABLE";
const char* const kServiceStartText =
    "VPN 后台服务启动失败\n"
    "无法启动 TarnwickVpnTunnel 后台服务，App 暂时无法建立 VPN 连接。\n"
    "建议：请尝试以管理员身份重新安装 Windows 版，或重启电脑后再试。\n"
    "错误码：W-RUNTIME-SERVICE-START-FAILED";
const char* const kServiceMissingText =
    "VPN 后台服务未安装\n"
    "未找到 TarnwickVpnTunnel 服务。\n"
    "建议：请重新安装 Windows 版，或运行安装器修复。\n"
    "错误码：W-RUNTIME-SERVICE-MISSING";

// Stores the static type of E, so code that catches by type still sees the real class. Passing an
// error through a base type would slice it.
template <typename E>
std::exception_ptr error(E e) {
  return std::make_exception_ptr(std::move(e));
}
std::exception_ptr plain(const char* what) { return error(std::runtime_error(what)); }
std::exception_ptr api(const char* message, std::optional<int> status = std::nullopt,
                       std::optional<QString> code = std::nullopt, ApiException::Details details = {}) {
  // The constructor takes the details before the code, the reverse of this helper's parameters.
  return error(ApiException(QString::fromUtf8(message), status, std::move(details), std::move(code)));
}

// The one stop error the controller raises itself, by its text form.
class StillRunning final : public std::exception {
 public:
  // The class is local to these tests, so the classifier cannot catch it by type and has only this
  // text to go by.
  const char* what() const noexcept override { return "NativeTunnelStillRunningException: state=connected"; }
};

struct ClassifyCase {
  const char* name;
  std::exception_ptr error;
  const char* text;
  Reason reason;  // of a failure before the probe, read back from the text
};
// Found by googletest through argument-dependent lookup, so it must stay in the namespace of
// ClassifyCase. Failures then show the row name instead of raw bytes.
void PrintTo(const ClassifyCase& c, std::ostream* os) { *os << c.name; }

class ClassifyConnectError : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(ClassifyConnectError, GivesTheUserTextAndItsFailureReason) {
  const QString text = classifyConnectError(GetParam().error);
  EXPECT_EQ(text.toStdString(), std::string(GetParam().text));
  // Compared by name so that a mismatch prints readable values instead of numbers.
  EXPECT_EQ(nameOf(failureReasonFromMessage(text)), nameOf(GetParam().reason));
}

// Several rows hold words that fit more than one rule and so pin the order. A text with both "VPN"
// and "denied" must give the permission text, not the VPN start text. Matching on "VPN" respects
// case: "Vpn start failed" ends in the general text. The two time-outs also differ: the client's
// profile time-out reads back as profileTimeout, while waiting for connected reads back as
// tunnelStartFailed. The thrown 42 carries no text at all and still has to be handled.
const std::vector<ClassifyCase> kClassifyCases = {
    // Typed errors.
    {"ipc_failure", error(WindowsVpnIpcFailure::serviceMissing()), kServiceMissingText, Reason::profileError},
    {"ipc_failure_own_text", error(WindowsVpnIpcFailure::ipcUnavailable(QStringLiteral("pipe_busy"))),
     kIpcUnavailableText, Reason::profileError},
    {"profile_mapper", error(ProfileMapperException(QStringLiteral("endpoint host 为空"))), "配置校验失败",
     Reason::profileError},
    {"api_code", api("expired", 403, QStringLiteral("err_trial_expired")), "会员已过期，请登录账户查看会员状态。",
     Reason::profileError},
    {"api_profile_timeout", api("timeout", 504, QStringLiteral("err_profile_timeout_client")),
     "线路配置超时，请稍后重试或切换线路", Reason::profileTimeout},
    {"still_running", error(StillRunning()), "正在清理上一次连接，请稍候重试。", Reason::profileError},
    // Channel errors of the plug-in, by their text form.
    {"channel_pipe_unavailable", error(platform::ChannelError::error(QStringLiteral("pipe_unavailable"))),
     kIpcUnavailableText, Reason::profileError},
    {"channel_other", error(platform::ChannelError::error(QStringLiteral("bad_args"), QStringLiteral("nonce"))),
     "连接失败", Reason::profileError},
    // Texts, in the order of the rules.
    {"pipe_text", plain("connect: pipe_unavailable"), kIpcUnavailableText, Reason::profileError},
    {"ipc_code_text", plain("W-RUNTIME-IPC-UNAVAILABLE: pipe_busy"), kIpcUnavailableText, Reason::profileError},
    {"service_start_text", plain("W-RUNTIME-SERVICE-START-FAILED: sc start failed"), kServiceStartText,
     Reason::profileError},
    {"permission_before_vpn", plain("VPN 权限被拒绝 (denied)"), "VPN 权限失败", Reason::profileError},
    {"permission_word", plain("permission refused"), "VPN 权限失败", Reason::profileError},
    {"api_name", plain("wrapped ApiException(500): boom"), "请求失败，请检查网络后重试", Reason::profileError},
    {"transport_error",
     error(platform::TransportError(platform::TransportErrorInfo{.kind = platform::TransportErrorKind::connectionError,
                                                                 .message = QStringLiteral("refused")})),
     "请求失败，请检查网络后重试", Reason::profileError},
    {"vpn_word", plain("VPN start returned false"), "VPN 启动失败，请重试或切换线路", Reason::tunnelStartFailed},
    {"stage_wait_timeout", plain("等待 connected 超时，当前=TunnelStage.connecting"), "VPN 启动失败，请重试或切换线路",
     Reason::tunnelStartFailed},
    {"vpn_lower_case", plain("Vpn start failed"), "连接失败", Reason::profileError},
    {"self_check", plain("self check failed"), "自检失败", Reason::profileError},
    {"self_check_zh", plain("自检未通过"), "自检失败", Reason::profileError},
    {"anything_else", plain("boom"), "连接失败", Reason::profileError},
    {"not_a_std_exception", std::make_exception_ptr(42), "连接失败", Reason::profileError},
};

// Row names become test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, ClassifyConnectError, ::testing::ValuesIn(kClassifyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ApiErrorUserMessageTest, CodeTable) {
  const std::vector<std::pair<const char*, const char*>> table = {
      {"err_auth_required", "需要登录后继续使用，请先登录账户。"},
      {"err_invalid_token", "登录状态已失效，请重新登录。"},
      {"err_membership_expired", "会员已过期，请登录账户查看会员状态。"},
      {"err_trial_expired", "会员已过期，请登录账户查看会员状态。"},
      {"err_device_limit_reached", "设备数量已达上限，请到账户页管理设备。"},
      {"err_node_not_allowed", "当前会员暂不支持该线路，请切换线路或查看会员状态。"},
      {"err_unknown_node", "节点配置已更新，请重新选择节点后重试。"},
      {"err_old_node_unknown", "设备旧节点绑定已失效，请重试连接。"},
      {"err_invalid_device_id", "设备标识异常，请重启 App 后重试。"},
      {"err_invalid_node_id", "节点选择异常，请重新选择节点。"},
      {"err_wg_set", "节点暂时不可用，请切换其他节点或稍后重试。"},
      {"err_migration_add_new_peer", "节点暂时不可用，请切换其他节点或稍后重试。"},
      {"err_migration_remove_old_peer", "节点暂时不可用，请切换其他节点或稍后重试。"},
      {"err_profile_timeout_client", "线路配置超时，请稍后重试或切换线路"},
      {"err_app_version_expired", "当前测试版本已过期，请安装新版后继续使用。"},
      {"err_app_version_too_old", "当前测试版本已过期，请安装新版后继续使用。"},
      // Exact comparison: other spellings fall through to the status and message rules.
      {"ERR_WG_SET", "无法连接服务，请稍后重试。"},
      {"err_something_new", "无法连接服务，请稍后重试。"},
  };
  for (const auto& [code, text] : table) {
    // Message and status stay the same for all rows, so a difference in the text can come from the
    // code alone.
    const ApiException e(QStringLiteral("x"), 403, {}, QString::fromLatin1(code));
    EXPECT_EQ(apiErrorUserMessage(e).toStdString(), text) << code;
  }
}

TEST(ApiErrorUserMessageTest, StatusAndMessageRules) {
  struct Case {
    const char* name;
    ApiException error;
    const char* text;
  };
  // Status 400 shows the server's message behind a prefix, even when that message speaks of a
  // time-out, but an empty message gives the general text. With 502 the time-out wording decides
  // instead. The last two rows pass no code argument, so the code has to be found in the details.
  const std::vector<Case> cases = {
      {"400 with a message", ApiException(QStringLiteral("节点参数错误"), 400), "请求失败：节点参数错误"},
      {"400 without a message", ApiException(QString(), 400), "无法连接服务，请稍后重试。"},
      {"502 with a time-out", ApiException(QStringLiteral("网关超时"), 502), "请求超时，请检查网络后重试。"},
      {"400 with a time-out message", ApiException(QStringLiteral("请求超时"), 400), "请求失败：请求超时"},
      {"no status", ApiException(QStringLiteral("offline")), "无法连接服务，请稍后重试。"},
      {"code only in the details",
       ApiException(QStringLiteral("x"), 403, platform::Json{{"code", "err_invalid_token"}}),
       "登录状态已失效，请重新登录。"},
      {"gate code in the details",
       ApiException(QStringLiteral("x"), 426, platform::Json{{"code", "err_app_version_missing"}}),
       "当前测试版本已过期，请安装新版后继续使用。"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(apiErrorUserMessage(c.error).toStdString(), c.text) << c.name;
  }
}

TEST(CandidateFallbackPolicyTest, Table) {
  struct Case {
    const char* name;
    std::exception_ptr error;
    // True when another entry point may be tried after this error.
    bool fallback;
  };
  // std::logic_error stands for an invalid state here and follows narrower word rules than other
  // errors: "auth" in it still allows a fallback, while "AUTH failed" in a runtime error stops it.
  auto invalidState = [](const char* message) { return error(std::logic_error(message)); };
  // API errors, IPC failures, profile mapping errors and cancellation stop the fallback by their
  // kind, whatever entry point is next. Permission, sign-in and session-change texts stop it too.
  // Waiting too long for connected allows it, as do errors that match no rule, such as "boom" or
  // the thrown 42.
  const std::vector<Case> cases = {
      {"api profile time-out", api("t", 504, QStringLiteral("err_profile_timeout_client")), false},
      {"api server failure", api("boom", 500), false},
      {"api without status", api("offline"), false},
      {"ipc failure", error(WindowsVpnIpcFailure::ipcUnavailable()), false},
      {"profile mapper", error(ProfileMapperException(QStringLiteral("bad"))), false},
      {"invalid state, denied", invalidState("VPN 权限被拒绝 (denied)"), false},
      {"invalid state, DENIED", invalidState("Access DENIED"), false},
      {"invalid state, session changed", invalidState("会话已切换"), false},
      {"invalid state, wait time-out", invalidState("等待 connected 超时，当前=TunnelStage.disconnected"), true},
      {"invalid state, config path", invalidState("IPC connect must not include config paths"), true},
      {"invalid state, auth is fine", invalidState("auth"), true},
      {"StateError, session changed", error(StateError(QStringLiteral("会话已切换，停止等待"))), false},
      {"StateError, refused", error(StateError(QStringLiteral("connect refused: 权限不足"))), false},
      {"StateError, wait time-out", error(StateError(QStringLiteral("等待 connected 超时"))), true},
      {"Permission", plain("Permission refused"), false},
      {"AUTH", plain("AUTH failed"), false},
      {"sign-in", plain("请先登录"), false},
      {"Cancelled", plain("Cancelled by user"), false},
      {"cancel token", error(platform::Cancelled()), false},
      {"boom", plain("boom"), true},
      {"channel error", error(platform::ChannelError::error(QStringLiteral("connect_failed"))), true},
      {"not a std exception", std::make_exception_ptr(42), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CandidateFallbackPolicy::shouldFallbackError(c.error), c.fallback) << c.name;
  }
}

}  // namespace
}  // namespace brisvale
