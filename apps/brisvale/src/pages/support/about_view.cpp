/*
 * Turns the answer of an update check into the texts and address of the update card, and the
 * application facts into the text copied for support. The functions work from their arguments
 * alone, so the page can call updateResultView again for the same result in another language. A
 * field left unset means that its line or button is hidden.
 */
#include "pages/support/about_view.h"

#include <QStringList>

namespace brisvale {

namespace {

// Absent and empty count alike, so an empty text never produces a blank line.
bool hasText(const std::optional<QString>& text) { return text && !text->isEmpty(); }

}  // namespace

QString updateHeadline(AppUpdateCheckStatus status, bool zh) {
  const auto pick = [zh](const char16_t* chinese, const char16_t* english) {
    return QString::fromUtf16(zh ? chinese : english);
  };
  switch (status) {
    case AppUpdateCheckStatus::upToDate:
      return pick(u"当前已是最新版本", u"You're on the latest version");
    case AppUpdateCheckStatus::updateAvailable:
      return pick(u"发现新版本", u"Update available");
    case AppUpdateCheckStatus::forceUpdate:
      return pick(u"当前版本过旧，请更新后继续使用", u"This version is too old. Update to continue.");
    case AppUpdateCheckStatus::expired:
      return pick(u"当前测试版本已过期，请安装新版后继续使用",
                  u"This beta build has expired. Install a newer version.");
    case AppUpdateCheckStatus::unsupportedChannel:
      return pick(u"当前渠道暂不支持在线检查更新", u"This channel does not support online update checks");
    case AppUpdateCheckStatus::unknown:
      return pick(u"暂时无法判断版本状态", u"Could not determine version status");
    case AppUpdateCheckStatus::unavailable:
      // Leaves the switch for the text below, which also answers a value outside the enumeration.
      // With no default label, a compiler can warn about a new status that has no case.
      break;
  }
  return pick(u"暂时无法检查更新，请稍后重试", u"Could not check for updates. Try again later.");
}

UpdateResultView updateResultView(const AppUpdateCheckResult& result, bool zh) {
  UpdateResultView view;
  view.headline = updateHeadline(result.status, zh);
  const AppUpdateCheckStatus status = result.status;
  if ((status == AppUpdateCheckStatus::forceUpdate || status == AppUpdateCheckStatus::expired) &&
      !result.message.isEmpty()) {
    view.message = result.message;
  }
  if (status == AppUpdateCheckStatus::updateAvailable) {
    // Either part is enough: version 2.1 without a build gives "2.1 (—)", build 57 alone "— (57)".
    // The two-argument arg() fills both places in one pass, so a "%2" inside the version stays as
    // it is.
    if (result.latestVersion || result.latestBuild) {
      const QString build = result.latestBuild ? QString::number(*result.latestBuild) : QStringLiteral("—");
      view.latestLine =
          QStringLiteral("最新版本：%1 (%2)").arg(result.latestVersion.value_or(QStringLiteral("—")), build);
    }
    if (hasText(result.releaseNotes)) view.releaseNotes = result.releaseNotes;
  }
  if (status == AppUpdateCheckStatus::expired && hasText(result.expiresAt)) {
    view.expiryLine = QStringLiteral("过期时间：") + AppUpdateCheckResult::formatExpiresAtFriendly(result.expiresAt);
  }
  // Does not look at the status here; both questions to the result must be answered yes.
  if (result.canOpenUpdateUrl() && result.hasUpdateUrl()) view.updateUrl = result.updateUrl;
  return view;
}

QString formatAboutCopyPayload(const QString& versionName, const QString& buildNumber, const QString& packageName,
                               platform::UtcTime capturedAt) {
  return QStringList{QStringLiteral("App: Orvanta-tarnwick"),
                     QStringLiteral("versionName: ") + versionName,
                     QStringLiteral("buildNumber: ") + buildNumber,
                     QStringLiteral("buildType: Release"),
                     QStringLiteral("packageName: ") + packageName,
                     QStringLiteral("deviceOS: Windows"),
                     QStringLiteral("capturedAt: ") + platform::formatIso(capturedAt)}
      .join(u'\n');
}

}  // namespace brisvale
