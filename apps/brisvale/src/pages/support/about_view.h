#pragma once

#include <QString>

#include <optional>

#include "models/app_update_check_result.h"
#include "platform/core/utc_time.h"

namespace brisvale {

// The update card's headline of a check's status, in Chinese or English.
QString updateHeadline(AppUpdateCheckStatus status, bool zh);

// What the update card shows below its button for the answer of a check.
struct UpdateResultView {
  QString headline;
  std::optional<QString> message;       // forceUpdate and expired with a message
  std::optional<QString> latestLine;    // updateAvailable: "最新版本：" version " (" build ")"
  std::optional<QString> releaseNotes;  // updateAvailable with notes
  std::optional<QString> expiryLine;    // expired: "过期时间：" and the friendly expiry
  std::optional<QString> updateUrl;     // an https address with a host the button may open
  bool operator==(const UpdateResultView&) const = default;
};
UpdateResultView updateResultView(const AppUpdateCheckResult& result, bool zh);

// The application facts copied for support: seven lines joined by "\n" ("App: ...",
// "versionName: ", "buildNumber: ", "buildType: Release", "packageName: ", "deviceOS: Windows",
// "capturedAt: " and the time in UTC, ISO-8601 with milliseconds and, when not zero,
// microseconds).
QString formatAboutCopyPayload(const QString& versionName, const QString& buildNumber, const QString& packageName,
                               platform::UtcTime capturedAt);

}  // namespace brisvale
