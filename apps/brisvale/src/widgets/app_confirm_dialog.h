#pragma once

#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

#include "platform/core/enum_names.h"
#include "widgets/app_dialog.h"

namespace brisvale {

// Which button closed the confirmation dialog.
BRISVALE_NAMED_ENUM(AppConfirmDialogResult, primary, secondary, destructive);

// The one confirmation dialog: a title, a message (muted), a primary (filled, focused when the
// dialog opens), a secondary (text) and, when asked for, a destructive (outlined in the error
// colour) button. Where the window is at least 520 wide the buttons form a row aligned to the
// end, wrapping when needed: destructive, secondary, primary; narrower, a full-width column:
// primary, secondary, destructive. The arrangement follows the window as it is resized.
//
// Buttons: "appConfirmDialog.primary", ".secondary", ".destructive".
class AppConfirmDialog final : public AppDialogBox {
  Q_OBJECT

 public:
  static constexpr int kRowMinWindowWidth = 520;

  // `window` is the widget whose width decides the arrangement (the overlay host's).
  AppConfirmDialog(const QString& title, const QString& message, const QString& primaryLabel,
                   const QString& secondaryLabel, const std::optional<QString>& destructiveLabel, QWidget& window);
  Q_DISABLE_COPY_MOVE(AppConfirmDialog)

  // Opens the dialog over the window that holds `context` (its root overlay host); the barrier
  // does not close it. Completes with the button that closed it, or none (Escape, the window
  // going): callers treat none like secondary.
  static QCoro::Task<std::optional<AppConfirmDialogResult>> show(
      const QWidget* context, QString title, QString message, QString primaryLabel, QString secondaryLabel,
      std::optional<QString> destructiveLabel = std::nullopt);

  static std::optional<AppConfirmDialogResult> resultFrom(const QVariant& value);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void arrangeForWindow();

  QPointer<QWidget> window_;
  bool destructive_;
};

}  // namespace brisvale
