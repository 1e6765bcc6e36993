#pragma once

#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace brisvale {

// The six texts of the protection sheet, in Chinese under every language.
QStringList vpnDisconnectProtectionTexts();

// The content of the sheet: title, explanation, the two settings, and two small notes.
QWidget* makeVpnDisconnectProtectionContent();

// Opens the informational sheet about the gap in protection while a tunnel is down over the
// window that holds `context`; completes when it closes (a tap outside, Escape). No buttons.
QCoro::Task<void> showVpnDisconnectProtectionSheet(const QWidget* context);

}  // namespace brisvale
