/*
 * An address is parsed and checked first, and only an accepted one is handed to an opener, whose
 * answer or exception becomes a plain bool. Failures are reported on the overlay host found at the
 * start, provided that it and the calling screen are still there once the opener has finished.
 */
#include "widgets/link_opener.h"

#include <QDesktopServices>
#include <QLoggingCategory>
#include <QPointer>

#include <exception>

#include "platform/async/handle_error.h"
#include "platform/async/live_task.h"
#include "widgets/overlay_host.h"
#include "widgets/shown_guard.h"

Q_LOGGING_CATEGORY(lcLinkOpener, "brisvale.widgets.links", QtWarningMsg)

namespace brisvale {

namespace {

QCoro::Task<bool> openWithSystem(QUrl url) { co_return QDesktopServices::openUrl(url); }

void showFailure(const QPointer<OverlayHost>& overlays, const QString& message) {
  if (overlays) {
    overlays->showSnackBar(message);
  }
}

}  // namespace

// Returns a reference so that assigning to it replaces the default for later calls.
LinkOpener& legalUrlOpener() {
  static LinkOpener opener = &openWithSystem;
  return opener;
}

std::optional<QUrl> parseOutsideLink(const QString& url) {
  const QUrl parsed(url.trimmed(), QUrl::TolerantMode);
  if (!parsed.isValid() || parsed.scheme().isEmpty()) {
    return std::nullopt;
  }
  const QString scheme = parsed.scheme().toLower();
  if (scheme == QLatin1String("https") || scheme == QLatin1String("http")) {
    // A web address can parse as valid and still have no host, for example with three slashes
    // after the scheme. Mail links have none by nature, so they skip this test.
    if (parsed.host().isEmpty()) return std::nullopt;
    return parsed;
  }
  if (scheme == QLatin1String("mailto")) {
    return parsed;
  }
  return std::nullopt;
}

QCoro::Task<bool> openLegalUrl(const QWidget* context, QString url, QString failureMessage, LinkOpener opener) {
  // Both are set up before the wait, because `context` may be deleted during it; afterwards the
  // pointer is only compared with null.
  const QPointer<OverlayHost> overlays = OverlayHost::of(context);
  const ShownGuard shown(context);
  const std::optional<QUrl> address = parseOutsideLink(url);
  if (!address) {
    qCInfo(lcLinkOpener) << "refused to open an address that is no web or mail link";
    showFailure(overlays, failureMessage);
    co_return false;
  }
  // A copy, so replacing the default during the wait does not touch this call.
  const LinkOpener open = opener ? opener : legalUrlOpener();
  const platform::Attempt<bool> opening = co_await platform::attempt([&] { return open(*address); });
  if (opening.error) {
    platform::handleError(
        opening.error,
        [](const std::exception& error) { qCWarning(lcLinkOpener) << "opening an address failed:" << error.what(); },
        [] { qCWarning(lcLinkOpener) << "opening an address failed"; });
  }
  const bool opened = opening.value.value_or(false);
  if (opened) {
    co_return true;
  }
  // `context` is null for callers without a screen; then only the host must still be there.
  if (context == nullptr || shown) {
    showFailure(overlays, failureMessage);
  }
  co_return false;
}

// Takes the message before the address, the reverse of openLegalUrl(); both are strings, so a swap
// would still compile.
QCoro::Task<bool> openExternalUrl(const QWidget* context, QString failureMessage, QString url) {
  return openLegalUrl(context, std::move(url), std::move(failureMessage));
}

}  // namespace brisvale
