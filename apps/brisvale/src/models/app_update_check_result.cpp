/*
 * Turns the backend's answer to an update check into a result the interface can show. The status
 * text is matched first and decides whether the server's message or a built-in one is used; the
 * version fields are then read whatever the status. A check that failed does not pass through the
 * decoder but takes its result from unavailableResult. The remaining methods answer questions
 * about the download address and format the expiry date.
 */
#include "models/app_update_check_result.h"

#include <QUrl>

#include "platform/core/lenient.h"
#include "platform/core/text.h"
#include "platform/core/utc_time.h"

namespace brisvale {

using platform::Json;

namespace {

// The statuses an API text may select. A new one needs an entry here as well as a text in
// appUpdateCheckStatusApiText, or it will be decoded as unknown.
constexpr AppUpdateCheckStatus kSelectable[] = {AppUpdateCheckStatus::upToDate, AppUpdateCheckStatus::updateAvailable,
                                                AppUpdateCheckStatus::forceUpdate, AppUpdateCheckStatus::expired,
                                                AppUpdateCheckStatus::unsupportedChannel};

// The trimmed text; none when absent or empty.
std::optional<QString> trimmedText(const Json& map, std::string_view key) {
  const std::optional<QString> text = platform::readText(map, key);
  if (!text) return std::nullopt;
  QString trimmed = platform::trimWs(*text);
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

}  // namespace

std::optional<QString> appUpdateCheckStatusApiText(AppUpdateCheckStatus status) {
  switch (status) {
    case AppUpdateCheckStatus::upToDate:
      return QStringLiteral("up_to_date");
    case AppUpdateCheckStatus::updateAvailable:
      return QStringLiteral("update_available");
    case AppUpdateCheckStatus::forceUpdate:
      return QStringLiteral("force_update");
    case AppUpdateCheckStatus::expired:
      return QStringLiteral("expired");
    case AppUpdateCheckStatus::unsupportedChannel:
      return QStringLiteral("unsupported_channel");
    case AppUpdateCheckStatus::unknown:
    case AppUpdateCheckStatus::unavailable:
      break;
  }
  return std::nullopt;
}

// Searches by comparing with appUpdateCheckStatusApiText, so the texts are spelled in one place
// only. " Force_Update " is trimmed and lower-cased to "force_update" and gives forceUpdate.
std::optional<AppUpdateCheckStatus> appUpdateCheckStatusFromApi(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  const QString wanted = platform::trimWs(*text).toLower();
  if (wanted.isEmpty()) return std::nullopt;
  for (const AppUpdateCheckStatus status : kSelectable) {
    if (appUpdateCheckStatusApiText(status) == wanted) return status;
  }
  return std::nullopt;
}

QString appUpdateCheckDefaultMessage(AppUpdateCheckStatus status) {
  switch (status) {
    case AppUpdateCheckStatus::upToDate:
      return QStringLiteral("当前已是最新版本。");
    case AppUpdateCheckStatus::updateAvailable:
      return QStringLiteral("发现新版本，请更新后继续使用。");
    case AppUpdateCheckStatus::forceUpdate:
      return QStringLiteral("当前版本过旧，请更新后继续使用。");
    case AppUpdateCheckStatus::expired:
      return QStringLiteral("当前测试版本已过期，请安装新版后继续使用。");
    case AppUpdateCheckStatus::unsupportedChannel:
      return QStringLiteral("当前渠道暂不支持在线检查更新。");
    case AppUpdateCheckStatus::unknown:
      return QStringLiteral("暂时无法判断版本状态");
    case AppUpdateCheckStatus::unavailable:
      break;
  }
  // Reached by unavailable, and by a value outside the enumeration.
  return QStringLiteral("暂时无法检查更新，请稍后重试");
}

AppUpdateCheckResult AppUpdateCheckResult::unavailableResult() {
  AppUpdateCheckResult result;
  result.status = AppUpdateCheckStatus::unavailable;
  result.message = appUpdateCheckDefaultMessage(AppUpdateCheckStatus::unavailable);
  return result;
}

AppUpdateCheckResult AppUpdateCheckResult::fromJson(const Json& object) {
  const Json& map = platform::objectOrEmpty(object);
  AppUpdateCheckResult result;
  if (const std::optional<AppUpdateCheckStatus> status =
          appUpdateCheckStatusFromApi(platform::readText(map, "status"))) {
    result.status = *status;
    // A missing or blank message falls back to the built-in one for this status.
    result.message = trimmedText(map, "message").value_or(appUpdateCheckDefaultMessage(*status));
  } else {
    // the server's message is not shown for a status this build does not know
    result.status = AppUpdateCheckStatus::unknown;
    result.message = appUpdateCheckDefaultMessage(AppUpdateCheckStatus::unknown);
  }
  result.currentBuild = platform::readInt(map, "current_build");
  result.currentVersion = trimmedText(map, "current_version");
  result.minBuild = platform::readInt(map, "min_build");
  result.latestBuild = platform::readInt(map, "latest_build");
  result.latestVersion = trimmedText(map, "latest_version");
  // Kept as text and not parsed here, so an unreadable date does not spoil the result;
  // formatExpiresAtFriendly deals with it.
  result.expiresAt = trimmedText(map, "expires_at");
  result.releaseNotes = trimmedText(map, "release_notes");
  result.updateUrl = trimmedText(map, "update_url");
  return result;
}

bool AppUpdateCheckResult::hasUpdateUrl() const {
  if (!updateUrl || platform::isBlank(*updateUrl)) return false;
  const QUrl url(platform::trimWs(*updateUrl), QUrl::StrictMode);
  return url.isValid() && url.scheme() == QStringLiteral("https") && !url.host().isEmpty();
}

// Looks at the status alone; whether there is a usable address is for hasUpdateUrl to say.
bool AppUpdateCheckResult::canOpenUpdateUrl() const {
  return status == AppUpdateCheckStatus::updateAvailable || status == AppUpdateCheckStatus::forceUpdate ||
         status == AppUpdateCheckStatus::expired;
}

QString AppUpdateCheckResult::formatExpiresAtFriendly(const std::optional<QString>& expiresAt) {
  if (!expiresAt || platform::isBlank(*expiresAt)) return {};
  const std::optional<platform::UtcTime> time = platform::parseIso(platform::trimWs(*expiresAt));
  if (!time) return *expiresAt;
  // The day is taken after conversion to local time and can differ from the day in the text:
  // "2026-06-30T16:00:00Z" is 2026年7月1日 at UTC+8.
  const QDate date = platform::toLocalDateTime(*time).date();
  return QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());
}

}  // namespace brisvale
