/*
 * Collects the text on show at the moment the overlay host signals a change, so nothing depends on
 * when a test looks.
 */
#include "snack_bar_log.h"

#include <QObject>
#include <QWidget>

#include "widgets/overlay_host.h"

namespace brisvale::testing {

SnackBarLog::SnackBarLog(OverlayHost& overlays) {
  connection_ = QObject::connect(&overlays, &OverlayHost::snackBarChanged, &overlays, [this, &overlays] {
    const QString shown = overlays.currentSnackBarText();
    // The signal also comes with no bar on show; that empty text is not an entry.
    if (!shown.isEmpty()) texts_.append(shown);
  });
}

// The lambda holds `this`, so the connection must end with the log when the host lives on.
SnackBarLog::~SnackBarLog() { QObject::disconnect(connection_); }

}  // namespace brisvale::testing
