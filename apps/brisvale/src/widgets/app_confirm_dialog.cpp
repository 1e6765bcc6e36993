/*
 * Asks a question with two or three buttons on top of AppDialogBox and turns the value the dialog
 * closes with into an optional enum. Each button carries its result as an int in a QVariant, which
 * resultFrom() checks and converts back after the overlay closes. Positions in the action list
 * double as the indexes for order and focus, so the list and the index constants must change
 * together. An event filter on the host window picks the button layout again at each resize.
 */
#include "widgets/app_confirm_dialog.h"

#include <QEvent>
#include <QLoggingCategory>

#include "widgets/overlay_host.h"

Q_LOGGING_CATEGORY(lcConfirmDialog, "brisvale.widgets.confirm_dialog", QtWarningMsg)

namespace brisvale {

namespace {

using Result = AppConfirmDialogResult;

// Action indexes.
constexpr int kPrimary = 0;
constexpr int kSecondary = 1;
constexpr int kDestructive = 2;

QVariant valueOf(Result result) { return QVariant(static_cast<int>(result)); }

QList<AppDialogAction> actionsFor(const QString& primary, const QString& secondary,
                                  const std::optional<QString>& destructive) {
  QList<AppDialogAction> actions{
      {primary, valueOf(Result::primary), "filled", std::nullopt, QStringLiteral("appConfirmDialog.primary")},
      {secondary, valueOf(Result::secondary), "text", std::nullopt, QStringLiteral("appConfirmDialog.secondary")},
  };
  // Appended last, so index 2 exists only when a destructive label was given and the other two
  // indexes never move.
  if (destructive) {
    actions.append({*destructive, valueOf(Result::destructive), "destructive", std::nullopt,
                    QStringLiteral("appConfirmDialog.destructive")});
  }
  return actions;
}

}  // namespace

AppConfirmDialog::AppConfirmDialog(const QString& title, const QString& message, const QString& primaryLabel,
                                   const QString& secondaryLabel, const std::optional<QString>& destructiveLabel,
                                   QWidget& window)
    : AppDialogBox(title, message, actionsFor(primaryLabel, secondaryLabel, destructiveLabel)),
      window_(&window),
      destructive_(destructiveLabel.has_value()) {
  setObjectName(QStringLiteral("appConfirmDialog"));
  setInitialFocus(kPrimary);
  window.installEventFilter(this);
  arrangeForWindow();
}

void AppConfirmDialog::arrangeForWindow() {
  // At width 520 with a destructive button the order is {2, 1, 0} in a row; at 519 it is {0, 1, 2}
  // in a column. A window already destroyed reads as null and gives the column.
  const bool row = window_ && window_->width() >= kRowMinWindowWidth;
  QList<int> order = row ? QList<int>{kSecondary, kPrimary} : QList<int>{kPrimary, kSecondary};
  if (destructive_) {
    row ? order.prepend(kDestructive) : order.append(kDestructive);
  }
  arrange(row ? Arrangement::row : Arrangement::column, order);
}

bool AppConfirmDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Resize) {
    arrangeForWindow();
  }
  // The resize is only observed, never consumed: the window still has to handle it itself.
  return AppDialogBox::eventFilter(watched, event);
}

std::optional<AppConfirmDialogResult> AppConfirmDialog::resultFrom(const QVariant& value) {
  if (!value.isValid()) return std::nullopt;
  bool ok = false;
  const int index = value.toInt(&ok);
  // The upper bound relies on destructive being the last enumerator: 0 to 2 convert, while -1, 3
  // or a value that is no number give none.
  if (!ok || index < 0 || index > static_cast<int>(Result::destructive)) return std::nullopt;
  return static_cast<Result>(index);
}

QCoro::Task<std::optional<AppConfirmDialogResult>> AppConfirmDialog::show(const QWidget* context, QString title,
                                                                          QString message, QString primaryLabel,
                                                                          QString secondaryLabel,
                                                                          std::optional<QString> destructiveLabel) {
  // The host is looked up before the dialog is made because the constructor needs a reference to
  // the host's widget.
  OverlayHost* host = OverlayHost::of(context);
  if (host == nullptr) {
    qCWarning(lcConfirmDialog) << "no overlay host to show the confirmation dialog in";
    co_return std::nullopt;
  }
  auto* dialog = new AppConfirmDialog(title, message, primaryLabel, secondaryLabel, destructiveLabel, host->host());
  QCoro::Task<QVariant> shown = showAppDialog(context, dialog, DialogBarrier::blocking);
  const QVariant value = co_await std::move(shown);
  co_return resultFrom(value);
}

}  // namespace brisvale
