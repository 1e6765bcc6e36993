/*
 * Fills a ScreenSeams from one page widget. Its snack bar and language lambdas look the page up at
 * each call through a QPointer, which turns null when the page is destroyed.
 */
#include "pages/plans/plans_screen_seams.h"

#include <QPointer>
#include <QWidget>

#include "widgets/overlay_host.h"
#include "widgets/page_loader.h"

namespace brisvale {

ScreenSeams pageScreenSeams(QWidget* page, std::function<void()> changed) {
  const QPointer<QWidget> guarded(page);
  ScreenSeams seams;
  seams.shownGuard = shownGuardsOf(page);
  seams.changed = std::move(changed);
  seams.showSnackBar = [guarded](const QString& text) {
    if (OverlayHost* overlays = OverlayHost::of(guarded.data())) overlays->showSnackBar(text);
  };
  seams.localizations = [guarded] { return AppLocalizations::of(guarded.data()); };
  return seams;
}

}  // namespace brisvale
