/*
 * Binds a ScreenHooks to one page widget. The lambdas hold the page through a QPointer, which
 * reads null once the page is deleted, so a late call passes on no dangling pointer.
 */
#include "pages/plans/plans_screen_hooks.h"

#include <QPointer>
#include <QWidget>

#include "widgets/overlay_host.h"
#include "widgets/page_loader.h"

namespace brisvale {

ScreenHooks pageScreenHooks(QWidget* page, std::function<void()> changed) {
  const QPointer<QWidget> guarded(page);
  ScreenHooks hooks;
  hooks.shownGuard = shownGuardsOf(page);
  hooks.changed = std::move(changed);
  hooks.showSnackBar = [guarded](const QString& text) {
    if (OverlayHost* overlays = OverlayHost::of(guarded.data())) overlays->showSnackBar(text);
  };
  hooks.localizations = [guarded] { return AppLocalizations::of(guarded.data()); };
  return hooks;
}

}  // namespace brisvale
