#pragma once

#include <QString>

#include <array>
#include <optional>
#include <string_view>

#include "platform/core/enum_names.h"
#include "platform/core/json.h"

namespace brisvale {

// The backend's verdict on this build. `unknown` and `unavailable` are never selected by an API
// text: `unknown` stands for an unrecognised status, `unavailable` for a check that failed.
BRISVALE_NAMED_ENUM(AppUpdateCheckStatus, upToDate, updateAvailable, forceUpdate, expired, unsupportedChannel, unknown,
                    unavailable);

// The API text that selects the member ("up_to_date", ...); none for unknown and unavailable.
std::optional<QString> appUpdateCheckStatusApiText(AppUpdateCheckStatus status);
// The member whose API text equals the trimmed, lower-cased text; none for an absent or blank
// text and for any other.
std::optional<AppUpdateCheckStatus> appUpdateCheckStatusFromApi(const std::optional<QString>& text);
// The message shown when the server sends none.
QString appUpdateCheckDefaultMessage(AppUpdateCheckStatus status);

struct AppUpdateCheckResult {
  AppUpdateCheckStatus status = AppUpdateCheckStatus::unavailable;
  QString message;
  std::optional<qint64> currentBuild;
  std::optional<QString> currentVersion;
  std::optional<qint64> minBuild;
  std::optional<qint64> latestBuild;
  std::optional<QString> latestVersion;
  std::optional<QString> expiresAt;  // as sent
  std::optional<QString> releaseNotes;
  std::optional<QString> updateUrl;

  // The result of a check that failed: unavailable with its fixed message, nothing else.
  static AppUpdateCheckResult unavailableResult();
  // Any JSON value; anything but an object reads as an empty object (status unknown).
  static AppUpdateCheckResult fromJson(const platform::Json& object);

  // An https address with a host: the only kind the download button opens, so a download
  // page is never fetched over plain http.
  bool hasUpdateUrl() const;
  bool canOpenUpdateUrl() const;
  bool isUnknownStatus() const { return status == AppUpdateCheckStatus::unknown; }
  bool isServiceUnavailable() const { return status == AppUpdateCheckStatus::unavailable; }

  // The expiry as a local date "2026年7月1日"; absent or blank gives ""; a text that is no
  // ISO-8601 date or date-time comes back unchanged.
  static QString formatExpiresAtFriendly(const std::optional<QString>& expiresAt);

  bool operator==(const AppUpdateCheckResult&) const = default;
};

}  // namespace brisvale
