/*
 * Captures where a widget lives at construction and compares that with the present state at each
 * test. The pointers are QPointers, so objects destroyed in the meantime read as null instead of
 * dangling.
 */
#include "widgets/shown_guard.h"

#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

namespace brisvale {

namespace {

// The nearest navigator above `widget` (not the root one a dialog would fall back to).
Navigator* enclosingNavigator(const QWidget* widget) {
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if (auto* navigator = qobject_cast<Navigator*>(const_cast<QWidget*>(w))) {
      return navigator;
    }
  }
  return nullptr;
}

}  // namespace

ShownGuard::ShownGuard(const QWidget* widget) : widget_(const_cast<QWidget*>(widget)) {
  if (widget == nullptr) {
    return;
  }
  if (Navigator* navigator = enclosingNavigator(widget)) {
    navigator_ = navigator;
    route_ = navigator->routeOf(widget);
  }
  if (OverlayHost* host = OverlayHost::of(widget); host != nullptr && host->isShown(widget)) {
    overlays_ = host;
  }
}

bool ShownGuard::isShown() const {
  if (!widget_) {
    return false;
  }
  // A widget that had no navigator skips this test. With one, a missing half of the pair counts as
  // gone, just like a route the navigator no longer shows.
  if (route_ || navigator_) {
    if (!navigator_ || !route_ || !navigator_->isShown(route_)) {
      return false;
    }
  }
  if (overlays_ && !overlays_->isShown(widget_)) {
    return false;
  }
  return true;
}

}  // namespace brisvale
