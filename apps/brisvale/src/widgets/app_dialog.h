#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

#include "widgets/accessible_semantics.h"

class QPushButton;

namespace brisvale {

class ElidedLabel;

// One button of a dialog: its label, the value the dialog closes with when it is pressed, its
// look (a setStyleVariant name: "filled", "text", "outlined", "destructive"), an optional text
// colour, an object name for tests, and whether a press closes the dialog (a form's confirm
// button only reports the press: its owner checks the form and closes the dialog itself).
struct AppDialogAction {
  QString label;
  QVariant result;
  const char* variant = "text";
  std::optional<QColor> colour;
  QString key;  // its automation key, if any
  bool closes = true;
};

// The box of every dialog: at most 420 wide, the surface with the hairline border and radius
// 24, the title, then the message in the muted colour (or a content widget), then the buttons.
// The buttons sit in a row aligned to the end that wraps when needed, or in a column stretched
// to the full width; the order is the caller's, and Tab follows it. A press closes the dialog
// holding the box with the button's result (unless the action says it does not). Texts are
// plain text. Readers get a dialog named by its title.
class AppDialogBox : public QWidget, public AccessibleSemantics {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 420;
  enum class Arrangement { row, column };

  AppDialogBox(const QString& title, const QString& message, const QList<AppDialogAction>& actions,
               QWidget* parent = nullptr);
  // `content` in place of the message (a form, a list); the box takes ownership.
  AppDialogBox(const QString& title, QWidget* content, const QList<AppDialogAction>& actions,
               QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(AppDialogBox)

  // Shows the buttons of `order` (indexes into the actions), in that order; the others are
  // hidden.
  void arrange(Arrangement arrangement, const QList<int>& order);
  Arrangement arrangement() const { return arrangement_; }
  // The buttons shown, in their order.
  QList<QPushButton*> shownButtons() const;
  QPushButton* button(int action) const;
  // The button that has the focus when the dialog opens.
  void setInitialFocus(int action);
  ElidedLabel& titleLabel() const { return *title_; }
  ElidedLabel* messageLabel() const { return message_; }
  QString accessibleText() const override;

 signals:
  // After a press, before the dialog closes (if the action closes it).
  void actionTriggered(const QVariant& result);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void build(const QString& title, QWidget* body, const QList<AppDialogAction>& actions);

  ElidedLabel* title_ = nullptr;
  ElidedLabel* message_ = nullptr;
  QWidget* actionsArea_ = nullptr;
  QList<QPushButton*> buttons_;
  QList<int> order_;
  Arrangement arrangement_ = Arrangement::row;
};

enum class DialogBarrier {
  dismissible,  // a tap outside closes the dialog with none
  blocking,     // a tap outside does nothing
};

// Opens `box` (taking ownership) as a modal overlay of the window that holds `context` and
// completes with the result of the button that closed it, or none (Escape, a tap outside a
// dismissible dialog, the window going). None at once when there is no overlay host.
QCoro::Task<QVariant> showAppDialog(const QWidget* context, AppDialogBox* box, DialogBarrier barrier);

}  // namespace brisvale
