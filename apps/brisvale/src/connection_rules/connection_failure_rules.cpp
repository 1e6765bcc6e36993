/*
 * Judges a failed connect step in two ways: what to tell the user, and whether the next target may
 * be tried. Both look at the exception's type before turning to general words in its text form, so
 * the wording of raised errors affects the result. classifyConnectError hands backend errors to
 * apiErrorUserMessage, which goes from error code to status to message. Nothing is remembered
 * between calls; the code table is built once and then only read.
 */
#include "connection_rules/connection_failure_rules.h"

#include <QHash>

#include <optional>
#include <stdexcept>

#include "config/app_release_metadata.h"
#include "connection_rules/connection_texts.h"
#include "mappers/profile_mapper.h"
#include "platform/async/handle_error.h"
#include "platform/core/error_text.h"
#include "services/api_exception.h"
#include "services/windows/windows_vpn_ipc_failure.h"

namespace brisvale {

namespace {

namespace T = ConnectionTexts;

// Names the rules look for in an error's text form: the HTTP layer's transport error, and the
// tunnel stage type (the connected wait's time-out ends with a stage in its qualified form).
constexpr QStringView kTransportErrorName = u"TransportError";
constexpr QStringView kTunnelStageName = u"TunnelStage";
// The clean-up error of a stop is raised and caught inside the connection controller; it is
// recognised by its text form, which begins with its type's name.
constexpr QStringView kStillRunningPrefix = u"NativeTunnelStillRunningException: ";

// Several codes may share one sentence, as err_wg_set and the two migration codes do. A code not
// listed here is left to the status and message tests of apiErrorUserMessage.
const QHash<QString, QString>& apiCodeTexts() {
  static const QHash<QString, QString> texts = {
      {QStringLiteral("err_auth_required"), QStringLiteral("需要登录后继续使用，请先登录账户。")},
      {QStringLiteral("err_invalid_token"), QStringLiteral("登录状态已失效，请重新登录。")},
      {QStringLiteral("err_membership_expired"), QStringLiteral("会员已过期，请登录账户查看会员状态。")},
      {QStringLiteral("err_trial_expired"), QStringLiteral("会员已过期，请登录账户查看会员状态。")},
      {QStringLiteral("err_device_limit_reached"), QStringLiteral("设备数量已达上限，请到账户页管理设备。")},
      {QStringLiteral("err_node_not_allowed"), QStringLiteral("当前会员暂不支持该线路，请切换线路或查看会员状态。")},
      {QStringLiteral("err_unknown_node"), QStringLiteral("节点配置已更新，请重新选择节点后重试。")},
      {QStringLiteral("err_old_node_unknown"), QStringLiteral("设备旧节点绑定已失效，请重试连接。")},
      {QStringLiteral("err_invalid_device_id"), QStringLiteral("设备标识异常，请重启 App 后重试。")},
      {QStringLiteral("err_invalid_node_id"), QStringLiteral("节点选择异常，请重新选择节点。")},
      {QStringLiteral("err_wg_set"), QStringLiteral("节点暂时不可用，请切换其他节点或稍后重试。")},
      {QStringLiteral("err_migration_add_new_peer"), QStringLiteral("节点暂时不可用，请切换其他节点或稍后重试。")},
      {QStringLiteral("err_migration_remove_old_peer"), QStringLiteral("节点暂时不可用，请切换其他节点或稍后重试。")},
      {QStringLiteral("err_profile_timeout_client"), T::profileTimeout.toString()},
  };
  return texts;
}

bool containsAny(const QString& text, std::initializer_list<QStringView> words) {
  for (QStringView word : words) {
    if (text.contains(word)) return true;
  }
  return false;
}

}  // namespace

QString connectErrorText(const std::exception_ptr& error) { return platform::describeError(error); }

QString apiErrorUserMessage(const ApiException& error) {
  const std::optional<QString> code = error.apiCode();
  if (const std::optional<QString> gate = userMessageForAppVersionGateError(code)) return *gate;
  if (code) {
    // A known code wins over the status: a 400 with err_unknown_node shows the table's sentence,
    // not the server's message.
    const auto it = apiCodeTexts().constFind(*code);
    if (it != apiCodeTexts().constEnd()) return it.value();
  }
  // Reached with no code or an unknown one. A 400 with the message "x" gives "请求失败：x"; a 400 with
  // an empty message goes on to the generic sentence.
  if (error.statusCode() == 400 && !error.message().isEmpty()) {
    return T::requestFailedPrefix.toString() + error.message();
  }
  if (error.message().contains(u"超时")) return T::requestTimedOut.toString();
  return T::serviceUnreachable.toString();
}

QString classifyConnectError(const std::exception_ptr& error) {
  if (error) {
    // The catch-all handler turns every other type into nullopt, so the chain goes on to the next
    // test. A null error skips both typed tests and is judged by its text alone.
    const std::optional<QString> platformText = platform::handleError(
        error, [](const WindowsVpnIpcFailure& failure) { return std::optional(failure.userMessage()); },
        [] { return std::nullopt; });
    if (platformText) return *platformText;
  }
  const QString text = connectErrorText(error);
  // Looked for before the backend test below, so an ApiException whose text carries one of these
  // codes gets the service's sentence.
  if (text.contains(u"pipe_unavailable") || text.contains(QLatin1String(WindowsRuntimeCode::ipcUnavailable))) {
    return WindowsVpnIpcFailure::ipcUnavailable().userMessage();
  }
  if (text.contains(QLatin1String(WindowsRuntimeCode::serviceStartFailed))) {
    return WindowsVpnIpcFailure::serviceStartFailed(QString()).userMessage();
  }
  if (error) {
    const std::optional<QString> typedText = platform::handleError(
        error, [](const ProfileMapperException&) { return std::optional(T::profileInvalid.toString()); },
        [](const ApiException& apiError) { return std::optional(apiErrorUserMessage(apiError)); },
        [] { return std::nullopt; });
    if (typedText) return *typedText;
  }
  // Tested before the word lists: the rest of this text may contain "VPN" or "denied" and would
  // then get another sentence.
  if (text.startsWith(kStillRunningPrefix)) return T::earlierTunnelStillUp.toString();
  // Order decides for mixed texts: "VPN permission denied" gives the permission sentence, not the
  // start failure tested further down.
  if (containsAny(text, {u"permission", u"权限", u"denied"})) return T::vpnPermissionFailed.toString();
  if (containsAny(text, {u"ApiException", kTransportErrorName})) return T::requestFailedCheckNetwork.toString();
  if (containsAny(text, {u"VPN", kTunnelStageName})) return T::vpnStartFailed.toString();
  if (containsAny(text, {u"自检", u"self"})) return T::selfCheckFailed.toString();
  return T::connectFailed.toString();
}

bool CandidateFallbackPolicy::shouldFallbackError(const std::exception_ptr& error) {
  if (error) {
    const std::optional<bool> typed = platform::handleError(
        error, [](const ApiException&) { return std::optional(false); },
        [](const WindowsVpnIpcFailure&) { return std::optional(false); },
        [](const ProfileMapperException&) { return std::optional(false); },
        [](const std::logic_error& invalidState) {
          // The invalid-state error (StateError and the like): an operation in the wrong state.
          const QString message = QString::fromUtf8(invalidState.what()).toLower();
          // The message is lower-cased first, so "Access Denied" counts as a refusal and gives
          // false.
          return std::optional(!containsAny(message, {u"denied", u"权限", u"会话已切换"}));
        },
        [] { return std::nullopt; });
    if (typed) return *typed;
  }
  const QString text = connectErrorText(error).toLower();
  // Parts of words count: "Unauthorized" contains "auth" and "Cancelled" contains "cancel", so
  // both stop the queue, while a text with none of these words, even an empty one, lets it go on.
  return !containsAny(text, {u"permission", u"denied", u"auth", u"登录", u"cancel"});
}

}  // namespace brisvale
