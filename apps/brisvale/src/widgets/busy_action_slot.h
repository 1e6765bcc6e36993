#pragma once

#include <QWidget>

class QStackedLayout;

namespace brisvale {

class IndeterminateProgressBar;
class PrimaryActionButton;

// The place of a form's main button: the button, or, while the form is busy, an indeterminate
// linear progress bar in its place (centred in the button's height, so nothing below moves).
// The button is hidden while busy, so neither a click nor Enter reaches it.
class BusyActionSlot final : public QWidget {
  Q_OBJECT

 public:
  // Takes ownership of `button`.
  explicit BusyActionSlot(PrimaryActionButton* button, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(BusyActionSlot)

  void setBusy(bool busy);
  bool isBusy() const { return busy_; }
  PrimaryActionButton& button() const { return *button_; }
  IndeterminateProgressBar& progressBar() const { return *bar_; }

 private:
  QStackedLayout* stack_;
  PrimaryActionButton* button_;
  QWidget* barHolder_;
  IndeterminateProgressBar* bar_;
  bool busy_ = false;
};

}  // namespace brisvale
