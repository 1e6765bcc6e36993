#pragma once

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

namespace brisvale {

// Opens an address outside the application; answers whether that worked.
using LinkOpener = std::function<QCoro::Task<bool>(QUrl)>;

// The process-wide default opener: asks the system to open the address in its default
// application (the browser for web addresses, the mail application for mail links). Tests
// replace it (tests/support: ScopedLinkOpener) so no test ever starts a browser.
LinkOpener& legalUrlOpener();

// `url` read leniently as an address that may leave the application: "https" or "http" with a
// host, or "mailto"; none for anything else (no scheme, another scheme, no host).
std::optional<QUrl> parseOutsideLink(const QString& url);

// The one way an address leaves the application. An address that parseOutsideLink refuses
// shows `failureMessage` as a snack bar and answers false without reaching the opener.
// Otherwise it awaits `opener` (none: legalUrlOpener) with the parsed address: true answers
// true; false or a failure of the opener shows `failureMessage`, if the screen of `context` is
// still shown, and answers false. Nothing fails out of it.
QCoro::Task<bool> openLegalUrl(const QWidget* context, QString url, QString failureMessage, LinkOpener opener = {});

// openLegalUrl with the default opener.
QCoro::Task<bool> openExternalUrl(const QWidget* context, QString failureMessage, QString url);

}  // namespace brisvale
