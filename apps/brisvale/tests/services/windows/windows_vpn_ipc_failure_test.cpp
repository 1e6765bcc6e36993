/*
 * Builds VPN service failures through their factories and checks the code, the optional parts, the
 * text forms and the wording shown to the user. A table of cases runs through one parameterised
 * body, which calls the case's factory and compares the result field by field. A second test holds
 * the user messages to their full wording.
 */
#include "services/windows/windows_vpn_ipc_failure.h"

#include <gtest/gtest.h>

#include <functional>

namespace brisvale {
namespace {

struct FailureCase {
  // Also becomes the test's name suffix, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  // A function rather than a ready failure, so the factory runs inside the test body.
  std::function<WindowsVpnIpcFailure()> make;
  const char* code;
  // An absent value differs from an empty string here: the comparison is between optionals.
  std::optional<QString> detail;
  std::optional<QString> ipcError;
  QString text;  // toString
};

const QString kIpcText = QStringLiteral(
    "无法连接 VPN 后台服务\n"
    "App 无法与本机 VPN 后台服务通信，可能是服务未启动、被安全软件拦截或安装不完整。\n"
    "建议：1. 重新打开 App；\n"
    "2. 重启电脑后再试；\n"
    "3. 如仍失败，请导出诊断发给客服。\n"
    "错误码：W-RUNTIME-IPC-UNAVAILABLE");
const QString kStartText = QStringLiteral(
    "VPN 后台服务启动失败\n"
    "无法启动 TarnwickVpnTunnel 后台服务，App 暂时无法建立 VPN 连接。\n"
    "建议：请尝试以管理员身份重新安装 Windows 版，或重启电脑后再试。\n"
    "错误码：W-RUNTIME-SERVICE-START-FAILED");
const QString kMissingText = QStringLiteral(
    "VPN 后台服务未安装\n"
    "未找到 TarnwickVpnTunnel 服务。\n"
    "建议：请重新安装 Windows 版，或运行安装器修复。\n"
    "错误码：W-RUNTIME-SERVICE-MISSING");

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
// struct's raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class WindowsVpnIpcFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(WindowsVpnIpcFailureTest, FieldsAndTextForm) {
  const FailureCase& c = GetParam();
  const WindowsVpnIpcFailure failure = c.make();
  EXPECT_EQ(failure.code(), QString::fromLatin1(c.code));
  EXPECT_EQ(failure.detail(), c.detail);
  EXPECT_EQ(failure.ipcError(), c.ipcError);
  EXPECT_EQ(failure.toString(), c.text);
  // Decoding as UTF-8 matters for the missing-service case, whose text form contains Chinese.
  EXPECT_EQ(QString::fromUtf8(failure.what()), c.text);
  // Every user text names its code on its last line.
  EXPECT_TRUE(failure.userMessage().endsWith(QStringLiteral("错误码：") + failure.code()));
}

// The text form is the code, a colon and the ipc error or detail; the missing service has neither,
// so its whole user message follows the code.
INSTANTIATE_TEST_SUITE_P(
    Factories, WindowsVpnIpcFailureTest,
    ::testing::Values(
        FailureCase{"ipc_default", [] { return WindowsVpnIpcFailure::ipcUnavailable(); }, "W-RUNTIME-IPC-UNAVAILABLE",
                    std::nullopt, QStringLiteral("pipe_unavailable"),
                    QStringLiteral("W-RUNTIME-IPC-UNAVAILABLE: pipe_unavailable")},
        FailureCase{"ipc_given_error",
                    [] { return WindowsVpnIpcFailure::ipcUnavailable(QStringLiteral("pipe_read_failed")); },
                    "W-RUNTIME-IPC-UNAVAILABLE", std::nullopt, QStringLiteral("pipe_read_failed"),
                    QStringLiteral("W-RUNTIME-IPC-UNAVAILABLE: pipe_read_failed")},
        FailureCase{"start_failed",
                    [] { return WindowsVpnIpcFailure::serviceStartFailed(QStringLiteral("sc start failed")); },
                    "W-RUNTIME-SERVICE-START-FAILED", QStringLiteral("sc start failed"), std::nullopt,
                    QStringLiteral("W-RUNTIME-SERVICE-START-FAILED: sc start failed")},
        FailureCase{"missing", [] { return WindowsVpnIpcFailure::serviceMissing(); }, "W-RUNTIME-SERVICE-MISSING",
                    std::nullopt, std::nullopt, QStringLiteral("W-RUNTIME-SERVICE-MISSING: ") + kMissingText}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowsVpnIpcFailureTexts, UserMessagesAreTheFixedTexts) {
  EXPECT_EQ(WindowsVpnIpcFailure::ipcUnavailable().userMessage(), kIpcText);
  // The detail "x" must not show up in the user message; it belongs to the text form.
  EXPECT_EQ(WindowsVpnIpcFailure::serviceStartFailed(QStringLiteral("x")).userMessage(), kStartText);
  EXPECT_EQ(WindowsVpnIpcFailure::serviceMissing().userMessage(), kMissingText);
}

}  // namespace
}  // namespace brisvale
