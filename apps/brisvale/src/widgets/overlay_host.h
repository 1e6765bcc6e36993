#pragma once

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <deque>
#include <vector>

#include "platform/async/scheduler.h"

class QWidget;

namespace brisvale {

namespace detail {
class ModalLayer;
}

struct DialogOptions {
  // Kept free around the dialog, at the window's edges.
  QMargins insets{28, 24, 28, 24};
  // A tap on the dimming barrier closes the dialog with none.
  bool barrierDismissible = false;
};

// Dialogs, bottom sheets and snack bars as overlays inside one host widget (the root view),
// never as windows of their own and never with a nested event loop: the caller awaits the
// value a dialog or sheet is closed with.
//
// - Dialogs and sheets are modal: a dimming barrier covers the host and takes every click,
//   keyboard focus stays inside the top one (focus that moves elsewhere in the window is sent
//   back), Escape closes it with none (the back action), Enter presses the focused button.
//   They stack; the newest is on top.
// - A dialog's content is centred within the insets, as wide as its maximum width allows (or
//   its size hint when it has no maximum); the content draws its own box. Its focus proxy, or
//   else its first focusable widget, gets the focus.
// - A sheet's content sits at the bottom in a sheet frame at most kMaxSheetWidth wide; a tap
//   on the barrier closes it with none.
// - Snack bars show one at a time, first in first out, each for its duration (timed by the
//   scheduler), below any dialog or sheet.
//
// Lives as a child of its host and goes with it; open dialogs and sheets then complete with
// none.
class OverlayHost final : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kSnackBarDuration{4000};
  static constexpr int kMaxSheetWidth = 640;

  explicit OverlayHost(QWidget& host, platform::Scheduler& scheduler = platform::Scheduler::instance());
  ~OverlayHost() override;
  Q_DISABLE_COPY_MOVE(OverlayHost)

  // Takes ownership of `content`.
  QCoro::Task<QVariant> showDialog(QWidget* content, DialogOptions options = {});
  QCoro::Task<QVariant> showBottomSheet(QWidget* content);

  // Closes the dialog or sheet that holds `widget` (its content or anything inside it) with
  // `result`; false when `widget` is in none that is open.
  bool close(const QWidget* widget, QVariant result = {});
  // True while `widget` is inside a dialog or sheet that is open.
  bool isShown(const QWidget* widget) const;
  int modalCount() const { return static_cast<int>(layers_.size()); }
  // The content of the top dialog or sheet, or null.
  QWidget* topModalContent() const;

  void showSnackBar(const QString& text, std::chrono::milliseconds duration = kSnackBarDuration);
  // Hides the snack bar on show; the next one in the queue follows.
  void hideCurrentSnackBar();
  // Hides the snack bar on show and drops the queue.
  void clearSnackBars();
  // The text of the snack bar on show, or empty.
  QString currentSnackBarText() const;
  QWidget* currentSnackBar() const { return snackBar_.data(); }
  // Texts waiting behind the one on show, in order.
  QStringList pendingSnackBarTexts() const;

  QWidget& host() const { return host_; }

  // The host that `widget` lives in (the nearest ancestor with one); the root host when none.
  static OverlayHost* of(const QWidget* widget);

 signals:
  void modalsChanged();
  void snackBarChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class detail::ModalLayer;

  struct SnackRequest {
    QString text;
    std::chrono::milliseconds duration;
  };

  QCoro::Task<QVariant> openLayer(detail::ModalLayer* layer);
  void closeLayer(detail::ModalLayer* layer, QVariant result);
  detail::ModalLayer* layerHolding(const QWidget* widget) const;
  void onFocusChanged(QWidget* previous, QWidget* now);
  void showNextSnackBar();
  void placeSnackBar();

  QWidget& host_;
  platform::Scheduler& scheduler_;
  std::vector<QPointer<detail::ModalLayer>> layers_;
  QPointer<QWidget> snackBar_;
  QString snackText_;
  std::deque<SnackRequest> snackQueue_;
  platform::TimerHandle snackTimer_;
};

}  // namespace brisvale
