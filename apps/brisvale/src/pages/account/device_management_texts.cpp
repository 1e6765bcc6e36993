/*
 * Turns device data and server errors into Chinese texts and one plain view value, keeping no
 * state between calls. buildDeviceManagementView() chooses the body first and the tail second, and
 * fills in the fields that go with them. List errors and unbind errors share one chain:
 * deviceListErrorMessage() passes on to deviceUnbindErrorMessage(), which leaves the cool-down
 * refusal to deviceUnbindCooldownMessage().
 */
#include "pages/account/device_management_texts.h"

#include "platform/async/handle_error.h"
#include "platform/core/utc_time.h"

namespace brisvale {

namespace {

QString generic() { return QString::fromUtf16(kDeviceGenericError); }

}  // namespace

QString truncateDeviceLabel(const QString& label) {
  const QString trimmed = label.trimmed();
  // The tail is kept, not the start: the 12 units "abcdefghijkl" become "…efghijkl", while 11
  // units stay whole. Trimming comes first, so outer spaces don't count.
  if (trimmed.size() > 11) return QStringLiteral("…") + trimmed.right(8);
  return trimmed;
}

QString deviceListErrorMessage(std::exception_ptr error) {
  if (!error) return generic();
  // Loading shares the unbind codes, so an expired sign-in gives the same request to sign in again
  // here.
  return platform::handleError(
      error, [](const MembershipApiException& failure) { return deviceUnbindErrorMessage(failure); },
      [] { return generic(); });
}

QString deviceUnbindErrorMessage(const MembershipApiException& error, const QTimeZone& zone) {
  // The code decides before the status does. A missing code becomes an empty string, which matches
  // none of the cases and falls through to the server's message.
  const QString code = error.code().value_or(QString());
  if (code == u"err_device_unbind_cooldown") return deviceUnbindCooldownMessage(error, zone);
  if (code == u"err_device_not_found") return QStringLiteral("设备不存在或已解绑");
  if (code == u"err_invalid_device_id") return QStringLiteral("暂时无法操作，请稍后重试");
  if (code == u"err_auth_required" || code == u"err_invalid_token") return QStringLiteral("登录已失效，请重新登录");
  // Listed so that the server's own message isn't shown for these codes, even with a status below
  // 500.
  if (code == u"err_devices" || code == u"err_device_revoke" || code == u"err_device_unbind_event") return generic();
  // Status 403 with a message shows that message; 502 gives the generic text whatever the message
  // says.
  const bool belowServerError = !error.statusCode() || *error.statusCode() < 500;
  if (belowServerError && !error.message().isEmpty()) return error.message();
  return generic();
}

QString deviceUnbindCooldownMessage(const MembershipApiException& error, const QTimeZone& zone) {
  // A missing time and one that does not parse both end in the text without a time.
  const std::optional<platform::UtcTime> next =
      error.nextAllowedAt() ? platform::parseIso(*error.nextAllowedAt()) : std::nullopt;
  if (!next) return QStringLiteral("今日解绑次数已用完，请明天再试");
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(platform::toMillis(*next), zone);
  // Month and day are not padded, the time is: 3月5日 09:07.
  return QStringLiteral("今日解绑次数已用完，最早可于 %1月%2日 %3 再试")
      .arg(local.date().month())
      .arg(local.date().day())
      .arg(local.time().toString(QStringLiteral("HH:mm")));
}

QString deviceUnbindSuccessMessage(std::optional<qint64> remainingCount) {
  // Only a missing count drops the second part; 0 is a value and is shown as 0 次.
  if (!remainingCount) return QStringLiteral("设备已解绑");
  return QStringLiteral("设备已解绑 · 30 天内还可解绑 %1 次").arg(*remainingCount);
}

QString devicePlatformLabel(const QString& platform) {
  const QString lower = platform.toLower();
  if (lower == u"android") return QStringLiteral("Android");
  if (lower == u"ios") return QStringLiteral("iOS");
  if (lower == u"windows") return QStringLiteral("Windows");
  if (lower == u"macos") return QStringLiteral("macOS");
  if (lower == u"web") return QStringLiteral("网页");
  if (platform.isEmpty()) return QStringLiteral("未知平台");
  // An unlisted name keeps the spelling it came with, not the lower-case form used for comparing.
  return platform;
}

QString deviceUnbindQuestion(const QString& deviceName) {
  return QStringLiteral("确定解绑「%1」吗？解绑后该设备需重新连接才会再次占用名额。").arg(deviceName);
}

DeviceManagementView buildDeviceManagementView(const platform::AsyncValue<DeviceListSnapshot>& list,
                                               const platform::AsyncValue<bool>& loggedIn,
                                               const QString& currentDeviceId) {
  DeviceManagementView view;
  view.currentDeviceLabel = truncateDeviceLabel(currentDeviceId);
  // Tested before the value, so an error shows the retry card even if an older list is still held.
  if (list.hasError()) {
    view.body = DeviceManagementView::Body::retry;
    view.retryMessage = deviceListErrorMessage(list.error());
    return view;
  }
  // A reload keeps the list shown (an unbind marks it for reloading).
  const DeviceListSnapshot* snapshot = list.valueOrNull();
  // No value and no error means the first load: the defaults, Body::loading and Tail::none, are
  // returned.
  if (snapshot == nullptr) return view;
  view.body = DeviceManagementView::Body::content;
  // Set before the sign-in check, so the line can also appear above the sign-in prompt.
  if (snapshot->remainingUnbindCount) {
    view.remainingLine = QStringLiteral("30 天内还可解绑 %1 次").arg(*snapshot->remainingUnbindCount);
  }
  // Signed in reads false while unknown (loading without a value, or failed).
  const bool signedIn = !loggedIn.hasError() && loggedIn.valueOr(false);
  if (!signedIn) {
    view.tail = DeviceManagementView::Tail::signedOut;
    return view;
  }
  if (snapshot->devices.isEmpty()) {
    view.tail = DeviceManagementView::Tail::empty;
    return view;
  }
  view.tail = DeviceManagementView::Tail::devices;
  for (const DeviceInfo& device : snapshot->devices) {
    view.rows.append(
        DeviceRowView{device.id, device.name,
                      devicePlatformLabel(device.platform) + QStringLiteral(" · 最近使用 ") + device.lastSeenLabel(),
                      device.isCurrent, !device.isCurrent && !device.id.isEmpty()});
  }
  return view;
}

}  // namespace brisvale
