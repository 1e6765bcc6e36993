#pragma once

#include <QPointer>
#include <QWidget>

namespace brisvale {

class Navigator;
class OverlayHost;

// The "still shown" test of code that awaited something on behalf of a screen: capture it
// before the first co_await, test it after every one, and touch the screen only while it holds.
// A widget is shown while it exists, its page is still a route of its navigator (covered by
// another page or not) and, inside a dialog or sheet, that dialog or sheet is still open.
//
//   const ShownGuard shown(this);
//   const bool ok = co_await work();
//   if (!shown) co_return;
class ShownGuard final {
 public:
  explicit ShownGuard(const QWidget* widget);

  bool isShown() const;
  explicit operator bool() const { return isShown(); }
  // The widget while it exists (null after it is gone).
  QWidget* widget() const { return widget_.data(); }

 private:
  QPointer<QWidget> widget_;
  QPointer<Navigator> navigator_;
  QPointer<QWidget> route_;
  QPointer<OverlayHost> overlays_;
};

}  // namespace brisvale
