/*
 * Builds the errors raised when the tunnel service is missing, fails to start or does not answer.
 * Each factory pairs a runtime code with fixed user text and at most one technical cause, and the
 * constructor then renders what() once from those parts.
 */
#include "services/windows/windows_vpn_ipc_failure.h"

#include <QStringList>

namespace brisvale {

namespace {

// Decodes as UTF-8 because the parts hold Chinese text; there is no newline after the last part.
QString lines(std::initializer_list<const char*> parts) {
  QStringList out;
  for (const char* part : parts) out.append(QString::fromUtf8(part));
  return out.join(u'\n');
}

}  // namespace

// what_ must stay the last declared member: members are built in declaration order, and toString()
// reads the four before it. Keeping the text also gives what() a pointer that stays valid as long
// as the object.
WindowsVpnIpcFailure::WindowsVpnIpcFailure(QString code, QString userMessage, std::optional<QString> detail,
                                           std::optional<QString> ipcError)
    : code_(std::move(code)),
      userMessage_(std::move(userMessage)),
      detail_(std::move(detail)),
      ipcError_(std::move(ipcError)),
      what_(toString().toStdString()) {}

WindowsVpnIpcFailure WindowsVpnIpcFailure::ipcUnavailable(std::optional<QString> ipcError) {
  return WindowsVpnIpcFailure(
      QString::fromLatin1(WindowsRuntimeCode::ipcUnavailable),
      lines({"无法连接 VPN 后台服务", "App 无法与本机 VPN 后台服务通信，可能是服务未启动、被安全软件拦截或安装不完整。",
             "建议：1. 重新打开 App；", "2. 重启电脑后再试；", "3. 如仍失败，请导出诊断发给客服。",
             "错误码：W-RUNTIME-IPC-UNAVAILABLE"}),
      std::nullopt, ipcError.value_or(QStringLiteral("pipe_unavailable")));
}

WindowsVpnIpcFailure WindowsVpnIpcFailure::serviceStartFailed(const QString& detail) {
  return WindowsVpnIpcFailure(
      QString::fromLatin1(WindowsRuntimeCode::serviceStartFailed),
      lines({"VPN 后台服务启动失败", "无法启动 TarnwickVpnTunnel 后台服务，App 暂时无法建立 VPN 连接。",
             "建议：请尝试以管理员身份重新安装 Windows 版，或重启电脑后再试。",
             "错误码：W-RUNTIME-SERVICE-START-FAILED"}),
      detail, std::nullopt);
}

WindowsVpnIpcFailure WindowsVpnIpcFailure::serviceMissing() {
  return WindowsVpnIpcFailure(
      QString::fromLatin1(WindowsRuntimeCode::serviceMissing),
      lines({"VPN 后台服务未安装", "未找到 TarnwickVpnTunnel 服务。", "建议：请重新安装 Windows 版，或运行安装器修复。",
             "错误码：W-RUNTIME-SERVICE-MISSING"}),
      std::nullopt, std::nullopt);
}

// A set but empty cause still wins over the user text. Without any cause, as for serviceMissing(),
// the result spans several lines.
QString WindowsVpnIpcFailure::toString() const {
  return code_ + QStringLiteral(": ") + (ipcError_ ? *ipcError_ : detail_ ? *detail_ : userMessage_);
}

}  // namespace brisvale
